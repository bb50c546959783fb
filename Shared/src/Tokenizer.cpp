/*
 * Cuts a text into tokens at delimiter characters and edits tokens in place. Next walks the text
 * with a cursor (position_, tokenStart_, counter_); CountTokens makes the same walk to build an
 * index, which calls taking a token number build when it is missing. Edits change text_ and drop
 * the index, so the next numbered access counts afresh. Counting leaves the cursor at the end of
 * the text, so the relative setters save the current number and seek back to it.
 */
#include "shared/Tokenizer.h"

#include <algorithm>
#include <cmath>

#include "shared/util_text.h"

namespace {

const CTokenizer::TokenEntry noEntry{};

// The blank, tab and line ends that separate a value's date from what follows it.
constexpr std::string_view whiteSpace = " \t\n\r";

}  // namespace

CTokenizer::CTokenizer(std::string_view text, std::string_view delimiters, bool emptyTokens)
    : emptyTokens_(emptyTokens), text_(text) {
  SetDelimiters(delimiters);
}

void CTokenizer::SetText(std::string_view text) {
  text_ = text;
  Reset();
}

void CTokenizer::SetDelimiters(std::string_view delimiters) {
  delimiterSet_.reset();
  delimiters_ = delimiters;
  for (char c : delimiters_) AddDelimiter(c);
  Reset();
}

void CTokenizer::AddDelimiter(char c) { delimiterSet_.set(static_cast<unsigned char>(c)); }

bool CTokenizer::IsDelimiter(int position) const {
  if (position < 0 || position >= text_.GetLength()) return false;
  return delimiterSet_.test(static_cast<unsigned char>(text_[static_cast<std::size_t>(position)]));
}

void CTokenizer::Reset() {
  position_ = tokenStart_ = counter_ = 0;
  index_.clear();
  indexBuilt_ = false;
}

bool CTokenizer::First(CStdString& token) {
  Reset();
  return Next(token);
}

bool CTokenizer::Next(CStdString& token) {
  token.clear();
  const int length = text_.GetLength();
  if (!emptyTokens_)
    while (IsDelimiter(position_)) ++position_;
  if (position_ > length) return false;
  if (position_ == length) {
    // With empty tokens kept, "a," yields "a" and then this empty token; moving past the length
    // makes the next call answer false.
    if (!emptyTokens_) return false;
    ++position_;  // the closing empty token, not counted
    return true;
  }
  tokenStart_ = position_;
  while (position_ < length && !IsDelimiter(position_)) ++position_;
  token = text_.Mid(tokenStart_, position_ - tokenStart_);
  // Steps over one separator, so in "a,,b" the next call starts on the second comma and returns an
  // empty token.
  if (emptyTokens_) position_ += delimiters_.GetLength();
  ++counter_;
  return true;
}

int CTokenizer::CountTokens() {
  Reset();
  CStdString token;
  for (int before = counter_; Next(token); before = counter_)
    if (counter_ != before) index_.push_back({token, tokenStart_, position_});
  indexBuilt_ = true;
  return counter_;
}

void CTokenizer::NormalizeIndex(int& number) {
  if (!indexBuilt_) CountTokens();
  // Counts from the end: of 4 tokens, -1 is 4 and -4 is 1; -5 gives 0, in front of the text.
  if (number < 0) number += count() + 1;
}

void CTokenizer::SeekToken(int number) {
  if (!indexBuilt_) CountTokens();
  const TokenEntry& sought = entry(number);
  tokenStart_ = sought.start;
  position_ = sought.end;
  counter_ = number;
}

const CTokenizer::TokenEntry& CTokenizer::entry(int number) const {
  // A number out of range gets the shared empty entry, so callers can read its text and positions
  // without a check.
  if (number < 1 || number > count()) return noEntry;
  return index_[static_cast<std::size_t>(number - 1)];
}

int CTokenizer::tokenEnd(int number) const {
  const TokenEntry& token = entry(number);
  return token.start + token.text.GetLength();
}

CStdString CTokenizer::GetTokens(int first, int last) {
  NormalizeIndex(first);
  if (last < 0) last += count() + 1;
  // Of "10 20 30", first 2 and last -1 give "20 30", delimiters included; last 0 gives the one
  // token "20". A last beyond the count gives an empty text.
  if (first < last && first <= count()) {
    if (last > count()) return {};
    const int start = entry(first).start;
    return text_.Mid(start, tokenEnd(last) - start);
  }
  return entry(first).text;
}

CStdString CTokenizer::GetRemainder(int number) {
  if (number != 0) {
    NormalizeIndex(number);
    if (number > count()) return {};
    position_ = entry(number).start;
  }
  int from = position_;
  if (!emptyTokens_)
    while (IsDelimiter(from)) ++from;
  return text_.Mid(from);
}

CStdString CTokenizer::GetPreceding() const {
  int end = tokenStart_;
  if (emptyTokens_) {
    end = std::max(0, end - delimiters_.GetLength());
  } else {
    while (end > 0 && IsDelimiter(end - 1)) --end;
  }
  return text_.Left(end);
}

bool CTokenizer::GetTokenLong(int number, long& value) {
  const CStdString token = GetTokens(number, 0);
  if (!IsNumber(token)) return false;
  value = LeadingLong(token);
  return true;
}

bool CTokenizer::GetTokenDouble(int number, double& value) {
  const CStdString token = GetTokens(number, 0);
  if (!IsNumber(token)) return false;
  value = LeadingDouble(token);
  return true;
}

bool CTokenizer::SetTokens(int first, std::string_view value, int last) {
  NormalizeIndex(first);
  const CStdString padding = CStdString(MISSING_VALUE_TEXT);
  CStdString inserted(value);
  if (first <= 0) {
    // With tokens "a b", number -4 has become -1: the value, one padding and then the old text, so
    // the value is again fourth from the end.
    for (int missing = first; missing < 0; ++missing) inserted += separator() + padding;
    if (count() > 0) inserted += separator();
    text_.insert(0, inserted);
  } else if (first > count()) {
    // Writing token 5 of "a b" puts two paddings before the value.
    const int missing = first - count() - 1;
    for (int i = 0; i < missing; ++i) inserted.insert(0, padding + separator());
    // Only a token in front needs a separator: a leading one would count as an
    // empty first token in separator mode and shift every number.
    if (count() > 0) inserted.insert(inserted.begin(), separator());
    text_.insert(static_cast<std::size_t>(tokenEnd(count())), inserted);
  } else {
    if (last < 0) last += count() + 1;
    const int start = entry(first).start;
    // A last of 0 replaces the one token, a last beyond the end is cut to the count; the
    // delimiters around stay.
    const int end = first < last ? tokenEnd(std::min(last, count())) : tokenEnd(first);
    text_.replace(static_cast<std::size_t>(start), static_cast<std::size_t>(end - start), inserted);
  }
  index_.clear();
  indexBuilt_ = false;
  return true;
}

bool CTokenizer::SetTokensRelative(int offset, std::string_view value, int lastOffset) {
  const int current = counter_;
  // From token 3, a lastOffset of 2 means token 4; 0 and negative values go to SetTokens as they
  // are.
  const int last = lastOffset > 0 ? current + lastOffset - 1 : lastOffset;
  const bool done = SetTokens(current + offset, value, last);
  SeekToken(current);
  return done;
}

bool CTokenizer::SetTokenInt(int number, int value, const char* format, int last) {
  CStdString text;
  text.Format(format, value);
  return SetTokens(number, text, last);
}

bool CTokenizer::SetTokenIntRelative(int offset, int value, const char* format, int lastOffset) {
  CStdString text;
  text.Format(format, value);
  return SetTokensRelative(offset, text, lastOffset);
}

bool CTokenizer::SetTokenDouble(int number, double value, const char* format, int last) {
  if (std::string_view(format) == "%") {
    // "%" asks to keep the number's column; where the value does not fit, the token is written
    // with six decimals and the text behind may shift.
    if (FormatNumber(number, value)) return true;
    format = "%lf";
  }
  CStdString text;
  text.Format(format, value);
  return SetTokens(number, text, last);
}

bool CTokenizer::SetTokenDoubleRelative(int offset, double value, const char* format,
                                        int lastOffset) {
  const int current = counter_;
  const int last = lastOffset > 0 ? current + lastOffset - 1 : lastOffset;
  const bool done = SetTokenDouble(current + offset, value, format, last);
  SeekToken(current);
  return done;
}

bool CTokenizer::FormatNumber(int number, double value) {
  NormalizeIndex(number);
  if (number < 1 || number > count()) return false;
  // The token with the delimiters in front of it: its column in the text.
  const int start = number == 1 ? entry(1).start : tokenEnd(number - 1);
  const CStdString segment = text_.Mid(start, tokenEnd(number) - start);
  const int point = segment.Find('.');
  if (point <= 0) return false;
  // For token 2 of "a 12.50" the segment is " 12.50": 2 decimals, width 5 and 2 integer digits, so
  // 3.5 becomes "  3.50" and what follows keeps its place.
  const int decimals = segment.GetLength() - point - 1;
  const int width = segment.GetLength() - 1;
  const int integerDigits = point - 1 - (value < 0 ? 1 : 0);
  const double magnitude = std::fabs(value);
  // Values too small to show in these decimals are refused, 0 included.
  if (magnitude < std::pow(10.0, -decimals) || magnitude > std::pow(10.0, integerDigits))
    return false;
  CStdString formatted;
  formatted.Format("%c%*.*f", separator(), width, decimals, value);
  // A value of exactly 10^p, or one that rounds up to it, needs one more digit.
  if (formatted.GetLength() != segment.GetLength()) return false;
  text_.replace(static_cast<std::size_t>(start), static_cast<std::size_t>(segment.GetLength()),
                formatted);
  index_.clear();
  indexBuilt_ = false;
  return true;
}

// Returns the form, 0 for month/day/year and 1 for year-month-day, or -1 leaving the outputs
// alone; FormatDate takes the same form.
int CTokenizer::ParseDate(std::string_view text, int& year, int& month, int& day) {
  int form;
  if (text.find('/') != std::string_view::npos)
    form = 0;
  else if (text.find('-') != std::string_view::npos)
    form = 1;
  else
    return -1;
  CTokenizer parts(text, "/-", false);
  // A negative number such as "-12.5" holds a '-' too, but not three parts.
  if (parts.CountTokens() < 3) return -1;
  const int first = static_cast<int>(LeadingLong(parts.GetTokens(1)));
  const int second = static_cast<int>(LeadingLong(parts.GetTokens(2)));
  const int third = static_cast<int>(LeadingLong(parts.GetTokens(3)));
  if (form == 1) {
    year = first, month = second, day = third;
  } else {
    month = first, day = second, year = third;
  }
  return form;
}

CStdString CTokenizer::FormatDate(int form, int year, int month, int day) {
  CStdString date;
  if (form == 0)
    date.Format("%02d%c%02d%c%04d", month, '/', day, '/', year);
  else
    date.Format("%04d%c%02d%c%02d", year, '-', month, '-', day);
  return date;
}

// Either date form comes out as month/day/year. Tokens read before a failure stay read.
bool CTokenizer::GetDateTime(CStdString& out) {
  CStdString date, second;
  int year, month, day;
  if (!Next(date) || ParseDate(date, year, month, day) < 0 || !Next(second)) return false;
  out = FormatDate(0, year, month, day) + separator() + second;
  return true;
}

bool CTokenizer::SetDateTime(int offset, std::string_view value) {
  const int number = counter_ + offset;
  if (number < 1) return false;
  int year, month, day;
  // Only the old date's form is kept from this call; the numbers are overwritten by the new
  // date's.
  const int form = ParseDate(GetTokens(number, 0), year, month, day);
  if (form < 0) return false;
  CTokenizer parts(value, whiteSpace, false);
  CStdString newDate;
  if (!parts.First(newDate) || ParseDate(newDate, year, month, day) < 0) return false;
  // First left the cursor of `parts` behind the date, so the remainder is everything that follows
  // it.
  const CStdString replacement = FormatDate(form, year, month, day) + separator() +
                                 parts.GetRemainder(0);
  return SetTokens(number, replacement, number < count() ? number + 1 : 0);
}

// A pattern without "<" or "[" in front is compared as text. Otherwise it loses its brackets:
// "<$ab>" becomes "ab" and takes a token that is not empty, "<ab>" becomes "ab" and takes a
// number, given back as a double.
bool CTokenizer::Match(std::string_view token, CStdString& pattern, VARIANT* value) {
  if (value != nullptr) {
    // `value` must be initialised, since clearing frees what it holds. It gets the token's text
    // first and keeps it when the match fails.
    VariantClear(value);
    value->vt = VT_BSTR;
    value->bstrVal = com::allocBstr(token);
  }
  if (pattern.empty() || (pattern[0] != '<' && pattern[0] != '[')) return pattern == token;
  pattern = pattern.Mid(1, pattern.GetLength() - 2);
  if (!pattern.empty() && pattern[0] == '$') {
    pattern.erase(0, 1);
    return !token.empty();
  }
  double number = 0.0;
  if (!IsNumber(token, &number)) return false;
  if (value != nullptr) {
    VariantClear(value);
    value->vt = VT_R8;
    value->dblVal = number;
  }
  return true;
}

bool CTokenizer::MatchNext(CStdString& pattern, VARIANT* value) {
  CStdString token;
  // Past the last token the pattern is matched against an empty text, and `value` is left alone.
  if (!Next(token)) return Match({}, pattern, nullptr);
  return Match(token, pattern, value);
}
