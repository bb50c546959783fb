#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

namespace vesk {

// A refused model change: a code (a string-table id) and the message shown to
// the user. Thrown by value.
class VeskException : public std::runtime_error {
 public:
  static constexpr int duplicateObservation = 158;
  static constexpr int impossibleObservation = 61284;
  // A taken name that no number fits after: the whole import or copy that
  // brought it is refused.
  static constexpr int noFreeName = 61400;

  VeskException(int code, const std::string& text) : std::runtime_error(text), code_(code) {}
  // The string of id `code` filled with `args` in order.
  static VeskException FromString(int code, std::initializer_list<std::string_view> args);

  int Code() const { return code_; }
  std::string Text() const { return what(); }

 private:
  int code_;
};

}  // namespace vesk
