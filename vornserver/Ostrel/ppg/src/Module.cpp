// The module of the Project's property page, apart from the server so that the
// server stays free of the widget toolkit.
#include "com/registry.h"
#include "ostrel/CProjectPpg.h"
#include "ostrel/IProject.h"

namespace {

const com::RegistryValue kPageValues[] = {
    {"Programmable", ""},
};

const com::ClassEntry kClasses[] = {
    {CLSID_ProjectPpg, "Ostrel.ProjectPpg.1", "Ostrel.ProjectPpg", "ProjectPpg Class",
     &com::createInstance<ostrel::CProjectPpg>, "Apartment", kPageValues},
};

}  // namespace

VESK_COM_MODULE(kClasses)
