/*
 * Counts, extracts and replaces whitespace-separated tokens in UTF-16 text. tokenSpans scans the
 * text into offset pairs, and the public functions turn token numbers into indexes of those pairs.
 * Text is cut and replaced by offset, so separators outside the affected range stay as they were.
 */
#include "TokenText.h"

#include <algorithm>
#include <cstddef>
#include <vector>

namespace brevic {
namespace {

constexpr char16_t kJoiner = u' ';
constexpr std::u16string_view kMissing = u"#N/A";

bool isSeparator(char16_t c) { return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r'; }

// Half-open: `end` is the offset just past the token's last character.
struct Span {
  std::size_t start;
  std::size_t end;
};

std::vector<Span> tokenSpans(std::u16string_view text) {
  std::vector<Span> spans;
  std::size_t pos = 0;
  while (pos < text.size()) {
    while (pos < text.size() && isSeparator(text[pos])) ++pos;
    // Trailing separators end the scan here and so make no empty token.
    if (pos == text.size()) break;
    const std::size_t start = pos;
    while (pos < text.size() && !isSeparator(text[pos])) ++pos;
    spans.push_back({start, pos});
  }
  return spans;
}

// With 3 tokens, -1 becomes 3 and -3 becomes 1, while -4 becomes 0, which tokenRange answers with
// an empty text.
int normalised(int number, int count) { return number < 0 ? number + count + 1 : number; }

}  // namespace

int countTokens(std::u16string_view text) { return static_cast<int>(tokenSpans(text).size()); }

std::u16string tokenRange(std::u16string_view text, int first, int last) {
  const auto spans = tokenSpans(text);
  const int count = static_cast<int>(spans.size());
  first = normalised(first, count);
  last = normalised(last, count);
  const auto inText = [count](int n) { return n >= 1 && n <= count; };
  if (first < last && first <= count) {
    // A `last` beyond the text gives an empty result here, whereas replaceTokens clamps it to the
    // last token.
    if (!inText(first) || !inText(last)) return {};
    const std::size_t start = spans[first - 1].start;
    return std::u16string(text.substr(start, spans[last - 1].end - start));
  }
  if (!inText(first)) return {};
  const Span token = spans[first - 1];
  return std::u16string(text.substr(token.start, token.end - token.start));
}

std::u16string replaceTokens(std::u16string_view text, int first, int last, std::u16string_view value) {
  const auto spans = tokenSpans(text);
  const int count = static_cast<int>(spans.size());
  std::u16string result(text);
  if (first > count) {
    std::u16string inserted;
    // For "a b" and first = 5, 5 - 2 - 1 = 2 tokens are missing, so the text becomes "a b #N/A
    // #N/A " followed by the value.
    const int missing = first - count - 1;
    if (count + missing > 0) inserted += kJoiner;
    for (int i = 0; i < missing; ++i) {
      inserted += kMissing;
      inserted += kJoiner;
    }
    inserted += value;
    // Inserting right after the last token keeps trailing separators behind the new text.
    const std::size_t at = count > 0 ? spans[count - 1].end : 0;
    result.insert(at, inserted);
    return result;
  }
  last = normalised(last, count);
  const std::size_t start = spans[first - 1].start;
  const std::size_t end = spans[(first < last ? std::min(last, count) : first) - 1].end;
  result.replace(start, end - start, value);
  return result;
}

}  // namespace brevic
