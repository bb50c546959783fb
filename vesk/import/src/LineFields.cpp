#include "vesk/import/LineFields.h"

#include <charconv>
#include <cmath>
#include <numbers>

#include "shared/util_text.h"
#include "vesk/import/ImportErrors.h"
#include "vesk/model/ApplicationResources.h"
#include "vesk/model/Location.h"
#include "vesk/model/TextEncoding.h"
#include "vesk_resources_strings.h"

namespace vesk {
namespace {

constexpr std::size_t excerptCharacters = 20;
constexpr double gonPerRadian = 200.0 / std::numbers::pi;

}  // namespace

std::string FormatLineError(int messageId, std::string_view line, int nameId) {
  const std::string excerpt = std::string(CutToCharacters(line, excerptCharacters)) + "...";
  const std::string name = nameId < 0 ? std::string() : ModelString(nameId);
  return FormatModelString(messageId, {excerpt, name});
}

bool ReadFieldNumber(std::string_view word, double& value) {
  return ReadNumber(word, value) && std::isfinite(value);
}

LineFields::LineFields(std::string line) : line_(std::move(line)), words_(SplitWords(line_)) {}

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
  if (JoinsNameWords(words_, next_, fieldCount)) {
    next_ += 2;
    return JoinedName(words_, next_ - 2);
  }
  return std::string(ExpectNameToken());
}

double LineFields::ExpectDouble(int nameId) {
  const std::optional<std::string_view> word = NextWord();
  double value = 0.0;
  if (!word || !ReadFieldNumber(*word, value))
    throw ImportTextError(FormatLineError(vesk_resources::IDS_EXPECTED_VALUE, line_, nameId));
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

void LineFields::ReadCoordinates(Location& location) {
  const double x = ExpectDouble(vesk_resources::IDS_NAME_X);
  const double y = ExpectDouble(vesk_resources::IDS_NAME_Y);
  const double z = ExpectDouble(vesk_resources::IDS_NAME_Z);
  location.x = x;
  location.y = y;
  location.z = z;
}

void LineFields::ReadRotations(Location& location) {
  const double x = ExpectDouble(vesk_resources::IDS_NAME_X_ROT);
  const double y = ExpectDouble(vesk_resources::IDS_NAME_Y_ROT);
  const double z = ExpectDouble(vesk_resources::IDS_NAME_Z_ROT);
  location.x = x * gonPerRadian;
  location.y = y * gonPerRadian;
  location.z = z * gonPerRadian;
}

}  // namespace vesk
