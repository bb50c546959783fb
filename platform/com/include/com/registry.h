#pragma once

#include <span>
#include <string>
#include <string_view>

#include "com/bstr.h"
#include "com/unknown.h"

// Class creation by class id or ProgID through the class registry: a plain text
// file naming, for each class, the module (a shared library) that serves it.
// Modules are loaded with dlopen on first use and stay loaded for the life of
// the process.

inline constexpr DWORD CLSCTX_INPROC_SERVER = 0x1;
inline constexpr DWORD CLSCTX_INPROC_HANDLER = 0x2;
inline constexpr DWORD CLSCTX_LOCAL_SERVER = 0x4;
inline constexpr DWORD CLSCTX_REMOTE_SERVER = 0x10;
inline constexpr DWORD CLSCTX_INPROC = CLSCTX_INPROC_SERVER | CLSCTX_INPROC_HANDLER;
inline constexpr DWORD CLSCTX_SERVER = CLSCTX_INPROC_SERVER | CLSCTX_LOCAL_SERVER | CLSCTX_REMOTE_SERVER;
inline constexpr DWORD CLSCTX_ALL = CLSCTX_SERVER | CLSCTX_INPROC_HANDLER;

struct IClassFactory : IUnknown {
  static constexpr IID iid = com::guid("00000001-0000-0000-C000-000000000046");
  using Base = IUnknown;
  virtual HRESULT CreateInstance(IUnknown* pUnkOuter, REFIID riid, void** ppvObject) = 0;
  virtual HRESULT LockServer(bool fLock) = 0;

protected:
  ~IClassFactory() = default;
};

inline constexpr const IID& IID_IClassFactory = IClassFactory::iid;

// Everything runs in process on the caller's thread: these only succeed.
HRESULT CoInitialize(void* pvReserved);
HRESULT CoInitializeEx(void* pvReserved, DWORD dwCoInit);
void CoUninitialize();
HRESULT OleInitialize(void* pvReserved);
void OleUninitialize();

// Creates an object of a registered class. REGDB_E_CLASSNOTREG for a class
// nobody registered (or a context without in-process servers); CO_E_DLLNOTFOUND
// when its module cannot be loaded and CO_E_ERRORINDLL when it is no class
// module (both with error information naming the module); otherwise what the
// class factory answers. *ppv is null on failure.
HRESULT CoCreateInstance(REFCLSID rclsid, IUnknown* pUnkOuter, DWORD dwClsContext, REFIID riid,
                         void** ppv);
HRESULT CoGetClassObject(REFCLSID rclsid, DWORD dwClsContext, void* pvReserved, REFIID riid,
                         void** ppv);
// The class of a ProgID; a version-independent ProgID follows its CurVer.
// CO_E_CLASSSTRING for an unknown ProgID.
HRESULT CLSIDFromProgID(LPCOLESTR lpszProgID, CLSID* lpclsid);
// A class id in braces, or a ProgID.
HRESULT CLSIDFromString(LPCOLESTR lpsz, CLSID* pclsid);
// The ProgID registered for a class; the receiver frees it with CoTaskMemFree.
HRESULT ProgIDFromCLSID(REFCLSID clsid, LPOLESTR* lplpszProgID);
// Writes "{...}" with its terminating zero; the number of units written (39),
// or 0 when `cchMax` is too small.
int StringFromGUID2(REFGUID rguid, LPOLESTR lpsz, int cchMax);

namespace com {

// The registry file: the path set here; when none is set, the environment
// variable VESK_COM_REGISTRY; when that is unset, "vesk-classes.reg" beside
// the com library (so each build tree or installation has its own).
void setRegistryPath(std::string path);
std::string registryPath();

using CreateFunction = HRESULT (*)(IUnknown* outer, REFIID riid, void** ppv);

// A further value of a class's registry entry (e.g. {"Programmable", ""}).
struct RegistryValue {
  std::string_view name;
  std::string_view value;
};

// A class that a module serves, e.g.
//   {CLSID_Brevic, "BrevicLib.Brevic.1", "BrevicLib.Brevic", "Brevic Class",
//    &com::createInstance<CBrevic>}
struct ClassEntry {
  CLSID clsid;
  std::string_view progId;                    // may be empty
  std::string_view versionIndependentProgId;  // may be empty; its CurVer is progId
  std::string_view displayName;
  CreateFunction create;
  std::string_view threadingModel = "Apartment";
  std::span<const RegistryValue> extraValues = {};
};

// Module side (what VESK_COM_MODULE's entry points call).
HRESULT moduleGetClassObject(std::span<const ClassEntry> classes, REFCLSID clsid, REFIID riid,
                             void** ppv);
HRESULT registerClasses(std::span<const ClassEntry> classes, const std::string& modulePath);
HRESULT unregisterClasses(std::span<const ClassEntry> classes);
// Absolute path of the shared object that holds `address`; empty when unknown.
std::string modulePathOf(const void* address);

// Loads a module and runs its registration into the registry file (what the
// vesk-regsvr tool does). Failures carry error information with the reason.
HRESULT registerModule(const std::string& modulePath);
HRESULT unregisterModule(const std::string& modulePath);

// A class served from inside the process without a module or registry file
// (tests, classes of the application itself), optionally under a ProgID. It
// comes first in every lookup until the registration is destroyed.
class ClassRegistration {
public:
  ClassRegistration(const CLSID& clsid, CreateFunction create, std::string progId = {});
  ~ClassRegistration();
  ClassRegistration(const ClassRegistration&) = delete;
  ClassRegistration& operator=(const ClassRegistration&) = delete;

private:
  CLSID clsid_;
  std::string progId_;
};

}  // namespace com

// Defines the exported entry points of a class module serving `classes` (an
// array of com::ClassEntry): DllGetClassObject, DllCanUnloadNow (modules stay
// loaded: always S_FALSE), DllRegisterServer and DllUnregisterServer.
#define VESK_COM_MODULE(classes)                                                              \
  extern "C" __attribute__((visibility("default"))) HRESULT DllGetClassObject(                \
      REFCLSID clsid, REFIID riid, void** ppv) {                                              \
    return ::com::moduleGetClassObject(classes, clsid, riid, ppv);                            \
  }                                                                                           \
  extern "C" __attribute__((visibility("default"))) HRESULT DllCanUnloadNow() { return S_FALSE; } \
  extern "C" __attribute__((visibility("default"))) HRESULT DllRegisterServer() {             \
    return ::com::registerClasses(                                                            \
        classes, ::com::modulePathOf(reinterpret_cast<const void*>(&DllGetClassObject)));     \
  }                                                                                           \
  extern "C" __attribute__((visibility("default"))) HRESULT DllUnregisterServer() {           \
    return ::com::unregisterClasses(classes);                                                 \
  }
