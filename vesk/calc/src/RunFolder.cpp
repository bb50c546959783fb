/*
 * Makes a folder under a unique name and deletes it with its contents on destruction.
 */
#include "RunFolder.h"

#include <cerrno>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <system_error>

#include "vesk/model/host/ApplicationResources.h"
#include "vesk_resources_strings.h"

namespace vesk {

RunFolder::RunFolder() {
  std::error_code error;
  const std::filesystem::path base = std::filesystem::temp_directory_path(error);
  std::string pattern = (base / "vesk-run-XXXXXX").string();
  // mkdtemp replaces the X's in pattern itself, so pattern holds the real name afterwards; it is
  // not called when the temporary folder was not found.
  if (error || !mkdtemp(pattern.data())) {
    const std::string reason = error ? error.message() : std::generic_category().message(errno);
    throw std::runtime_error(
        FormatModelString(vesk_resources::IDS_RUN_FOLDER_FAILED, {pattern + ": " + reason}));
  }
  path_ = pattern;
}

RunFolder::~RunFolder() {
  // With an error code, a failed removal does not throw out of the destructor.
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

}  // namespace vesk
