#pragma once

// Line and word reading for the engine's text files: whole lines (CR LF read
// like LF), words separated by white space, numbers in the C locale.

#include <istream>
#include <string>
#include <string_view>
#include <vector>

// The next line without its line end; false at the end of the text.
bool read_text_line(std::istream& in, std::string& line);

// `text` without leading and trailing blanks and tabs.
std::string_view trimmed(std::string_view text);

// The white-space separated words of `text`.
std::vector<std::string_view> words_of(std::string_view text);

// The whole of `word` as a finite number, or as an int; false otherwise.
bool parse_number(std::string_view word, double& value);
bool parse_int(std::string_view word, int& value);
