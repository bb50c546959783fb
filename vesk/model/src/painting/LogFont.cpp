/*
 * Reads and writes a font description in two layouts that differ only in how the face name is
 * stored: in a fixed-size field or as a string. One function serves both directions, and the
 * archive's mode picks which.
 */
#include "vesk/model/painting/LogFont.h"

#include "vesk/model/file_format/Archive.h"
#include "vesk/model/file_format/TextEncoding.h"

namespace vesk {
namespace {

// One less than the field's 32.
constexpr std::size_t maxFaceNameCharacters = 31;
constexpr std::size_t faceNameField = 32;

// The order of the fields is the stored layout, shared by both forms; changing it breaks existing
// data.
void SerializeMetrics(Archive& ar, LogFont& font) {
  ExchangeAll(ar, font.height, font.width, font.escapement, font.orientation, font.weight);
  ExchangeAll(ar, font.italic, font.underline, font.strikeOut, font.charSet, font.outPrecision,
              font.clipPrecision, font.quality, font.pitchAndFamily);
}

}  // namespace

void SerializeFixedLogFont(Archive& ar, LogFont& font) {
  SerializeMetrics(ar, font);
  if (ar.IsStoring())
    ar.WriteFixedText(CutToCharacters(font.faceName, maxFaceNameCharacters), faceNameField);
  else
    font.faceName = ar.ReadFixedText(faceNameField);
}

void SerializeLogFont(Archive& ar, LogFont& font) {
  SerializeMetrics(ar, font);
  if (ar.IsStoring()) {
    ar.WriteString(CutToCharacters(font.faceName, maxFaceNameCharacters));
    return;
  }
  // Cut on reading as well, so a longer stored name keeps to the same limit.
  font.faceName = std::string(CutToCharacters(ar.ReadString(), maxFaceNameCharacters));
}

}  // namespace vesk
