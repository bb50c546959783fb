#pragma once

#include <stdexcept>
#include <string>

namespace vesk {

// A record the parser could not read, with the whole message the user sees
// on the record's line. The passes list it and go on.
class ImportTextError : public std::runtime_error {
public:
  explicit ImportTextError(const std::string& message) : std::runtime_error(message) {}
};

// A file that could not be opened, read or written, or lines used up in the
// middle of a record (endOfFile).
class ImportFileError : public std::runtime_error {
public:
  enum class Cause { endOfFile, access };

  ImportFileError(Cause cause, const std::string& message)
      : std::runtime_error(message), cause_(cause) {}
  Cause GetCause() const { return cause_; }

private:
  Cause cause_;
};

}  // namespace vesk
