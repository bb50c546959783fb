/*
 * Reads, holds and writes the class registry as text, and locks it across processes. load reads
 * the file and hands it to parse, which fills sections_; text turns sections_ back into lines, and
 * save writes them. A change must hold a RegistryLock from before load until after save, as these
 * methods take no lock themselves.
 */
#include "registry_file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "files/replacing_file.h"

namespace com::detail {
namespace {

std::string_view withoutCarriageReturn(std::string_view line) {
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  return line;
}

bool fitsOnOneLine(const std::string& text) { return text.find_first_of("\r\n") == std::string::npos; }

}  // namespace

HRESULT RegistryFile::load(const std::string& path, std::string& error) {
  sections_.clear();
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    // A missing file also fails to open, but it counts as an empty registry so that a first
    // registration can succeed.
    if (!std::filesystem::exists(path)) return S_OK;
    error = "cannot read the class registry '" + path + "'";
    return REGDB_E_READREGDB;
  }
  std::ostringstream text;
  text << in.rdbuf();
  return parse(text.str(), path, error);
}

HRESULT RegistryFile::parse(std::string_view text, const std::string& source, std::string& error) {
  sections_.clear();
  Section* current = nullptr;
  int number = 0;
  while (!text.empty()) {
    // Without a final newline find gives npos, so both this and the removal below are capped at
    // the text's size.
    const std::size_t end = std::min(text.find('\n'), text.size());
    const std::string_view line = withoutCarriageReturn(text.substr(0, end));
    text.remove_prefix(std::min(end + 1, text.size()));
    ++number;
    if (line.empty() || line.front() == '#') continue;
    // "[]" has no name and falls through to be reported as malformed.
    if (line.front() == '[' && line.back() == ']' && line.size() > 2) {
      // A header that appears twice continues the same section, and a repeated name keeps its last
      // value. The pointer survives later insertions because std::map doesn't move its elements.
      current = &sections_[std::string(line.substr(1, line.size() - 2))];
      continue;
    }
    // Only the first '=' separates, so "a=b=c" is the value "b=c" of "a".
    const std::size_t equals = line.find('=');
    if (!current || equals == std::string_view::npos || equals == 0) {
      error = "malformed line " + std::to_string(number) + " in the class registry '" + source + "'";
      // Callers never see half a registry after an error.
      sections_.clear();
      return REGDB_E_READREGDB;
    }
    (*current)[std::string(line.substr(0, equals))] = std::string(line.substr(equals + 1));
  }
  return S_OK;
}

std::string RegistryFile::text() const {
  std::ostringstream out;
  out << "# Vesk class registry: written by class registration, read when objects are created.\n";
  // Map order makes equal contents give equal text. Comment lines were dropped by parse, so a load
  // and save loses those added by hand.
  for (const auto& [name, values] : sections_) {
    if (!fitsOnOneLine(name)) continue;
    out << '\n' << '[' << name << "]\n";
    for (const auto& [key, value] : values)
      if (fitsOnOneLine(key) && fitsOnOneLine(value)) out << key << '=' << value << '\n';
  }
  return out.str();
}

HRESULT RegistryFile::save(const std::string& path, std::string& error) const {
  const std::filesystem::path target(path);
  std::error_code ignored;
  // Its error is ignored because a directory that is still missing makes the write below fail, and
  // that failure is reported.
  if (target.has_parent_path()) std::filesystem::create_directories(target.parent_path(), ignored);
  try {
    files::ReplaceFile(path, text());
    return S_OK;
  } catch (const files::FileError& failure) {
    error = failure.what();
    return REGDB_E_WRITEREGDB;
  }
}

// Unlike the non-const overload, this doesn't create a missing section. The pointer is good until
// that section is removed or the registry is reloaded.
const RegistryFile::Section* RegistryFile::section(const std::string& name) const {
  const auto found = sections_.find(name);
  return found == sections_.end() ? nullptr : &found->second;
}

const std::string* RegistryFile::value(const std::string& section, const std::string& name) const {
  // The parameter hides the method, hence `this->`; in a const method it picks the overload that
  // creates nothing.
  const Section* values = this->section(section);
  if (!values) return nullptr;
  const auto found = values->find(name);
  return found == values->end() ? nullptr : &found->second;
}

RegistryLock::RegistryLock(const std::string& path) {
  const std::filesystem::path target(path);
  std::error_code ignored;
  if (target.has_parent_path()) std::filesystem::create_directories(target.parent_path(), ignored);
  // The lock file is separate from the registry and stays behind after use. O_CLOEXEC keeps a
  // program started meanwhile from inheriting the descriptor, and with it the lock.
  fd_ = ::open((path + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
  // Waits until any other holder has let go. On failure fd_ goes back to -1, so locked() says no
  // and the destructor doesn't close the descriptor again.
  if (fd_ >= 0 && ::flock(fd_, LOCK_EX) != 0) {
    ::close(fd_);
    fd_ = -1;
  }
}

RegistryLock::~RegistryLock() {
  if (fd_ >= 0) ::close(fd_);  // closing releases the lock
}

}  // namespace com::detail
