#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "shared/EngineWords.h"

namespace vesk {

class Location;

// The fields of one line of an engine text file, read word by word from the
// first, as the data connection splits them (SplitWords): names, numbers in
// the C locale and keywords. A field that is missing or does not convert
// throws ImportTextError with the whole message the user sees on the line,
// and what was to receive it stays unchanged; a number that is too large or
// not finite ("1e400", "nan", "inf", "NaN(1)"), or one the engine's files do
// not write ("0x1p3"), is said to be so (62590, 62591, 62573) in place of
// 61235. Any line length.
class LineFields {
public:
  explicit LineFields(std::string line);
  // The words point into the line, so a copy splits its own.
  LineFields(const LineFields& other) : LineFields(other.line_) { next_ = other.next_; }
  LineFields& operator=(const LineFields&) = delete;

  const std::string& Line() const { return line_; }
  std::size_t WordCount() const { return words_.size(); }
  // The index (from 0) of the word read next.
  std::size_t NextIndex() const { return next_; }
  void SetNextIndex(std::size_t index) { next_ = index; }

  // The next word; none at the end of the line.
  std::optional<std::string_view> NextWord();
  // The next word must be the keyword: else 61221 naming the keyword.
  void ExpectWord(std::string_view keyword);
  // The next word: else 61269.
  std::string_view ExpectNameToken();
  // An object's name: the next word, or the next two words joined by "_"
  // when they are a name of two digit groups ("12 3" is "12_3") in a record
  // of `fieldCount` fields (JoinsNameWords). 61269 when there is none.
  std::string ReadName(std::size_t fieldCount);
  // The next word as a finite number (IsNumber): else 61235 naming the value
  // by the string of `nameId` (nothing for -1).
  double ExpectDouble(int nameId);
  // A standard deviation: as ExpectDouble, and 63124 when it is negative.
  double ExpectStdDev(int nameId);
  // The next word as a decimal int of digits only: else 61235.
  int ExpectInt();
  // x, y and z (61238-61240) into the location; `stated`: each may carry a
  // state letter (ReadStatedNumber), which sets its state.
  void ReadCoordinates(Location& location, bool stated = false);
  // Three rotations in radians (61241-61243) into the location, in gon
  // (ReadGonOfRadians); `stated` as for the coordinates.
  void ReadRotations(Location& location, bool stated = false);

private:
  // The three fields named by the ids into the location, each read by
  // `read`(word, value, state).
  template <class Read>
  void ReadTriple(Location& location, const int (&nameIds)[3], bool stated, Read read);

  std::string line_;
  LineWords words_;
  std::size_t next_ = 0;
};

// Whether the word is a number of a field: a whole number that is finite
// (ReadNumber), `value` receiving it.
bool ReadFieldNumber(std::string_view word, double& value);

// The line's first 20 characters and "...", as messages name a line.
std::string LineExcerpt(std::string_view line);

// The message of string `messageId` about a line: the line's first 20
// characters and "..." for its first "%s", the string of `nameId` (nothing
// for -1) for its second.
std::string FormatLineError(int messageId, std::string_view line, int nameId);

}  // namespace vesk
