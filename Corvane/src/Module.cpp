// The data connection server module: its one class and its registration.
#include "CDataConnection.h"
#include "com/registry.h"
#include "corvane/IDataConnection.h"
#include "corvane_strings.h"
#include "shared/ResourceModule.h"
#include "shared/stdstring.h"

namespace {

const com::RegistryValue kControlValues[] = {
    {"Programmable", ""},
    {"Control", ""},
    {"Insertable", ""},
    {"TypeLib", "{DB32399D-DBCA-4F73-973C-563D145FA23D}"},
    {"Version", "1.0"},
};

const com::ClassEntry kClasses[] = {
    {CLSID_DataConnection, "CorvaneLib.DataConnection.1", "CorvaneLib.DataConnection",
     "DataConnection Class", &com::createInstance<corvane::CDataConnection>, "Apartment",
     kControlValues},
};

// Runs when the module is loaded: texts, the item-type names among them, come
// from the server's own table.
struct ModuleStart {
  ModuleStart() {
    static const ResourceModule resources{&corvane::loadString, nullptr, {}};
    CStdString::SetDefaultModule(&resources);
  }
} moduleStart;

}  // namespace

VESK_COM_MODULE(kClasses)
