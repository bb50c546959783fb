/*
 * Translates between DXF text and the small indexes the drawing code works with. Two constant
 * tables hold group codes with their descriptions and the entity type names; lookups go by
 * position in one direction and by search in the other. Nothing here changes at run time.
 */
#include "vesk/model/drawing/DxfVocabulary.h"

#include <algorithm>
#include <array>
#include <charconv>

namespace vesk {
namespace {

struct GroupEntry {
  std::string_view code;
  std::string_view description;
};

// The position in this table is the group index, so the entries must stay in the order of the
// dxfGroup constants.
constexpr std::array<GroupEntry, dxfGroupCount> groups{{
    {"0", "Entity type"},
    {"10", "X"},
    {"20", "Y"},
    {"30", "Z"},
    {"8", "Layer name"},
    {"102", "application defined group"},
    {"92", "number of bytes in the image"},
    {"310", "Preview image data"},
    {"40", "Radius"},
    {"50", "Start angle"},
    {"51", "End angle"},
    {"1", "Text1"},
    {"2", "Text2"},
    {"3", "Text3"},
    {"4", "Text4"},
    {"70", "Block-type flags"},
    {"41", "X scale factor"},
    {"42", "Y scale factor"},
    {"43", "Z scale factor"},
}};

// The position is the entity code. Entry 0 also serves as the name for codes out of range.
constexpr std::array<std::string_view, 10> entityTypes{
    "unknown", "3DFACE", "VERTEX", "LINE", "POLYLINE", "ARC", "CIRCLE", "BLOCK", "ENDBLK", "INSERT"};

bool IsCoordinateGroup(int group) { return group >= dxfGroupX && group <= dxfGroupZ; }

// The coordinate groups take every code of their tens: 10 to 19 are X.
bool MatchesByTens(std::string_view word, int group) {
  int number = 0;
  const auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), number);
  // The whole word must be a number, so "12a" fails. Dividing by ten works because X, Y and Z have
  // the indexes 1, 2 and 3: "25" gives 2, which is Y.
  return error == std::errc() && end == word.data() + word.size() && number / 10 == group;
}

bool MatchesByText(std::string_view word, int group) {
  const std::string_view code = groups[static_cast<std::size_t>(group)].code;
  const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
  // Lengths must agree too, so "4" does not match "40". Case is folded for plain ASCII letters
  // only.
  return std::equal(word.begin(), word.end(), code.begin(), code.end(),
                    [&lower](char a, char b) { return lower(a) == lower(b); });
}

}  // namespace

// The result points into the caller's line and lives no longer than it. A line of blanks gives an
// empty view.
std::string_view DxfFirstWord(std::string_view line) {
  constexpr std::string_view blanks = " \t\n\r";
  const std::size_t start = line.find_first_not_of(blanks);
  if (start == std::string_view::npos) return {};
  line.remove_prefix(start);
  return line.substr(0, line.find_first_of(blanks));
}

std::string_view DxfGroupCode(int group) {
  return group >= 0 && group < dxfGroupCount ? groups[static_cast<std::size_t>(group)].code : "";
}

std::string_view DxfGroupDescription(int group) {
  return group >= 0 && group < dxfGroupCount ? groups[static_cast<std::size_t>(group)].description : "";
}

// Without a list all groups are tried, coordinates by their tens. With one, only the listed groups
// are tried, in list order and by exact code: "11" is X in the first case and nothing when only X
// is listed.
std::optional<int> DxfGroupCodeIndex(std::string_view line, std::span<const int> only) {
  const std::string_view word = DxfFirstWord(line);
  if (word.empty()) return std::nullopt;
  if (only.empty()) {
    for (int group = 0; group < dxfGroupCount; ++group)
      if (IsCoordinateGroup(group) ? MatchesByTens(word, group) : MatchesByText(word, group)) return group;
    return std::nullopt;
  }
  for (const int group : only)
    if (group >= 0 && group < dxfGroupCount && MatchesByText(word, group)) return group;
  return std::nullopt;
}

int DxfEntityTypeCount() { return static_cast<int>(entityTypes.size()); }

std::string_view DxfEntityTypeName(int code) {
  return code >= 0 && code < DxfEntityTypeCount() ? entityTypes[static_cast<std::size_t>(code)] : entityTypes[0];
}

// A code out of range is false even for "unknown", unlike DxfEntityTypeName, which falls back to
// that name.
bool DxfEntityTypeIs(std::string_view name, int code) {
  return code >= 0 && code < DxfEntityTypeCount() && name == entityTypes[static_cast<std::size_t>(code)];
}

int DxfEntityTypeFromName(std::string_view name) {
  // Starts after entry 0, since "unknown" ends as dxfUnknown anyway, like any unlisted name. The
  // match is case-sensitive: "line" is not LINE.
  const auto found = std::find(entityTypes.begin() + 1, entityTypes.end(), name);
  return found == entityTypes.end() ? dxfUnknown : static_cast<int>(found - entityTypes.begin());
}

}  // namespace vesk
