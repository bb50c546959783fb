/*
 * Splits, joins and tests paths given as text, counting both slash and backslash as separators.
 * SplitPath and SplitFolderFile work in two directions: a path is taken apart into the string
 * arguments, while a null path makes the same strings the input and joins them. The functions that
 * ask the file system report its errors through an empty, false or null result.
 */
#include "shared/util_path.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "shared/util_text.h"

namespace {

std::string::size_type lastSeparator(std::string_view path) {
  return path.find_last_of("/\\");
}

// Composes folder and rest with "/", leaving out the separator for an empty folder.
CStdString compose(std::string_view folder, std::string_view rest) {
  CStdString path(folder);
  if (!folder.empty() && !IsPathSeparator(folder.back())) path += '/';
  path += rest;
  return path;
}

// The error_code overload keeps a missing or unreadable path from throwing; it just counts as no
// folder.
bool isFolder(const std::string& path) {
  std::error_code error;
  return std::filesystem::is_directory(path, error);
}

}  // namespace

bool IsPathSeparator(char c) { return c == '\\' || c == '/'; }

bool HasPathSeparator(std::string_view text) { return lastSeparator(text) != std::string::npos; }

// Without a slash the first colon serves, so "C:x" gives 1. A result of 0 is ambiguous: both "abc"
// and "/abc" give it.
int LastSeparatorIndex(std::string_view path) {
  std::string::size_type at = lastSeparator(path);
  if (at == std::string::npos) at = path.find(':');
  return at == std::string::npos ? 0 : static_cast<int>(at);
}

// "/a/b.tar.gz" gives folder "/a", name "b.tar" and extension "gz". The path must not point into
// one of the output strings, because it is still read after folder has been assigned.
CStdString SplitPath(const char* path, CStdString& folder, CStdString& name,
                     CStdString& extension) {
  if (path == nullptr) {
    CStdString file = name;
    if (!extension.empty()) file += "." + extension;
    return folder.empty() ? file : compose(folder, file);
  }
  const std::string_view whole(path);
  const std::string::size_type separator = lastSeparator(whole);
  folder = separator == std::string::npos ? std::string_view() : whole.substr(0, separator);
  // Only the last part is searched for a dot, so a dot in a folder name never starts an extension.
  const std::string_view last =
      separator == std::string::npos ? whole : whole.substr(separator + 1);
  const std::string::size_type dot = last.rfind('.');
  name = dot == std::string::npos ? last : last.substr(0, dot);
  extension = dot == std::string::npos ? std::string_view() : last.substr(dot + 1);
  return CStdString(whole);
}

CStdString SplitFolderFile(const char* path, CStdString& folder, CStdString& file) {
  if (path == nullptr) return folder.empty() ? file : compose(folder, file);
  CStdString name, extension;
  SplitPath(path, folder, name, extension);
  if (!extension.empty())
    file = name + "." + extension;
  else if (HasWildcard(name))
    file = name;
  else
    file.clear();
  return CStdString(path);
}

CStdString GetFileExtension(std::string_view path) {
  CStdString folder, name, extension;
  SplitPath(std::string(path).c_str(), folder, name, extension);
  return extension;
}

char* GetCurrentDir(char* buffer, std::size_t size) {
  // Has to come first, since size - 1 below would wrap around for 0.
  if (size == 0) return nullptr;
  const CStdString folder = CurrentFolder();
  if (folder.empty()) return nullptr;
  const std::size_t length = std::min(folder.size(), size - 1);
  std::memcpy(buffer, folder.data(), length);
  buffer[length] = '\0';
  return buffer;
}

CStdString CurrentFolder() {
  std::error_code error;
  const std::filesystem::path current = std::filesystem::current_path(error);
  return error ? CStdString() : CStdString(current.string());
}

bool FileExists(std::string_view name) {
  if (name.empty()) return false;
  // F_OK asks for mere existence, so a folder passes as well.
  return access(std::string(name).c_str(), F_OK) == 0;
}

// With only "/a" present, "/a/b/c" stacks "c" and "b", then creates "/a/b" and "/a/b/c" in reverse
// order of the stack. A relative path needs its first part to exist.
bool CreateDirectoryPath(std::string_view folderPath) {
  std::string folder(folderPath);
  if (!folder.empty() && IsPathSeparator(folder.back()) && folder.size() > 1) folder.pop_back();
  // Walk up to the deepest folder that exists, keeping the missing parts.
  std::vector<std::string> missing;
  while (!isFolder(folder)) {
    const std::string::size_type separator = lastSeparator(folder);
    if (separator == std::string::npos) return false;
    missing.push_back(folder.substr(separator + 1));
    // The parent of a part right behind the root is the root itself.
    folder = separator == 0 ? folder.substr(0, 1) : folder.substr(0, separator);
  }
  for (auto part = missing.rbegin(); part != missing.rend(); ++part) {
    folder = compose(folder, *part);
    if (part->empty()) continue;  // a doubled separator names no new folder
    std::error_code error;
    std::filesystem::create_directory(folder, error);
    // An error does not matter if the folder is there by now, for instance because another process
    // has just made it.
    if (error && !isFolder(folder)) return false;
  }
  return true;
}
