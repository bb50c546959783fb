#include "data_util/TextFiles.h"

#include <optional>
#include <string>

#include "data_util/DataErrors.h"
#include "files/reading_file.h"
#include "files/replacing_file.h"

bool ReadTextFile(CStdString& text, std::string_view fileName) {
  std::optional<files::ReadingFile> file;
  try {
    file.emplace(std::string(fileName));
  } catch (const files::FileError& error) {
    // What cannot be opened is the caller's to report; what must not be
    // opened (a named pipe would never end), the reader's.
    if (error.cause() == files::FileError::Cause::system) return false;
    ThrowErrorFile(error);
    return false;
  }
  try {
    const std::string bytes = file->ReadAll();
    text = bytes.substr(0, bytes.find('\0'));
    return true;
  } catch (const files::FileError& error) {
    ThrowErrorFile(error);
    return false;
  }
}

bool WriteTextFile(std::string_view text, std::string_view fileName) {
  try {
    files::ReplaceFile(std::string(fileName), text);
    return true;
  } catch (const files::FileError& error) {
    ThrowErrorFile(error);
    return false;
  }
}
