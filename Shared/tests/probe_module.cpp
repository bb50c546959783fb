// A class module for the registration tests: one class that registers under a
// ProgID and creates nothing.
#include "com/registry.h"

namespace {

constexpr CLSID CLSID_Probe = com::guid("6B1E7C52-3D0A-4F8E-9C21-5A7D2E4B8F10");

HRESULT createNothing(IUnknown*, REFIID, void** object) {
  *object = nullptr;
  return E_NOTIMPL;
}

const com::ClassEntry classes[] = {
    {CLSID_Probe, "VeskTest.Probe.1", "VeskTest.Probe", "Probe Class", &createNothing}};

}  // namespace

VESK_COM_MODULE(classes)
