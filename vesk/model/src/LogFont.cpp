/*
 * Writes or reads a font through an archive: five integers, eight bytes, then the face name.
 */
#include "vesk/model/LogFont.h"

#include "vesk/model/Archive.h"
#include "vesk/model/TextEncoding.h"

namespace vesk {
namespace {

constexpr std::size_t maxFaceNameCharacters = 31;

}  // namespace

void SerializeLogFont(Archive& ar, LogFont& font) {
  // The two tables fix the field order for both directions, so storing and loading stay in step;
  // reordering them changes how existing archives are read.
  std::int32_t* const numbers[] = {&font.height, &font.width, &font.escapement, &font.orientation,
                                   &font.weight};
  std::uint8_t* const styles[] = {&font.italic,       &font.underline,     &font.strikeOut,
                                  &font.charSet,      &font.outPrecision,  &font.clipPrecision,
                                  &font.quality,      &font.pitchAndFamily};
  if (ar.IsStoring()) {
    for (const std::int32_t* n : numbers) ar.WriteInt(*n);
    for (const std::uint8_t* s : styles) ar.WriteByte(*s);
    ar.WriteString(CutToCharacters(font.faceName, maxFaceNameCharacters));
    return;
  }
  for (std::int32_t* n : numbers) *n = ar.ReadInt();
  for (std::uint8_t* s : styles) *s = ar.ReadByte();
  // Cut on loading too, as an archive may hold a longer name.
  font.faceName = std::string(CutToCharacters(ar.ReadString(), maxFaceNameCharacters));
}

}  // namespace vesk
