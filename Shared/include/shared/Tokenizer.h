#pragma once

#include <bitset>
#include <string_view>
#include <vector>

#include "com/variant.h"
#include "shared/stdstring.h"

// Splits a text into tokens at a set of delimiter characters and edits it token
// by token, leaving the rest of the text as it was.
//
// Skip mode (emptyTokens false): runs of delimiters separate tokens and no
// token is empty. Separator mode (emptyTokens true): a token ends at the first
// delimiter character, and the position then moves on by the length of the
// whole delimiter text, so that "\r\n" acts as one separator; two separators
// in a row give an empty token, and a text ending in a separator (or an empty
// text) ends with one empty token that is not counted.
//
// Tokens are numbered from 1; where a number is normalised, a negative n
// stands for n + count + 1 (-1 is the last token). The counter is the number
// of tokens read by Next since the last reset, the number of tokens once the
// index is built, or the number last sought; relative editing counts from it.
// Out-of-range numbers never fail: reading gives empty texts, editing pads
// with "#N/A" or inserts in front.
class CTokenizer {
public:
  struct TokenEntry {
    CStdString text;
    int start = 0;  // position of the token's first character
    int end = 0;    // position reached after reading it (behind a separator)
  };

  CTokenizer(std::string_view text, std::string_view delimiters, bool emptyTokens);
  virtual ~CTokenizer() = default;

  // Replaces the text and resets (the delimiters stay).
  void SetText(std::string_view text);
  const CStdString& GetText() const { return text_; }
  // Replaces the delimiter set by the characters of `delimiters`, then resets.
  void SetDelimiters(std::string_view delimiters);
  // Adds one character to the set (the delimiter text stays).
  void AddDelimiter(char c);
  const CStdString& GetDelimiters() const { return delimiters_; }
  bool IsDelimiter(int position) const;

  // Position, token start and counter to 0; the index is discarded.
  void Reset();
  bool First(CStdString& token);
  // The next token; false at the end of the text.
  bool Next(CStdString& token);
  int GetCounter() const { return counter_; }

  // Builds the index and returns the number of tokens; the position is then at
  // the end of the text.
  int CountTokens();
  void NormalizeIndex(int& number);
  // Next continues with token n + 1 afterwards.
  void SeekToken(int number);

  // Token `first` alone, or, when first < last and first is within the count,
  // the unchanged text from the start of token first to the end of token last
  // (empty when last lies beyond the count).
  CStdString GetTokens(int first, int last = 0);
  // The rest of the text from token n (from the current position for 0),
  // delimiters in front skipped in skip mode; empty beyond the count.
  CStdString GetRemainder(int number);
  // The text in front of the last token read, without the delimiters between.
  CStdString GetPreceding() const;
  // When the token is a number (IsNumber), its value and true.
  bool GetTokenLong(int number, long& value);
  bool GetTokenDouble(int number, double& value);

  // Editing: each returns true on success and discards the index. The text
  // inserted between tokens is the first delimiter character.
  bool SetTokens(int first, std::string_view value, int last = 0);
  // SetTokens(counter + offset, value, last), where a positive last offset k
  // stands for counter + k - 1; then seeks back to the token it started from.
  bool SetTokensRelative(int offset, std::string_view value, int lastOffset = 0);
  bool SetTokenInt(int number, int value, const char* format = "%d", int last = 0);
  bool SetTokenIntRelative(int offset, int value, const char* format = "%d", int lastOffset = 0);
  // The format "%" first tries FormatNumber, then falls back to "%lf".
  bool SetTokenDouble(int number, double value, const char* format = "%", int last = 0);
  bool SetTokenDoubleRelative(int offset, double value, const char* format = "%",
                              int lastOffset = 0);
  // Rewrites a number token in its own layout: the same width and decimals,
  // right-aligned, so the text keeps its length. False when the token has no
  // decimal point after its first character or the value does not fit.
  bool FormatNumber(int number, double value);

  // Dates: form 0 is month/day/year, form 1 is year-month-day.
  // The form of `text`, or -1 when it is no date of three parts.
  static int ParseDate(std::string_view text, int& year, int& month, int& day);
  static CStdString FormatDate(int form, int year, int month, int day);
  // Reads a date token and the token after it; `out` gets the date in form 0,
  // the first delimiter character and the second token.
  bool GetDateTime(CStdString& out);
  // Replaces the date token counter + offset and the token after it by the
  // date of `value` (written in the token's own form) and what follows it in
  // `value`. False, changing nothing, when either is no date.
  bool SetDateTime(int offset, std::string_view value);

  // Matches a token against a pattern: "<name>" or "[name]" matches a number
  // (the value becomes a double), "<$name>" any non-empty token (the value
  // stays text), and the pattern is cut down to the name; any other pattern
  // matches the equal token. `value`, when given, first receives the token as
  // text; it must hold a valid variant, which is cleared first.
  virtual bool Match(std::string_view token, CStdString& pattern, VARIANT* value);
  // Match of the next token; at the end, of an empty token with no value.
  virtual bool MatchNext(CStdString& pattern, VARIANT* value);

private:
  const TokenEntry& entry(int number) const;
  int tokenEnd(int number) const;  // position behind the token's last character
  int count() const { return static_cast<int>(index_.size()); }
  char separator() const { return delimiters_.empty() ? ' ' : delimiters_[0]; }

  std::vector<TokenEntry> index_;
  bool indexBuilt_ = false;
  int counter_ = 0;
  bool emptyTokens_;
  CStdString text_;
  CStdString delimiters_;
  int position_ = 0;
  int tokenStart_ = 0;
  std::bitset<256> delimiterSet_;
};
