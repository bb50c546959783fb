#pragma once

#include <optional>
#include <span>
#include <string_view>

namespace vesk {

// The group codes the program understands in a DXF file, by their index in
// the group-code table (the order callers rely on).
enum DxfGroup : int {
  dxfGroupEntityType = 0,  // "0"
  dxfGroupX = 1,           // "10" (10 to 19 by tens)
  dxfGroupY = 2,           // "20" (20 to 29)
  dxfGroupZ = 3,           // "30" (30 to 39)
  dxfGroupLayer = 4,       // "8"
  dxfGroupApplication = 5, // "102"
  dxfGroupImageBytes = 6,  // "92"
  dxfGroupPreview = 7,     // "310"
  dxfGroupRadius = 8,      // "40"
  dxfGroupStartAngle = 9,  // "50"
  dxfGroupEndAngle = 10,   // "51"
  dxfGroupText1 = 11,      // "1" to "4"
  dxfGroupText4 = 14,
  dxfGroupBlockFlags = 15, // "70"
  dxfGroupScaleX = 16,     // "41" to "43"
  dxfGroupScaleZ = 18,
};
inline constexpr int dxfGroupCount = 19;

// The entity types, by their code in the entity-type table.
enum DxfEntityType : int {
  dxfUnknown = 0,
  dxf3DFace = 1,
  dxfVertex = 2,
  dxfLine = 3,
  dxfPolyline = 4,
  dxfArc = 5,
  dxfCircle = 6,
  dxfBlock = 7,
  dxfEndBlock = 8,
  dxfInsert = 9,
};

// The first word of a line of a DXF file; words end at blanks, tabs, line
// feeds and carriage returns. Empty for a blank line.
std::string_view DxfFirstWord(std::string_view line);

// The code text and the description of a group; empty texts outside the table.
std::string_view DxfGroupCode(int group);
std::string_view DxfGroupDescription(int group);

// The group whose code the first word of `line` is (words end at blanks,
// tabs, line feeds and carriage returns). Without `groups` every group is
// tried in table order: X, Y and Z match 10 to 39 by their tens, every other
// group its code text ignoring case. With `groups` only those are tried, each
// by its code text. Nothing when no group matches.
std::optional<int> DxfGroupCodeIndex(std::string_view line, std::span<const int> groups = {});

int DxfEntityTypeCount();
// "unknown" for a code outside the table.
std::string_view DxfEntityTypeName(int code);
// Whether `name` is the table's name of `code`, letter case counting.
bool DxfEntityTypeIs(std::string_view name, int code);
// The first code from 1 whose name is `name` (case counting); 0 for none.
int DxfEntityTypeFromName(std::string_view name);

}  // namespace vesk
