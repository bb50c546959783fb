// The passes of the text importer: the generic pass over the lines list and
// the direct-mode scan of the whole file with its queue.

#include <algorithm>

#include "shared/ScopeExit.h"
#include "shared/util_text.h"
#include "vesk/import/ImportErrors.h"
#include "vesk/import/TextFileImporter.h"
#include "vesk/model/host/ApplicationResources.h"
#include "vesk/model/items/Object.h"
#include "vesk/model/items/VeskException.h"
#include "vesk/model/network/NameConflicts.h"
#include "vesk_resources_strings.h"

namespace vesk {

void TextFileImporter::ResetSections() {
  pendingLines.Clear();
  // Just the counts go back to 0; a keyword set by SetCountKeyword outlasts the reset that starts
  // a pass.
  for (SectionState& section : sections_) section.countInFile = 0;
  sectionQueue_.clear();
  addedObjects_.Clear();
  addedByName_.Clear();
  addedObservations_.clear();
  itemsThisPass_ = 0;
}

void TextFileImporter::SetCountKeyword(int section, std::string keyword) {
  sections_.at(section).countKeyword = std::move(keyword);
}

std::string TextFileImporter::SectionTypeName(int section) const {
  return ModelString(Section(section).itemType);
}

// Returns how many records were found, not how many objects were added: a refused or unselected
// record counts too. With 3 stations and 5 points the result is 8. A stop that keeps what was read
// gives 3 if it comes among the stations, and an abort gives 0.
int TextFileImporter::ParseLines() {
  ResetSections();
  int found = 0;
  for (const int section : {sectionStations, sectionPoints}) {
    const std::vector<RecordLines> records = CountSection(section);
    if (records.empty()) continue;
    found += static_cast<int>(records.size());
    const int step = ReadRecords(section, records);
    if (step == abortPass) return 0;
    if (step == stopKeeping) break;
  }
  return found;
}

// Walks the list once. `start` is the first line of the record being matched, or -1 between
// records, and `inRun` is set by the first complete one. A match below 0 means the line does not
// fit, 0 that more rows must follow, 1 that the record is complete. A record still open at the end
// of the list is left out.
std::vector<TextFileImporter::RecordLines> TextFileImporter::CountSection(int section) {
  const RecordSection& record = Section(section);
  const ImportDialogView& lines = *GetView();
  std::vector<RecordLines> found;
  // Records that failed since the last complete one; they count only when
  // another complete one follows, since the run may have ended with them.
  std::vector<RecordLines> failed;
  bool inRun = false;
  int row = record.firstRow;
  int start = -1;
  for (int index = 0; index < lines.LineCount(); ++index) {
    const std::string line = lines.LineText(index);
    int match = MatchRecordLine(line, section, row);
    if (match < 0 && start >= 0) {
      // A record cut short: this line may start the next one.
      row = record.firstRow;
      match = MatchRecordLine(line, section, row);
      if (inRun) failed.push_back({start, match < 0 ? index : index - 1});
      start = -1;
      if (match < 0) continue;
    }
    if (match >= 0) {
      if (start < 0) start = index;
      if (match == 1) {
        found.insert(found.end(), failed.begin(), failed.end());
        failed.clear();
        found.push_back({start, index});
        start = -1;
        inRun = true;
      }
      continue;
    }
    // Unfitting lines ahead of the first complete record are skipped, as are section keyword lines
    // within the run. Other lines end the run unless they have the shape of a one-line record.
    if (!inRun || StartsWithSectionKeyword(line, section)) continue;
    if (record.linesPerRecord == 1 && HasRowShape(line, record.firstRow)) {
      failed.push_back({index, index});
      continue;
    }
    break;
  }
  sections_.at(section).countInFile = static_cast<int>(found.size());
  return found;
}

bool TextFileImporter::AnyLineSelected(const RecordLines& record) const {
  for (int line = record.first; line <= record.last; ++line)
    if (GetView()->IsLineSelected(line)) return true;
  return false;
}

int TextFileImporter::ReadRecords(int section, const std::vector<RecordLines>& records) {
  BeginImportCount();
  const int lineCount = std::max(GetView()->LineCount(), 1);
  int step = goOn;
  for (const RecordLines& record : records) {
    if (!dryRun) {
      // A record starting at index 50 of 200 lines reports 25. The answer 0 ends the pass, and
      // abortAllFlag decides whether what was read so far is kept.
      if (ReportProgress(record.first * 100.0 / lineCount) == 0) {
        step = abortAllFlag ? stopKeeping : abortPass;
        break;
      }
      MarkLine(record.first, 1);
      if (selectionMode > 0 && !AnyLineSelected(record)) continue;
    }
    // Set one line before the record, so that the next line read is its first; the error messages
    // below take their line from the same index.
    currentLineIndex = record.first - 1;
    try {
      if (ReadObjectRecord(section))
        for (int line = record.first; line <= record.last; ++line) MarkLine(line, dryRun ? 1 : 0);
    } catch (const ImportTextError& error) {
      if (!dryRun) AddMessage(error.what(), currentLineIndex);
    } catch (const VeskException& error) {
      if (!dryRun && RefuseRecord(error, error.what(), currentLineIndex) == abortPass) return abortPass;
    } catch (const ConflictCancelled&) {
      return CancelPass();
    }
    if (!dryRun) ReportNameChanges(record.first, 0);
  }
  if (!dryRun && step != abortPass) ReportCount(SectionTypeName(section));
  return step;
}

// Text that does not fit is thrown as an exception, which both passes catch per record so that the
// next one still gets its turn. `readRest` fetches the further lines of a longer record itself:
// rotations from the second row, coordinates from the third.
bool TextFileImporter::ReadObjectRecord(int section) {
  const RecordSection& record = Section(section);
  LineFields fields(ReadNextLine());
  if (record.itemType != vesk_resources::IDS_STATION && record.itemType != vesk_resources::IDS_POINT)
    return false;
  const auto readRest = [this, &record](Object& object, LineFields& nameLine) {
    if (record.linesPerRecord == 1) {
      nameLine.ReadCoordinates(object.position);
      return;
    }
    LineFields rotations = ExpectKeywordLine(RowKeyword(record.firstRow + 1));
    rotations.ExpectWord(":");
    rotations.ReadRotations(object.rotation);
    LineFields coordinates = ExpectKeywordLine(RowKeyword(record.firstRow + 2));
    coordinates.ExpectWord(":");
    coordinates.ReadCoordinates(object.position);
  };
  return AddObjectFromLine(record.itemType, fields,
                           static_cast<std::size_t>(RowFieldCount(record.firstRow)), readRest);
}

// In list mode this numbers the lines from 1, starting over at file position 0. In direct mode one
// call does the whole import: the scan queues the records, ImportQueued adds them, and 0 comes
// back if the scan was aborted or the pass refused.
ItemData TextFileImporter::LineItemData() {
  if (!directMode) {
    if (filePosition == 0) linesLoaded_ = 0;
    return ++linesLoaded_;
  }
  ResetSections();
  BeginAdding();
  const ScopeExit pendingDeleted([] { DeletePendingObservations(); });
  SeekFile(0);
  // The end of the file leaves ScanFile by an exception, so `scanned` keeps this 1 and the queue
  // is still imported; other file errors go on to the caller.
  int scanned = 1;
  try {
    scanned = ScanFile();
  } catch (const ImportFileError& error) {
    if (error.GetCause() != ImportFileError::Cause::endOfFile) throw;
  }
  if (scanned == 0 || ImportQueued() == 0) return 0;
  imported = true;
  currentLine.clear();
  return 1;
}

void TextFileImporter::TakeCounts(std::string_view line) {
  for (SectionState& section : sections_) {
    if (section.countKeyword.empty() || line.find(section.countKeyword) == std::string_view::npos)
      continue;
    LineFields fields{std::string(line)};
    // The count is taken from the line's last word: in "Number of points 12" that is index 3 of
    // four words.
    fields.SetNextIndex(fields.WordCount() - 1);
    try {
      section.countInFile = fields.ExpectInt();
    } catch (const ImportTextError&) {
      // A count line without a count leaves the count as it was.
    }
  }
}

// Stops at the first non-blank line that contains keyword `a` and lacks keyword `b`; a negative
// index drops that test. Counts are taken even from lines passed over. The loop has no exit of its
// own for the end of the file, which ReadFileLine throws.
void TextFileImporter::SkipToKeywordLine(int a, int b, bool keep) {
  for (;;) {
    ReadFileLine();
    if (currentLine.find(textKeywords[1]) != std::string::npos) TakeCounts(currentLine);
    if (Trim(currentLine).empty()) continue;
    if (a >= 0 && currentLine.find(textKeywords.at(a)) == std::string::npos) continue;
    if (b >= 0 && currentLine.find(textKeywords.at(b)) != std::string::npos) continue;
    break;
  }
  if (keep) pendingLines.lines.push_back(currentLine);
}

int TextFileImporter::ScanFile() {
  for (;;) {
    SkipToKeywordLine(-1, -1, false);
    ClassifyRecord();
    switch (UpdateFileProgress()) {
      case abortPass: return 0;
      case stopKeeping: return 1;
      default: break;
    }
  }
}

void TextFileImporter::ReadNonBlankFileLine() {
  do ReadFileLine();
  while (Trim(currentLine).empty());
}

void TextFileImporter::ClassifyRecord() {
  const std::string first = currentLine;
  // Lines read beyond the first while sections were tried. The end of the
  // file in the middle of a record ends the scan: what was read ahead then
  // only fitted the rows of that record, so no other record is lost.
  std::vector<std::string> ahead;
  const auto giveBack = [this, &ahead](std::size_t from) {
    pendingLines.givenBack.insert(pendingLines.givenBack.begin(), ahead.begin() + from, ahead.end());
  };
  // Sections are tried in order and share the lines read ahead. If the first reads two and fails,
  // and the second completes with one, `used` is 1: the record is queued with 2 lines, and
  // ahead[1] goes back in front of older returned lines, which keeps the file order.
  for (int section = 0; section < sectionCount; ++section) {
    int row = Section(section).firstRow;
    std::size_t used = 0;
    int match = MatchRecordLine(first, section, row);
    while (match == 0) {
      if (used == ahead.size()) {
        ReadNonBlankFileLine();
        ahead.push_back(currentLine);
      }
      match = MatchRecordLine(ahead[used++], section, row);
    }
    if (match == 1) {
      pendingLines.lines.push_back(first);
      pendingLines.lines.insert(pendingLines.lines.end(), ahead.begin(), ahead.begin() + used);
      giveBack(used);
      sectionQueue_.push_back({section, used + 1});
      return;
    }
  }
  // With no section fitting, the first line is dropped, while those after it may still start a
  // record.
  giveBack(0);
}

int TextFileImporter::ImportQueued() {
  pendingLines.fromList = true;
  const ScopeExit fileAgain([this] { pendingLines.fromList = false; });
  BeginImportCount();
  while (!sectionQueue_.empty()) {
    const QueuedRecord record = sectionQueue_.front();
    sectionQueue_.pop_front();
    // The size the list must have once this record is done: of 7 lines, a record of 3 leaves 4. If
    // it fails after reading 1, the loop below drops the other 2, or the next record would start
    // among them.
    const std::size_t linesAfter = pendingLines.lines.size() - record.lineCount;
    try {
      ReadObjectRecord(record.section);
    } catch (const ImportTextError& error) {
      AddMessage(error.what(), -1);
    } catch (const VeskException& error) {
      if (RefuseRecord(error, error.what(), -1) == abortPass) break;
    } catch (const ConflictCancelled&) {
      CancelPass();
      break;
    }
    ReportNameChanges(-1, 0);
    // A record that failed leaves lines of its own behind.
    while (pendingLines.lines.size() > linesAfter) pendingLines.lines.pop_front();
  }
  if (PassRefused()) {
    EndFailedPass();
    return 0;
  }
  ReportAllCounts();
  return 1;
}

}  // namespace vesk
