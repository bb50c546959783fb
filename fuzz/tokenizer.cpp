// The tokenizer over outside text: the first byte picks the mode and the
// delimiters, the rest is the text; reading, seeking and editing must stay
// inside the text whatever the numbers asked for.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "shared/Tokenizer.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  const bool emptyTokens = (data[0] & 1) != 0;
  static constexpr std::string_view delimiterSets[] = {" \t", ",", "\r\n", ";, ", "/-:"};
  const std::string_view delimiters = delimiterSets[(data[0] >> 1) % 5];
  const int pick = static_cast<int>(data[1]) - 128;
  const std::string_view text(reinterpret_cast<const char*>(data + 2), size - 2);

  CTokenizer tokens(text, delimiters, emptyTokens);
  CStdString token;
  int read = 0;
  while (tokens.Next(token)) {
    if (token.size() > text.size()) std::abort();
    ++read;
  }
  const int count = tokens.CountTokens();
  if (!emptyTokens && read != count) std::abort();
  for (int number : {pick, -pick, count, count + 1, 0}) {
    if (tokens.GetTokens(number, number + 2).size() > text.size()) std::abort();
    if (tokens.GetRemainder(number).size() > text.size()) std::abort();
    double value = 0.0;
    long whole = 0;
    tokens.GetTokenDouble(number, value);
    tokens.GetTokenLong(number, whole);
  }
  CStdString date;
  tokens.SeekToken(pick);
  tokens.GetDateTime(date);
  tokens.FormatNumber(pick, 1234.5678);
  tokens.SetTokens(pick, "x", pick + 1);
  tokens.SetTokenDoubleRelative(1, -0.25);
  tokens.SetDateTime(0, text.substr(0, 24));
  int year = 0, month = 0, day = 0;
  CTokenizer::ParseDate(text, year, month, day);
  tokens.CountTokens();
  return 0;
}
