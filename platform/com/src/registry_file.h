#pragma once

#include <map>
#include <string>
#include <string_view>

#include "com/hresult.h"

namespace com::detail {

// The class registry as text: sections of name=value lines,
//
//   [CLSID\{D0174D5F-6F3F-4677-8906-FE23BA8937DC}]
//   @=Brevic Class
//   InprocServer32=/opt/vesk/lib/Brevic.so
//
// where "@" names a section's default value. '#' starts a comment line; lines
// may end in CR LF. A missing file is an empty registry.
class RegistryFile {
public:
  using Section = std::map<std::string, std::string>;

  // Reads the file; REGDB_E_READREGDB with `error` set when it cannot be read
  // or a line is malformed.
  HRESULT load(const std::string& path, std::string& error);
  // Reads the registry from `text`; `source` names it in the error.
  HRESULT parse(std::string_view text, const std::string& source, std::string& error);
  // The file as save writes it; names and values that would not fit on one
  // line are left out.
  std::string text() const;
  // Writes the whole file through the one file writer, so a reader never
  // sees half of it; REGDB_E_WRITEREGDB with `error` (the file and the
  // system's reason) on failure.
  HRESULT save(const std::string& path, std::string& error) const;

  const Section* section(const std::string& name) const;
  // A value of a section; null when the section or the value is missing.
  const std::string* value(const std::string& section, const std::string& name) const;
  Section& section(const std::string& name) { return sections_[name]; }
  void removeSection(const std::string& name) { sections_.erase(name); }
  const std::map<std::string, Section>& sections() const { return sections_; }

private:
  std::map<std::string, Section> sections_;
};

// Holds an exclusive lock on "<path>.lock" for a read-modify-write of the
// registry file, so that modules registering at once lose no entry.
class RegistryLock {
public:
  explicit RegistryLock(const std::string& path);
  ~RegistryLock();
  RegistryLock(const RegistryLock&) = delete;
  RegistryLock& operator=(const RegistryLock&) = delete;
  bool locked() const { return fd_ >= 0; }

private:
  int fd_ = -1;
};

}  // namespace com::detail
