#pragma once

#include <cstddef>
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

// Whether the name field at words[i] takes the two words words[i] and
// words[i + 1] as one name ("12 3" is the name "12_3"): both all digits, one
// delimiter apart, and the line holds exactly one word more than the
// `fieldCount` fields of its record, so that two names side by side stay
// apart.
bool JoinsNameWords(const std::vector<Word>& words, std::size_t i, std::size_t fieldCount);
// The two words joined with "_".
std::string JoinedName(const std::vector<Word>& words, std::size_t i);

// The text of a number as the engine's files write it (C locale): true when
// the whole word is one (IsNumber), `value` receiving its conversion.
bool ReadNumber(std::string_view word, double& value);
