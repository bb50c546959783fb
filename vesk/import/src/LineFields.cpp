#include "vesk/import/LineFields.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "shared/util_text.h"
#include "vesk/import/EngineNumbers.h"
#include "vesk/import/ImportErrors.h"
#include "vesk/model/file_format/TextEncoding.h"
#include "vesk/model/host/ApplicationResources.h"
#include "vesk/model/items/Location.h"
#include "vesk_resources_strings.h"

namespace vesk {
namespace {

constexpr std::size_t excerptCharacters = 20;

// Why a word that holds a value is no number of a field: too large, not
// finite, or a number only the C library reads ("0x1p3"); 0 for a number of
// a field and for a word that holds no value at all.
int WhyNoFieldNumber(std::string_view word) {
  double ignored = 0.0;
  switch (ReadNumberWord(word, ignored)) {
    case NumberWord::Number: return 0;
    case NumberWord::OutOfRange: return vesk_resources::IDS_VALUE_OUT_OF_RANGE;
    case NumberWord::NotFinite: return vesk_resources::IDS_VALUE_NOT_FINITE;
    default: break;
  }
  // The C library also reads hexadecimal numbers, which the engine's files
  // never write. Its infinities and not-a-numbers are NotFinite already: what
  // else it reads as infinite was too large.
  const std::string_view digits = word.starts_with('+') || word.starts_with('-') ? word.substr(1) : word;
  const bool hexadecimal = digits.starts_with("0x") || digits.starts_with("0X");
  const std::optional<double> read = hexadecimal ? CLibraryNumber(word) : std::nullopt;
  if (!read) return 0;
  return std::isfinite(*read) ? vesk_resources::IDS_VALUE_NOT_DECIMAL : vesk_resources::IDS_VALUE_OUT_OF_RANGE;
}

// The message of a field that did not read as the named value: a value that
// is there says why it cannot be used, anything else is no value.
std::string ValueError(std::string_view line, std::optional<std::string_view> word, int nameId) {
  const int why = word ? WhyNoFieldNumber(*word) : 0;
  if (why == 0) return FormatLineError(vesk_resources::IDS_EXPECTED_VALUE, line, nameId);
  // A reading named only "value" would read "The value value".
  const bool named = nameId >= 0 && nameId != vesk_resources::IDS_NAME_VALUE;
  const std::string name = named ? ModelString(nameId) + " " : std::string();
  return FormatModelString(why, {LineExcerpt(line), name, *word});
}

}  // namespace

std::string LineExcerpt(std::string_view line) {
  return std::string(CutToCharacters(line, excerptCharacters)) + "...";
}

std::string FormatLineError(int messageId, std::string_view line, int nameId) {
  const std::string excerpt = LineExcerpt(line);
  const std::string name = nameId < 0 ? std::string() : ModelString(nameId);
  return FormatModelString(messageId, {excerpt, name});
}

bool ReadFieldNumber(std::string_view word, double& value) { return ReadNumber(word, value); }

LineFields::LineFields(std::string line) : line_(std::move(line)), words_(line_) {}

std::optional<std::string_view> LineFields::NextWord() {
  if (next_ >= words_.size()) return std::nullopt;
  return words_[next_++].text;
}

void LineFields::ExpectWord(std::string_view keyword) {
  const std::optional<std::string_view> word = NextWord();
  if (!word || *word != keyword)
    throw ImportTextError(FormatModelString(vesk_resources::IDS_EXPECTED_TEXT, {keyword}));
}

std::string_view LineFields::ExpectNameToken() {
  const std::optional<std::string_view> word = NextWord();
  if (!word) throw ImportTextError(FormatLineError(vesk_resources::IDS_EXPECTED_NAME, line_, -1));
  return *word;
}

std::string LineFields::ReadName(std::size_t fieldCount) {
  if (JoinsNameWords(words_.View(), next_, fieldCount)) {
    next_ += 2;
    return JoinedName(words_.View(), next_ - 2);
  }
  return std::string(ExpectNameToken());
}

double LineFields::ExpectDouble(int nameId) {
  const std::optional<std::string_view> word = NextWord();
  double value = 0.0;
  if (!word || !ReadFieldNumber(*word, value)) throw ImportTextError(ValueError(line_, word, nameId));
  return value;
}

double LineFields::ExpectStdDev(int nameId) {
  const std::size_t word = next_;
  const double value = ExpectDouble(nameId);
  // Below 1e-7 the engine weighs a reading as 1e-8: a negative one would
  // pass as the most precise of all.
  if (value < 0.0)
    throw ImportTextError(FormatModelString(vesk_resources::IDS_NEGATIVE_STD_DEV_LINE,
                                            {LineExcerpt(line_), words_[word].text}));
  return value;
}

int LineFields::ExpectInt() {
  const std::optional<std::string_view> word = NextWord();
  int value = 0;
  const bool read = word && IsAllDigits(*word) &&
                    std::from_chars(word->data(), word->data() + word->size(), value).ec ==
                        std::errc();
  if (!read) throw ImportTextError(FormatLineError(vesk_resources::IDS_EXPECTED_VALUE, line_, -1));
  return value;
}

template <class Read>
void LineFields::ReadTriple(Location& location, const int (&nameIds)[3], bool stated, Read read) {
  double values[3];
  int states[3];
  for (int axis = 0; axis < 3; ++axis) {
    const std::optional<std::string_view> word = NextWord();
    std::string_view number = word.value_or("");
    states[axis] = location.state[axis];
    // A word that holds a value whole ("inf") carries no state letter.
    if (stated) states[axis] = WhyNoFieldNumber(number) == 0 ? TakeStateLetter(number) : Location::stateUnknown;
    if (!word || !read(number, values[axis]))
      throw ImportTextError(ValueError(line_, word ? std::optional(number) : std::nullopt, nameIds[axis]));
  }
  location.x = values[0];
  location.y = values[1];
  location.z = values[2];
  std::copy(std::begin(states), std::end(states), location.state);
}

void LineFields::ReadCoordinates(Location& location, bool stated) {
  ReadTriple(location, {vesk_resources::IDS_NAME_X, vesk_resources::IDS_NAME_Y,
                        vesk_resources::IDS_NAME_Z},
             stated, ReadFieldNumber);
}

void LineFields::ReadRotations(Location& location, bool stated) {
  ReadTriple(location, {vesk_resources::IDS_NAME_X_ROT, vesk_resources::IDS_NAME_Y_ROT,
                        vesk_resources::IDS_NAME_Z_ROT},
             stated, ReadGonOfRadians);
}

}  // namespace vesk
