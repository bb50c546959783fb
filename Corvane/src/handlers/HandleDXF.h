#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "HandleFile.h"
#include "brevic/IBrevic.h"
#include "com/ptr.h"
#include "shared/DxfPlacement.h"

namespace corvane {

// DXF drawings, read into one record per file holding one collection per
// layer of entity records (one field per known group code). Entities of a
// block are filed once per INSERT that places them, each a copy moved where
// that INSERT puts it and tagged with the block's name; a block that inserts
// itself fails the file. Nothing is written of its own: export runs the base
// Write.
class HandleDXF : public HandleFile {
public:
  explicit HandleDXF(std::string_view fileName) : HandleFile(fileName, "DXF") {}

  // Reads the whole file into the item and block lists.
  bool Prepare() override;
  // One Scan; false, so that one file gives one record.
  bool Import() override;
  // Files the item list by layer.
  bool Read() override;

  // The record's field `code` when it holds text, else "#N/A".
  static CStdString FieldText(IBrevic* record, std::string_view code);

private:
  void NextToken();
  com::ComPtr<IBrevic> ReadPair(const std::string* code, std::string_view terminator);
  bool ReadSection();
  void ReadEntity(IBrevic* record);
  // 1 done, 0 cancelled, -1 stop keeping what was read.
  // Files a copy of every entity of the inserted block where `outer` (the
  // placement of the block the INSERT stands in) and the INSERT put it.
  int ExpandInsert(IBrevic* insert, std::vector<CStdString>& chain, const DxfPlacement& outer);
  // The entity's layer: its text field "8" (removed), else "Default".
  static CStdString TakeLayer(IBrevic* entity);
  void AddToLayer(IBrevic* entity, CStdString layer);

  std::string startToken_;
  bool tokenPending_ = false;
  std::vector<com::ComPtr<IBrevic>> items_;
  std::vector<com::ComPtr<IBrevic>> blocks_;
  int sectionKind_ = 0;
  std::string sectionName_;
};

}  // namespace corvane
