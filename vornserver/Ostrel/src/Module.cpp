// The Ostrel server module: the Project class and its registration.
#include "CProject.h"
#include "OstrelResources.h"
#include "com/registry.h"
#include "data_util/XmlSettings.h"
#include "shared/stdstring.h"
#include "shared/util_trace.h"

namespace {

const com::RegistryValue kProjectValues[] = {
    {"Programmable", ""},
    {"Control", ""},
    {"TypeLib", "{78F294CF-330A-4FD0-B598-66FD4D29BB33}"},
    {"Version", "1.0"},
};

bool openSettings() {
  try {
    OpenModuleSettings();
    return true;
  } catch (const std::exception& error) {
    TraceFormat("Ostrel: settings store not opened", "c", error.what());
    return false;
  }
}

// The settings store opens beside the module with the first object, once the
// module's static tables are all in place, and saves when the process ends.
HRESULT createProject(IUnknown* outer, REFIID riid, void** ppv) {
  [[maybe_unused]] static const bool settingsOpen = openSettings();
  return com::createInstance<ostrel::CProject>(outer, riid, ppv);
}

const com::ClassEntry kClasses[] = {
    {CLSID_Project, "Ostrel.Project.1", "Ostrel.Project", "Project Class", &createProject,
     "Apartment", kProjectValues},
};

// Runs when the module is loaded: texts come from the server's own table.
struct ModuleStart {
  ModuleStart() { CStdString::SetDefaultModule(&ostrel::OstrelResources()); }
} moduleStart;

}  // namespace

VESK_COM_MODULE(kClasses)
