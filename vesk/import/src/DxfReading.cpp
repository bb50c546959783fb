// How the DXF importer reads its file: sections of group pairs, entities
// with their fields, and the blocks INSERTs place.

#include <algorithm>

#include "AsciiText.h"
#include "DxfRecord.h"
#include "shared/ScopeExit.h"
#include "shared/util_text.h"
#include "vesk/import/DxfImporter.h"
#include "vesk/model/drawing/DxfVocabulary.h"
#include "vesk/model/host/ApplicationResources.h"
#include "vesk_resources_strings.h"

namespace vesk {
namespace {

constexpr int sectionOther = 0;
constexpr int sectionEntities = 3;
constexpr int sectionBlocks = 4;

// Only the word is lowered, so the keyword must be given in lower case.
bool IsKeyword(std::string_view word, std::string_view keyword) { return AsciiLowerCase(word) == keyword; }

// Reads three fields whose codes lie a step apart: 10 with step 10 reads "10", "20" and "30", 41
// with step 1 reads "41", "42" and "43". Each missing one takes the fallback by itself.
DxfPlacement::Point Triple(const DxfRecord& record, int firstCode, int step, double fallback) {
  return {record.Number(std::to_string(firstCode), fallback), record.Number(std::to_string(firstCode + step), fallback),
          record.Number(std::to_string(firstCode + 2 * step), fallback)};
}

}  // namespace

std::string DxfImporter::NextWord() {
  // Throws when the lines are used up, which is how the loops here end on a file without its
  // closing keywords. currentLine keeps the whole line for callers that need more than its first
  // word.
  ReadFileLine();
  return std::string(DxfFirstWord(currentLine));
}

ItemData DxfImporter::LineItemData() {
  Reset();
  // LoadFile has already taken the first line to get here, so reading starts over. This one call
  // then reads the whole file.
  SeekFile(0);
  for (;;) {
    // The end is looked for in both lines of a pair, so it is found even when codes and values
    // have slipped by one line.
    if (IsKeyword(NextWord(), "eof")) break;
    const std::string value = NextWord();
    if (IsKeyword(value, "eof")) break;
    int step = IsKeyword(value, "section") ? ReadSection() : goOn;
    if (step == goOn && !stopFlag_) step = UpdateFileProgress();
    if (step == abortPass) return 0;
    if (step == stopKeeping) stopFlag_ = true;
    if (stopFlag_) {
      // Direct mode made elements; the load passes them on as imported.
      if (directMode) imported = true;
      break;
    }
  }
  // What follows the end of the drawing is no line of the list.
  while (ReadRawLine()) {
  }
  // An empty line makes the AddLine call in LoadFile add nothing, and with the file closed its
  // loop ends.
  currentLine.clear();
  return 1;
}

int DxfImporter::ReadSection() {
  // The line after the section keyword is the group code of the name; it is read only to get past
  // it.
  NextWord();
  const std::string name = NextWord();
  SetProgressText(name, 1);
  const int section = IsKeyword(name, "entities") ? sectionEntities
                      : IsKeyword(name, "blocks") ? sectionBlocks
                                                  : sectionOther;
  return section == sectionOther ? SkipSection() : ReadEntities(section);
}

int DxfImporter::SkipSection() {
  while (!IsKeyword(NextWord(), "endsec")) {
    const int step = UpdateFileProgress();
    if (step != goOn) return step;
  }
  return goOn;
}

// Reads one entity ahead: ReadEntity stops at the "0" that opens the next entity and returns it as
// the code for the next round. Pairs with another code in that place are passed over. INSERTs are
// resolved as they are read, against the blocks read so far, so the blocks section has to come
// before the entities that use it.
int DxfImporter::ReadEntities(int section) {
  if (directMode) counter_.Begin(*this);
  std::string code = NextWord();
  int step = goOn;
  while (!IsKeyword(code, "endsec")) {
    const std::string value = NextWord();
    if (IsKeyword(value, "endsec")) break;
    if (code != "0") {
      code = NextWord();
      continue;
    }
    SetProgressText(value, 2);
    DxfRecord& record = records_.emplace_back(value);
    code = ReadEntity(record);
    step = TakeEntity(record, section);
    // An abort drops the section's count with what the load read.
    if (step == abortPass) return step;
    if (step == stopKeeping) break;
  }
  if (directMode) counter_.Report(*this);
  return step;
}

std::string DxfImporter::ReadEntity(DxfRecord& record) {
  // Fields belong to the sub-record named after the type until a 102 group opens. "{NAME" switches
  // to sub-record NAME and "}" switches back, so a code inside a group does not overwrite the
  // entity's own field. A line with both braces, or neither, changes nothing.
  std::string subRecord = record.Type();
  for (;;) {
    const std::string code = NextWord();
    if (code == "0") return code;
    // The code must be taken now, as the next read replaces currentLine. The value is then read as
    // a whole line, so its blanks survive.
    const std::string key = Trim(currentLine);
    ReadFileLine();
    if (code == "102") {
      const std::size_t open = currentLine.find('{');
      const bool close = currentLine.find('}') != std::string::npos;
      if (open != std::string::npos && !close)
        subRecord = currentLine.substr(open + 1);
      else if (close && open == std::string::npos)
        subRecord = record.Type();
      continue;
    }
    // Codes outside the vocabulary are dropped here, value and all.
    const std::optional<int> group = DxfGroupCodeIndex(code);
    if (!group || *group == dxfGroupEntityType) continue;
    record.SetField(key, currentLine, IsTopLevelGroup(*group) ? std::string() : subRecord);
  }
}

int DxfImporter::TakeEntity(DxfRecord& record, int section) {
  if (section == sectionBlocks) {
    // BLOCK, its entities and ENDBLK are kept in file order, since InsertBlock finds a block's
    // extent by walking from one to the other. Nothing is drawn until an INSERT asks for it.
    blocks_.push_back(&record);
    return UpdateFileProgress();
  }
  if (record.Type() != "INSERT") return OfferEntity(record);
  std::vector<std::string> chain;
  const int step = InsertBlock(record, chain, DxfPlacement());
  return step == goOn ? UpdateFileProgress() : step;
}

int DxfImporter::InsertBlock(const DxfRecord& insert, std::vector<std::string>& chain, const DxfPlacement& outer) {
  if (placementsExhausted_) return goOn;
  const std::string* field = insert.Field("2", "");
  const std::string name = field ? *field : MISSING_VALUE_TEXT;
  // chain holds the blocks being placed around this one, so a block may be inserted many times
  // side by side but not within itself, directly or through others.
  if (std::find(chain.begin(), chain.end(), name) != chain.end()) {
    AddMessage(FormatModelString(vesk_resources::IDS_DXF_BLOCK_INSERTS_ITSELF, {name}), -1);
    return goOn;
  }
  if (chain.size() >= maxBlockDepth) {
    AddMessage(FormatModelString(vesk_resources::IDS_DXF_BLOCKS_TOO_DEEP, {name, std::to_string(maxBlockDepth)}), -1);
    return goOn;
  }
  const DxfPlacement::Point insertion = Triple(insert, 10, 10, 0.0);
  const DxfPlacement::Point scales = Triple(insert, 41, 1, 1.0);
  const double rotation = insert.Number("50", 0.0);
  chain.push_back(name);
  // Takes the name off on every way out, including an abort from deeper down.
  const ScopeExit left([&chain] { chain.pop_back(); });
  for (std::size_t i = 0; i < blocks_.size(); ++i) {
    const std::string* blockName = blocks_[i]->Field("2", "");
    if (blocks_[i]->Type() != "BLOCK" || !blockName || *blockName != name) continue;
    // The block's own point 10/20/30 is its base point. Combining with the outer placement gives
    // nested entities the effect of all INSERTs around them.
    const DxfPlacement placement =
        outer.Then(DxfPlacement::OfInsert(insertion, scales, rotation, Triple(*blocks_[i], 10, 10, 0.0)));
    // Moves the outer index along, so the search goes on after this block's ENDBLK.
    for (++i; i < blocks_.size() && blocks_[i]->Type() != "ENDBLK"; ++i) {
      const DxfRecord& entity = *blocks_[i];
      const int step = entity.Type() == "INSERT" ? InsertBlock(entity, chain, placement)
                                                 : PlaceEntity(entity, name, placement);
      if (step != goOn) return step;
    }
  }
  return goOn;
}

int DxfImporter::PlaceEntity(const DxfRecord& entity, const std::string& block, const DxfPlacement& placement) {
  if (placementsExhausted_) return goOn;
  // The depth limit alone does not bound the work: blocks that each insert the next one twice
  // reach 1024 placements after ten levels. The flag set here gives one message instead of one for
  // each further entity.
  if (placements_ >= maxPlacements) {
    AddMessage(FormatModelString(vesk_resources::IDS_DXF_TOO_MANY_PLACEMENTS, {std::to_string(maxPlacements), block}),
               -1);
    placementsExhausted_ = true;
    return goOn;
  }
  ++placements_;
  // A copy, so the block's definition stays unplaced and the next INSERT can use it again.
  DxfRecord& placed = records_.emplace_back(entity);
  placed.placed = true;
  placed.placement = placement;
  placed.blockName = block;
  return OfferEntity(placed);
}

int DxfImporter::OfferEntity(DxfRecord& record) {
  // Queued first, because AddEntityLine takes the size of the list as the entity's number.
  entities_.push_back(&record);
  return directMode ? AddDrawingElement(record) : AddEntityLine(record);
}

int DxfImporter::AddEntityLine(DxfRecord& record) {
  // The separator keeps this text from being blank, so AddLine appends a line and sets
  // currentLineIndex, which the record then remembers.
  const int step = AddLine(record.GroupValue(dxfGroupEntityType) + "  -  " + record.GroupValue(dxfGroupLayer),
                           static_cast<ItemData>(entities_.size()));
  record.lineIndex = currentLineIndex;
  return step;
}

}  // namespace vesk
