#pragma once

#include <cstddef>
#include <string_view>

namespace corvane::engine {

// The lines of one file's text, read one after another where they stand: a
// line ends at LF or CR LF, and a last line without its end counts too. A
// copy reads on from where it was made, so a reader may look ahead and go
// back without the file's lines ever being listed. The name is the file's,
// for messages.
class TextLines {
public:
  explicit TextLines(std::string_view text, std::string_view name = {}) : text_(text), name_(name) {}

  // The next line (without its end); false at the end of the text.
  bool Next(std::string_view& line);
  // The next line without reading it; empty at the end of the text.
  std::string_view Peek() const;
  bool AtEnd() const { return at_ >= text_.size(); }
  // The lines read so far, so the number (from 1) of the line Next gave last.
  std::size_t Read() const { return read_; }
  // Where the next line starts, in bytes from the text's start.
  std::size_t Offset() const { return at_; }
  std::string_view Name() const { return name_; }

private:
  std::string_view text_;
  std::string_view name_;
  std::size_t at_ = 0;
  std::size_t read_ = 0;
};

}  // namespace corvane::engine
