// The Brevic server module: the record and collection classes it serves and
// their registration.
#include "CBrevic.h"
#include "CBrevics.h"
#include "brevic/IBrevic.h"
#include "com/registry.h"

namespace {

const com::RegistryValue kAutomationValues[] = {
    {"Programmable", ""},
    {"TypeLib", "{B147D00A-FFB1-4D77-B9B9-6A9D72A1DA8B}"},
};

const com::ClassEntry kClasses[] = {
    {CLSID_Brevic, "BrevicLib.Brevic.1", "BrevicLib.Brevic", "Brevic Class",
     &com::createInstance<brevic::CBrevic>, "Apartment", kAutomationValues},
    {CLSID_Brevics, "BrevicLib.Brevics.1", "BrevicLib.Brevics", "Brevics Class",
     &com::createInstance<brevic::CBrevics>, "Apartment", kAutomationValues},
};

}  // namespace

VESK_COM_MODULE(kClasses)
