#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// The words of the engine's text files, as every reader of them splits and
// joins them: the data connection's and the application's.

// A word of a line and where it starts.
struct Word {
  std::string_view text;
  std::size_t at = 0;
};

// The words of `line`, separated by blanks, tabs, line feeds and carriage
// returns. The words point into the line.
std::vector<Word> SplitWords(std::string_view line);

// The start of `line` up to the end of its `count`-th word, or of its last
// word when it holds fewer (empty when it holds none): a reader that needs
// only a record's first words need not split a line that goes on and on.
std::string_view LeadingWords(std::string_view line, std::size_t count);

// The words of a line as SplitWords gives them, held inline up to the fields
// of a long record so that a reader splitting line after line allocates
// nothing; a line of more words keeps them on the heap.
class LineWords {
public:
  explicit LineWords(std::string_view line);

  std::span<const Word> View() const {
    return size_ <= inlineWords ? std::span<const Word>(inline_.data(), size_) : std::span<const Word>(spilled_);
  }
  std::size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  const Word& operator[](std::size_t i) const { return View()[i]; }

private:
  static constexpr std::size_t inlineWords = 16;
  std::array<Word, inlineWords> inline_;
  std::vector<Word> spilled_;
  std::size_t size_ = 0;
};

// Whether the name field at words[i] takes the two words words[i] and
// words[i + 1] as one name ("12 3" is the name "12_3"): both all digits, one
// delimiter apart, and the line holds exactly one word more than the
// `fieldCount` fields of its record, so that two names side by side stay
// apart.
bool JoinsNameWords(std::span<const Word> words, std::size_t i, std::size_t fieldCount);
// The two words joined with "_".
std::string JoinedName(std::span<const Word> words, std::size_t i);

// What a word of the engine's files is as a number.
enum class NumberWord {
  Number,      // a finite number
  NoNumber,    // no number at all
  OutOfRange,  // a number too large for a double ("1e400")
  NotFinite,   // "nan" (also "nan(...)"), "inf" or "infinity", in any case, with or without a sign
};
// The word as a number as the engine's files write it (C locale, the whole
// word: IsNumber); `value` receives it when it is a finite one.
NumberWord ReadNumberWord(std::string_view word, double& value);
// Whether the word is a finite number (ReadNumberWord), `value` receiving it.
bool ReadNumber(std::string_view word, double& value);
// The number the C library reads from the whole word (C locale), also where
// the engine's files see none: a hexadecimal number ("0x1p3"), say. Nothing
// when the C library does not read the whole word as a number.
std::optional<double> CLibraryNumber(std::string_view word);
