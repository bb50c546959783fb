/*
 * Turns the entities of a DXF file into drawing elements, either as the file is read in direct
 * mode or through a list of lines and a later import pass. Reading fills records_ and queues the
 * entities to import in entities_; the pass walks that queue and gives each record to
 * AddDrawingElement. entities_ and blocks_ point into records_, so records_ must keep its elements
 * in place while it grows. A line's item data is its entity's place in entities_ counted from one,
 * which ties the list and the details grid to the records.
 */
#include "vesk/import/DxfImporter.h"

#include <algorithm>
#include <charconv>

#include "DxfRecord.h"
#include "data_util/DataFormats.h"
#include "shared/util_text.h"
#include "vesk/model/document/CVeskDoc.h"
#include "vesk/model/drawing/Drawing.h"
#include "vesk/model/drawing/DxfElement.h"
#include "vesk/model/drawing/DxfVocabulary.h"
#include "vesk/model/host/ApplicationResources.h"
#include "vesk/model/items/VeskException.h"
#include "vesk_resources_strings.h"

namespace vesk {
namespace {

// The number at the start of a text, as "%lf" reads it; none for a text
// that starts with none.
std::optional<double> LeadingNumber(std::string_view text) {
  // The conversion skips no leading blanks, hence the trim, and stops at the first character that
  // fits no number: "12.5abc" gives 12.5. A value out of range gives none.
  const CStdString trimmed = Trim(text);
  double value = 0.0;
  const auto [end, error] = std::from_chars(trimmed.data(), trimmed.data() + trimmed.size(), value);
  if (error != std::errc()) return std::nullopt;
  return value;
}

}  // namespace

std::string DxfImportFilter() { return FormatFilterByIndex(formatDxfFile) + "|"; }

DxfImporter::DxfImporter(std::string_view path) : ImportDialogBase(path, false, DxfImportFilter()) {}

DxfImporter::~DxfImporter() = default;

void DxfImporter::Reset() {
  stopFlag_ = false;
  // The pointers go before the records they point to.
  entities_.clear();
  blocks_.clear();
  records_.clear();
  pendingLines.Clear();
  numbering_.clear();
  placements_ = 0;
  placementsExhausted_ = false;
}

void DxfImporter::ResetImport() {
  ImportDialogBase::ResetImport();
  // Noted before any element arrives, because FitBoundaryToImport needs to know what the model
  // held before the import.
  NoteWhetherModelIsEmpty();
}

void DxfImporter::AfterPass() {
  ImportDialogBase::AfterPass();
  FitBoundaryToImport(2);
}

void DxfImporter::OnDone() { FinishImport(); }

int DxfImporter::PrintImport(const std::string& path) {
  const CVeskDoc* document = TargetDocument();
  return document && document->GetDrawing().WriteElementTexts(path) ? 1 : 0;
}

int DxfImporter::AddDrawingElement(DxfRecord& record) {
  CVeskDoc* document = TargetDocument();
  if (!document) return goOn;
  Drawing& drawing = document->GetDrawing();
  // A refused element costs only itself: the refusal becomes a message and the next entity still
  // gets its turn.
  try {
    auto element = std::make_unique<DxfElement>(record);
    if (record.placed) element->Place(record.placement);
    const std::string typeName = element->GetTypeName();
    // The free numbers are worked out once per type name and kept for the later elements of that
    // type.
    if (!numbering_.contains(typeName)) numbering_.emplace(typeName, FreeNumberRanges(typeName, drawing.GetElements()));
    if (const VeskItem* added = drawing.AddElement(std::move(element), false, &numbering_))
      counter_.Count(static_cast<const DxfElement&>(*added), *this);
  } catch (const VeskException& refused) {
    AddMessage(refused.what(), directMode ? -1 : record.lineIndex);
  }
  return UpdateFileProgress();
}

int DxfImporter::ParseLines() {
  if (entities_.empty()) return 0;
  counter_.Begin(*this);
  currentLineIndex = -1;
  ImportDialogView& lines = *GetView();
  const bool onlySelected = selectionMode > 0;
  // Nothing selected imports every line: the progress counts what is taken.
  const std::size_t toImport = onlySelected ? lines.SelectedLines().size() : entities_.size();
  std::size_t taken = 0;
  for (DxfRecord* record : entities_) {
    const int index = record->lineIndex;
    // A stop while reading emptied the list: its entities have no line left.
    if (index < 0 || index >= lines.LineCount()) continue;
    currentLineIndex = index;
    MarkLine(index, 1);
    // A dry run marks the lines but adds and counts nothing.
    if (!dryRun) {
      if (onlySelected && !lines.IsLineSelected(index)) continue;
      ++taken;
      // The entity is counted before the report, so the last one shows 100; the 25th of 200 gives
      // 12.5. A stop returns at once and leaves out the summary, while elements already added
      // stay.
      if (ReportProgress(static_cast<double>(taken) * 100.0 / static_cast<double>(std::max<std::size_t>(toImport, 1))) == 0)
        return passCount;
      AddDrawingElement(*record);
    }
    MarkLine(index, 0);
  }
  if (!dryRun) counter_.Report(*this);
  return passCount;
}

const DxfRecord* DxfImporter::RecordOfLine(ItemData data) const {
  // Zero stands for no record; 1 is entities_[0].
  return data > 0 && data <= entities_.size() ? entities_[data - 1] : nullptr;
}

void DxfImporter::ShowLineDetails(LineDetailsGrid& grid, std::string_view text, ItemData data) {
  const std::vector<std::string> headings{std::string(DxfGroupDescription(dxfGroupX)),
                                          std::string(DxfGroupDescription(dxfGroupY)),
                                          std::string(DxfGroupDescription(dxfGroupZ))};
  grid.Fill(text.substr(0, text.find(' ')), &headings, vesk_resources::IDS_DXF_ELEMENT);
  const DxfRecord* record = RecordOfLine(data);
  if (!record) return;
  // Point 0 goes to row 1 and needs two rows, which leaves row 0 to the headings. The first point
  // without any coordinate ends the loop, and a text that starts with no number sets no cell.
  for (int point = 0; point < DxfElement::maxSourcePoints && record->HasPoint(point); ++point) {
    grid.SetRowCount(point + 2);
    for (int axis = 1; axis <= 3; ++axis)
      if (const std::optional<double> value = LeadingNumber(record->CoordinateValue(axis, point)))
        grid.SetCellDouble(point + 1, axis, *value, "%-15.3lf");
  }
}

void DxfImporter::ElementCounter::Begin(DxfImporter& importer) {
  importer.ResetPassCount();
  counts_.fill(0);
}

void DxfImporter::ElementCounter::Count(const DxfElement& element, DxfImporter& importer) {
  ++counts_[static_cast<std::size_t>(element.GetEntityType())];
  ++importer.passCount;
}

void DxfImporter::ElementCounter::Report(DxfImporter& importer) const {
  importer.ReportCount(ModelString(vesk_resources::IDS_DXF_ELEMENT));
  for (int code = DxfEntityTypeCount() - 1; code >= 0; --code) {
    const int count = counts_[static_cast<std::size_t>(code)];
    if (count > 0)
      importer.AddMessage("    " + std::to_string(count) + " " + std::string(DxfEntityTypeName(code)), -1);
  }
}

}  // namespace vesk
