#pragma once

#include <array>
#include <cstddef>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

#include "vesk/import/ImportDialogBase.h"
#include "vesk/model/drawing/DxfNumbering.h"

class DxfPlacement;

namespace vesk {

class DxfElement;
class DxfRecord;

// The data format of DXF drawings, and the file filter of their import.
inline constexpr int formatDxfFile = 2;
std::string DxfImportFilter();

// The importer of DXF drawings into the document's drawing: every entity of
// the ENTITIES section, and every entity of a block an INSERT there places,
// becomes a drawing element. The file is read as group pairs (a code line,
// then a value line); the section and group keywords (SECTION, ENDSEC,
// ENTITIES, BLOCKS, EOF) count in any letter case, entity types as the
// entity-type table spells them.
//
// In the lines list each entity has a line "<type>  -  <layer>" whose
// details show its points; Import makes the elements of the chosen lines.
// In direct mode the elements are made while the file is read.
//
// Each placement of a block gets its own copies of the block's entities,
// moved, scaled and turned about the drawing's z axis where its INSERT puts
// them (codes 10-30, 41-43, 50, about the block's base point; nested blocks
// compose). A block that inserts itself, directly or through others, is not
// placed there again; blocks nested deeper than 256 levels are not placed,
// nor more than 1,000,000 block entities in all: each says so in a message.
//
// New elements take the free numbers of their type ("LINE_3"), counted from
// the drawing as it was when the type first came up; the numbering lasts
// until the next load, so an Import after an Undo continues it.
class DxfImporter : public ImportDialogBase {
public:
  static constexpr std::size_t maxBlockDepth = 256;
  static constexpr std::size_t maxPlacements = 1000000;

  // An empty path asks for a file with DxfImportFilter.
  explicit DxfImporter(std::string_view path);
  ~DxfImporter() override;

protected:
  // Reads the whole file on its first line, in both modes.
  ItemData LineItemData() override;
  // The text dump of every element of the document's drawing.
  int PrintImport(const std::string& path) override;
  void ResetImport() override;
  // After a pass that imported: the boundary takes the drawing's extent.
  void AfterPass() override;
  // The Import pass (and Select All): the elements of the chosen lines, of
  // every line when none is chosen; the count of each type at the end.
  int ParseLines() override;
  void OnDone() override;
  // The entity's points: X, Y and Z of each, one row a point.
  void ShowLineDetails(LineDetailsGrid& grid, std::string_view text, ItemData data) override;

private:
  // The elements made by a pass, per entity-type code.
  class ElementCounter {
  public:
    void Begin(DxfImporter& importer);
    void Count(const DxfElement& element, DxfImporter& importer);
    // "%d DXF-Element(s) imported", then one line per type made, from
    // INSERT down.
    void Report(DxfImporter& importer) const;

  private:
    std::array<int, 10> counts_{};
  };

  void Reset();
  // The first word of the next line, which becomes currentLine.
  std::string NextWord();
  // Reads the section whose SECTION pair was just read. The result of the
  // last progress step: goOn, stopKeeping or abortPass.
  int ReadSection();
  int SkipSection();
  int ReadEntities(int section);
  // The fields of the entity up to the next code 0, whose code it returns.
  std::string ReadEntity(DxfRecord& record);
  // An entity of the ENTITIES section (inserts placed, the rest listed or
  // made) or of the BLOCKS section (kept).
  int TakeEntity(DxfRecord& record, int section);
  int InsertBlock(const DxfRecord& insert, std::vector<std::string>& chain, const DxfPlacement& outer);
  int PlaceEntity(const DxfRecord& entity, const std::string& block, const DxfPlacement& placement);
  // Lists the entity, or in direct mode makes its element.
  int OfferEntity(DxfRecord& record);
  int AddEntityLine(DxfRecord& record);
  int AddDrawingElement(DxfRecord& record);
  const DxfRecord* RecordOfLine(ItemData data) const;

  // Every entity read or placed; the lists below refer into it.
  std::deque<DxfRecord> records_;
  // The entities to import, in reading order.
  std::vector<DxfRecord*> entities_;
  // The entities of the BLOCKS section, BLOCK and ENDBLK included.
  std::vector<const DxfRecord*> blocks_;
  DxfNumberSets numbering_;
  ElementCounter counter_;
  std::size_t placements_ = 0;
  bool placementsExhausted_ = false;
  bool stopFlag_ = false;
};

}  // namespace vesk
