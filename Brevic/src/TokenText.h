#pragma once

#include <string>
#include <string_view>

namespace brevic {

// Token access to a field's text. Tokens are maximal runs of characters other
// than blank, tab, line feed and carriage return; runs of those separate tokens
// and never make an empty one. Token numbers start at 1.

// The number of tokens; 0 for an empty or all-separator text.
int countTokens(std::u16string_view text);

// Token `first` alone, or, when `last` is greater than `first`, the text from the
// start of token `first` to the end of token `last` with its own separators. A
// negative number n stands for token n + count + 1 (-1 is the last token). Token
// numbers outside the text give an empty text.
std::u16string tokenRange(std::u16string_view text, int first, int last);

// The text with token `first` (or tokens `first` to `last`, as for tokenRange)
// replaced by `value`. Missing tokens before a `first` beyond the end are padded
// with "#N/A", tokens being joined by a blank. Requires first >= 1.
std::u16string replaceTokens(std::u16string_view text, int first, int last, std::u16string_view value);

}  // namespace brevic
