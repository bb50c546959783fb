// What a class module needs to serve and register its classes.

#include <dlfcn.h>

#include <filesystem>

#include "class_factory.h"
#include "com/errorinfo.h"
#include "registry_file.h"

namespace com {
namespace {

std::string clsidSection(const CLSID& clsid) { return "CLSID\\" + toString(clsid); }

// A line break would let a text add lines of its own to the registry file, and brackets mark
// section headers there. Empty text passes.
bool isOneLine(std::string_view text) { return text.find_first_of("\r\n[]") == std::string_view::npos; }

bool isWritable(const ClassEntry& entry) {
  if (!isOneLine(entry.progId) || !isOneLine(entry.versionIndependentProgId) ||
      !isOneLine(entry.displayName) || !isOneLine(entry.threadingModel))
    return false;
  // The registry parser splits a line at its first '=', so a name must be non-empty and free of
  // '=', while a value may contain it.
  for (const RegistryValue& value : entry.extraValues)
    if (!isOneLine(value.name) || value.name.empty() || value.name.find('=') != std::string_view::npos ||
        !isOneLine(value.value))
      return false;
  return true;
}

// Drops the class's own section and each section whose CLSID value names the class. The second
// step also finds ProgIDs from an earlier registration that the class entry no longer lists.
void removeClass(detail::RegistryFile& registry, const CLSID& clsid) {
  registry.removeSection(clsidSection(clsid));
  const std::string text = toString(clsid);
  // Names are collected first, since erasing a section inside the loop would invalidate the
  // iterator the loop stands on.
  std::vector<std::string> progIds;
  for (const auto& [name, values] : registry.sections()) {
    const auto found = values.find("CLSID");
    if (found != values.end() && found->second == text) progIds.push_back(name);
  }
  for (const std::string& name : progIds) registry.removeSection(name);
}

// Runs `change` on the registry file under its lock and saves the result.
template <class Change>
HRESULT changeRegistry(Change&& change) {
  const std::string path = registryPath();
  // Taken before load and held until the function returns, so no other holder of the lock can save
  // between this load and this save. `change` must not call changeRegistry itself: the second lock
  // would wait for the first forever.
  detail::RegistryLock lock(path);
  if (!lock.locked())
    return reportError(REGDB_E_WRITEREGDB, GUID_NULL, "cannot lock the class registry '" + path + "'");
  detail::RegistryFile registry;
  std::string error;
  HRESULT hr = registry.load(path, error);
  // A registry that fails to load is not saved over, so a malformed file stays as it is for
  // someone to repair.
  if (SUCCEEDED(hr)) {
    change(registry);
    hr = registry.save(path, error);
  }
  return FAILED(hr) ? reportError(hr, GUID_NULL, error) : S_OK;
}

}  // namespace

// The first entry with a matching id supplies the creator for a new class factory. *ppv is null
// whenever no class matches.
HRESULT moduleGetClassObject(std::span<const ClassEntry> classes, REFCLSID clsid, REFIID riid,
                             void** ppv) {
  if (!ppv) return E_POINTER;
  *ppv = nullptr;
  for (const ClassEntry& entry : classes)
    if (entry.clsid == clsid)
      return createInstance<detail::ClassFactory>(nullptr, riid, ppv, entry.create);
  return CLASS_E_CLASSNOTAVAILABLE;
}

HRESULT registerClasses(std::span<const ClassEntry> classes, const std::string& modulePath) {
  if (modulePath.empty() || !std::filesystem::path(modulePath).is_absolute() || !isOneLine(modulePath))
    return reportError(E_INVALIDARG, GUID_NULL, "a class module is registered by its absolute path");
  // All entries are checked before the registry is touched, so one bad entry means none of them is
  // registered.
  for (const ClassEntry& entry : classes)
    if (!isWritable(entry))
      return reportError(E_INVALIDARG, GUID_NULL,
                         "registry text of class " + toString(entry.clsid) + " spans lines");
  return changeRegistry([&](detail::RegistryFile& registry) {
    for (const ClassEntry& entry : classes) {
      // Starting from a removed class keeps values of an earlier registration, such as an old
      // ProgID, from surviving.
      removeClass(registry, entry.clsid);
      const std::string clsid = toString(entry.clsid);
      // This reference stays valid while further sections are added below, because std::map
      // doesn't move its elements.
      auto& values = registry.section(clsidSection(entry.clsid));
      values["@"] = entry.displayName;
      values["InprocServer32"] = modulePath;
      values["ThreadingModel"] = entry.threadingModel;
      // Extras come after the three standard values and replace them if they use the same name; a
      // ProgID set below in turn replaces an extra called ProgID.
      for (const RegistryValue& extra : entry.extraValues)
        values[std::string(extra.name)] = extra.value;
      if (!entry.progId.empty()) {
        values["ProgID"] = entry.progId;
        auto& progId = registry.section(std::string(entry.progId));
        progId["@"] = entry.displayName;
        progId["CLSID"] = clsid;
      }
      if (!entry.versionIndependentProgId.empty()) {
        values["VersionIndependentProgID"] = entry.versionIndependentProgId;
        auto& independent = registry.section(std::string(entry.versionIndependentProgId));
        independent["@"] = entry.displayName;
        independent["CLSID"] = clsid;
        // CurVer leads from the version-independent name to the versioned one, so it is written
        // only if the class has both.
        if (!entry.progId.empty()) independent["CurVer"] = entry.progId;
      }
    }
  });
}

// Needs only the class ids. A class that isn't registered removes nothing, and the file is saved
// all the same.
HRESULT unregisterClasses(std::span<const ClassEntry> classes) {
  return changeRegistry([&](detail::RegistryFile& registry) {
    for (const ClassEntry& entry : classes) removeClass(registry, entry.clsid);
  });
}

// Finds the loaded module that contains `address`. The canonical path is absolute, as
// registerClasses demands; on failure the result is empty, which registerClasses refuses.
std::string modulePathOf(const void* address) {
  Dl_info info{};
  if (!dladdr(address, &info) || !info.dli_fname) return {};
  std::error_code error;
  const std::filesystem::path path = std::filesystem::canonical(info.dli_fname, error);
  return error ? std::string() : path.string();
}

}  // namespace com
