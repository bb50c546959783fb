// Finding and loading the module of a class.

#include <dlfcn.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <mutex>
#include <optional>

#include "class_factory.h"
#include "com/errorinfo.h"
#include "com/memory.h"
#include "com/registry.h"
#include "registry_file.h"

namespace com {
namespace {

using DllGetClassObjectFunction = HRESULT (*)(REFCLSID, REFIID, void**);
using DllRegisterServerFunction = HRESULT (*)();

// Where the registry is, what it held when last read, and what was loaded.
struct ClassRegistry {
  // Guards all the members below. It is recursive because classObject calls into modules while
  // holding it, and the same thread may then come back here.
  std::recursive_mutex mutex;  // a module being loaded may create objects
  std::optional<std::string> chosenPath;
  std::string loadedPath;
  struct stat loadedStat {};
  detail::RegistryFile file;
  // The module of each class asked for since the file was last read, and its
  // entry point once loaded, so that creating many objects of one class reads
  // the file's tables once.
  struct ClassModule {
    // Empty when the file names no module for the class, so that answer is remembered too.
    std::string path;
    DllGetClassObjectFunction getClassObject = nullptr;
  };
  std::map<CLSID, ClassModule, GuidLess> moduleOfClass;
  // Handles by path. Nothing in this class closes one, so entry points found earlier stay callable
  // even after the registry file is read again.
  std::map<std::string, void*> modules;
  // Classes registered by ClassRegistration objects; they are looked up before the file and so
  // take precedence over it.
  std::map<CLSID, CreateFunction, GuidLess> inProcess;
  std::map<std::string, CLSID> inProcessProgIds;

  // A path set with setRegistryPath wins, then a non-empty environment variable, then the file
  // beside the library. This is worked out anew on each call, so a change takes effect at the next
  // lookup.
  std::string path() const {
    if (chosenPath) return *chosenPath;
    if (const char* variable = std::getenv("VESK_COM_REGISTRY"); variable && *variable) return variable;
    return besideLibrary();
  }

  // The file beside this library. The library stays where it was loaded from,
  // so its path is resolved once: every object creation asks for it.
  static const std::string& besideLibrary() {
    // The address of registryPath, a function of this library, is what identifies the library to
    // modulePathOf.
    static const std::string beside =
        (std::filesystem::path(modulePathOf(reinterpret_cast<const void*>(&registryPath))).parent_path() /
         "vesk-classes.reg")
            .string();
    return beside;
  }

  // The registry file as it is now; read again only when it changed.
  HRESULT current(const detail::RegistryFile*& registry) {
    // The file is examined before it is loaded. If it changes in between, the recorded state is
    // the older one and the next call reads the file again.
    const std::string where = path();
    struct stat now {};
    const bool exists = ::stat(where.c_str(), &now) == 0;
    // The inode catches a file replaced by another with equal time and size. A file that does not
    // exist never counts as the same, so load runs on every call until there is one.
    const bool same = where == loadedPath && exists && now.st_mtim.tv_sec == loadedStat.st_mtim.tv_sec &&
                      now.st_mtim.tv_nsec == loadedStat.st_mtim.tv_nsec && now.st_size == loadedStat.st_size &&
                      now.st_ino == loadedStat.st_ino;
    if (!same) {
      // Forgotten before loading, so that a failed load is retried by the next call instead of
      // passing for the current state. The module paths came from the old contents and go with
      // them.
      loadedPath.clear();
      moduleOfClass.clear();
      std::string error;
      const HRESULT hr = file.load(where, error);
      if (FAILED(hr)) return reportError(hr, GUID_NULL, error);
      if (exists) {
        loadedPath = where;
        loadedStat = now;
      }
    }
    registry = &file;
    return S_OK;
  }

  // Loads a module once per path string and afterwards returns the kept handle.
  HRESULT loadModule(const std::string& modulePath, void*& handle) {
    if (const auto found = modules.find(modulePath); found != modules.end()) {
      handle = found->second;
      return S_OK;
    }
    // Only absolute paths: a bare name would be searched along the library path.
    if (!std::filesystem::path(modulePath).is_absolute())
      return reportError(CO_E_DLLNOTFOUND, GUID_NULL,
                         "class module '" + modulePath + "' is not given by an absolute path");
    // RTLD_NOW makes a module with unresolved symbols fail here and not in a later call.
    // RTLD_LOCAL keeps modules apart, since they export the same entry point names.
    handle = ::dlopen(modulePath.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
      // dlerror clears its message when read, so it is called once; it may return null, which must
      // not reach the string.
      const char* reason = ::dlerror();
      return reportError(CO_E_DLLNOTFOUND, GUID_NULL,
                         "class module '" + modulePath + "' could not be loaded: " + (reason ? reason : ""));
    }
    modules[modulePath] = handle;
    return S_OK;
  }

  // Looks up an exported function, loading the module first if needed. A module that lacks the
  // function stays loaded, and `function` is then null.
  template <class Function>
  HRESULT entryPoint(const std::string& modulePath, const char* name, Function& function) {
    void* handle = nullptr;
    const HRESULT hr = loadModule(modulePath, handle);
    if (FAILED(hr)) return hr;
    function = reinterpret_cast<Function>(::dlsym(handle, name));
    if (!function)
      return reportError(CO_E_ERRORINDLL, GUID_NULL,
                         "'" + modulePath + "' is no class module: it has no " + name);
    return S_OK;
  }

  HRESULT classObject(const CLSID& clsid, REFIID riid, void** ppv) {
    // A registered in-process class needs neither the registry file nor a module: its function is
    // wrapped in a new factory.
    if (const auto found = inProcess.find(clsid); found != inProcess.end())
      return createInstance<detail::ClassFactory>(nullptr, riid, ppv, found->second);
    const detail::RegistryFile* registry = nullptr;
    HRESULT hr = current(registry);
    if (FAILED(hr)) return hr;
    auto known = moduleOfClass.find(clsid);
    if (known == moduleOfClass.end()) {
      // Runs only for the first request for a class since the file was read; a missing value is
      // stored as an empty path.
      const std::string* module = registry->value("CLSID\\" + toString(clsid), "InprocServer32");
      known = moduleOfClass.emplace(clsid, ClassModule{module ? *module : std::string()}).first;
    }
    ClassModule& module = known->second;
    if (module.path.empty()) return REGDB_E_CLASSNOTREG;
    // Resolved at the first use and then kept. After a failure the pointer is still null, so the
    // next request tries again.
    if (!module.getClassObject) {
      hr = entryPoint(module.path, "DllGetClassObject", module.getClassObject);
      if (FAILED(hr)) return hr;
    }
    return module.getClassObject(clsid, riid, ppv);
  }

  HRESULT clsidOfProgId(const std::string& progId, CLSID& clsid) {
    // In-process names must match exactly, including case.
    if (const auto found = inProcessProgIds.find(progId); found != inProcessProgIds.end()) {
      clsid = found->second;
      return S_OK;
    }
    const detail::RegistryFile* registry = nullptr;
    const HRESULT hr = current(registry);
    if (FAILED(hr)) return hr;
    std::string name = progId;
    // A version-independent ProgID names its current version; a few steps at most.
    for (int step = 0; step < 8; ++step) {
      if (!registry->section(name)) return CO_E_CLASSSTRING;
      // CurVer is followed only to a different section that exists; otherwise the name's own CLSID
      // value is used.
      const std::string* next = registry->value(name, "CurVer");
      if (next && *next != name && registry->section(*next)) {
        name = *next;
        continue;
      }
      const std::string* text = registry->value(name, "CLSID");
      const std::optional<GUID> parsed = text ? parseGuid(*text) : std::nullopt;
      if (!parsed) return CO_E_CLASSSTRING;
      clsid = *parsed;
      return S_OK;
    }
    // Reached when CurVer still leads onward in the eighth step, as it does when two names point
    // at each other. At most seven links can be followed before a CLSID is read.
    return CO_E_CLASSSTRING;
  }
};

// Built on first use, so a ClassRegistration with static storage can register before main. The
// registry is complete before that object's constructor ends, and so is destroyed after it at
// exit.
ClassRegistry& classRegistry() {
  static ClassRegistry registry;
  return registry;
}

HRESULT runModuleEntry(const std::string& modulePath, const char* name) {
  std::error_code error;
  // A relative path is taken from the current directory, because loadModule accepts absolute paths
  // only. If this fails the path is empty, and loadModule refuses it with CO_E_DLLNOTFOUND.
  const std::filesystem::path absolute = std::filesystem::absolute(modulePath, error);
  DllRegisterServerFunction function = nullptr;
  {
    // The lock covers only finding the function; it is released before the module's own code runs.
    ClassRegistry& registry = classRegistry();
    std::lock_guard lock(registry.mutex);
    const HRESULT hr = registry.entryPoint(absolute.lexically_normal().string(), name, function);
    if (FAILED(hr)) return hr;
  }
  return function();  // writes the registry file under its own lock
}

}  // namespace

void setRegistryPath(std::string path) {
  ClassRegistry& registry = classRegistry();
  std::lock_guard lock(registry.mutex);
  // An empty path returns the choice to the environment variable or the default. Nothing is read
  // here: the next lookup sees that the path differs and loads the file.
  if (path.empty())
    registry.chosenPath.reset();
  else
    registry.chosenPath = std::move(path);
}

std::string registryPath() {
  ClassRegistry& registry = classRegistry();
  std::lock_guard lock(registry.mutex);
  return registry.path();
}

HRESULT registerModule(const std::string& modulePath) {
  return runModuleEntry(modulePath, "DllRegisterServer");
}

HRESULT unregisterModule(const std::string& modulePath) {
  return runModuleEntry(modulePath, "DllUnregisterServer");
}

ClassRegistration::ClassRegistration(const CLSID& clsid, CreateFunction create, std::string progId)
    : clsid_(clsid), progId_(std::move(progId)) {
  ClassRegistry& registry = classRegistry();
  std::lock_guard lock(registry.mutex);
  // Registering the same CLSID again replaces the earlier function.
  registry.inProcess[clsid_] = create;
  if (!progId_.empty()) registry.inProcessProgIds[progId_] = clsid_;
}

ClassRegistration::~ClassRegistration() {
  ClassRegistry& registry = classRegistry();
  std::lock_guard lock(registry.mutex);
  // Only later lookups are affected: a factory already handed out holds its own copy of the create
  // function.
  registry.inProcess.erase(clsid_);
  if (!progId_.empty()) registry.inProcessProgIds.erase(progId_);
}

}  // namespace com

// No state is kept for initialisation: repeated calls also give S_OK, and the uninitialise
// functions unload nothing.
HRESULT CoInitialize(void*) { return S_OK; }
HRESULT CoInitializeEx(void*, DWORD) { return S_OK; }
void CoUninitialize() {}
HRESULT OleInitialize(void*) { return S_OK; }
void OleUninitialize() {}

HRESULT CoGetClassObject(REFCLSID rclsid, DWORD dwClsContext, void*, REFIID riid, void** ppv) {
  if (!ppv) return E_POINTER;
  *ppv = nullptr;
  // Only in-process servers exist here, so a context without any of those bits finds no class.
  if (!(dwClsContext & CLSCTX_INPROC)) return REGDB_E_CLASSNOTREG;
  com::ClassRegistry& registry = com::classRegistry();
  // Held while the module's DllGetClassObject runs, so other threads wait for their lookups
  // meanwhile.
  std::lock_guard lock(registry.mutex);
  return registry.classObject(rclsid, riid, ppv);
}

HRESULT CoCreateInstance(REFCLSID rclsid, IUnknown* pUnkOuter, DWORD dwClsContext, REFIID riid,
                         void** ppv) {
  if (!ppv) return E_POINTER;
  *ppv = nullptr;
  com::ComPtr<IClassFactory> factory;
  // The lock taken inside is released when this returns; the ComPtr releases the factory at the
  // end.
  const HRESULT hr = CoGetClassObject(rclsid, dwClsContext, nullptr, IID_IClassFactory, factory.putVoid());
  if (FAILED(hr)) return hr;
  // Outside the registry's lock: the new object may create further objects.
  return factory->CreateInstance(pUnkOuter, riid, ppv);
}

HRESULT CLSIDFromProgID(LPCOLESTR lpszProgID, CLSID* lpclsid) {
  if (!lpszProgID || !lpclsid) return E_INVALIDARG;
  *lpclsid = GUID_NULL;
  com::ClassRegistry& registry = com::classRegistry();
  std::lock_guard lock(registry.mutex);
  // The output is written only on success, so after a failure it stays GUID_NULL as set above.
  return registry.clsidOfProgId(com::toUtf8(std::u16string_view(lpszProgID)), *lpclsid);
}

HRESULT CLSIDFromString(LPCOLESTR lpsz, CLSID* pclsid) {
  if (!lpsz || !pclsid) return E_INVALIDARG;
  const std::string text = com::toUtf8(std::u16string_view(lpsz));
  // A leading brace marks an identifier, and one that does not parse is an error, not a ProgID.
  // Text without a brace is looked up as a ProgID.
  if (!text.empty() && text.front() == '{') {
    const std::optional<GUID> parsed = com::parseGuid(text);
    *pclsid = parsed.value_or(GUID_NULL);
    return parsed ? S_OK : CO_E_CLASSSTRING;
  }
  return CLSIDFromProgID(lpsz, pclsid);
}

HRESULT ProgIDFromCLSID(REFCLSID clsid, LPOLESTR* lplpszProgID) {
  if (!lplpszProgID) return E_INVALIDARG;
  *lplpszProgID = nullptr;
  std::u16string progId;
  {
    com::ClassRegistry& registry = com::classRegistry();
    std::lock_guard lock(registry.mutex);
    // When several names stand for the class, the last in name order wins, as the loop does not
    // stop at a match.
    for (const auto& [name, id] : registry.inProcessProgIds)
      if (id == clsid) progId = com::toUtf16(name);
    if (progId.empty()) {
      const com::detail::RegistryFile* file = nullptr;
      const HRESULT hr = registry.current(file);
      if (FAILED(hr)) return hr;
      const std::string* found = file->value("CLSID\\" + com::toString(clsid), "ProgID");
      if (!found) return REGDB_E_CLASSNOTREG;
      // Copied while the lock is held, because `found` points into the registry's data, which a
      // later reload may replace.
      progId = com::toUtf16(*found);
    }
  }
  // The receiver owns this block and frees it with CoTaskMemFree. It has room for the terminator:
  // 10 units take 22 bytes.
  auto* text = static_cast<LPOLESTR>(CoTaskMemAlloc((progId.size() + 1) * sizeof(OLECHAR)));
  if (!text) return E_OUTOFMEMORY;
  std::copy(progId.begin(), progId.end(), text);
  text[progId.size()] = 0;
  *lplpszProgID = text;
  return S_OK;
}

int StringFromGUID2(REFGUID rguid, LPOLESTR lpsz, int cchMax) {
  const std::u16string text = com::toUtf16(com::toString(rguid));
  // Both the required size and the result count the terminator: a text of 38 units needs cchMax of
  // at least 39 and returns 39. A buffer too small gives 0 and is left untouched.
  if (!lpsz || cchMax < static_cast<int>(text.size()) + 1) return 0;
  std::copy(text.begin(), text.end(), lpsz);
  lpsz[text.size()] = 0;
  return static_cast<int>(text.size()) + 1;
}
