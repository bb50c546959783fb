// The lines a reader's pass runs over: the lines list, or in direct mode the
// whole file read ahead.

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>

#include "shared/MemoryPages.h"
#include "shared/util_text.h"
#include "vesk/import/ImportErrors.h"
#include "vesk/import/TextFileImporter.h"
#include "vesk/model/file_format/TextEncoding.h"
#include "vesk/model/host/ApplicationResources.h"
#include "vesk/model/items/VeskException.h"
#include "vesk/model/network/NameConflicts.h"
#include "vesk_resources_strings.h"

namespace vesk {

PassLines TextFileImporter::ListPassLines() const {
  const ImportDialogView& list = *GetView();
  PassLines pass;
  pass.lines.reserve(static_cast<std::size_t>(list.LineCount()));
  for (int index = 0; index < list.LineCount(); ++index) {
    // PassLine holds a view, so the converted text must live on in ownTexts and stay in place
    // while the lines are used.
    const std::string& text = pass.ownTexts.emplace_back(FileTextToUtf8(TrimmedView(list.LineText(index))));
    pass.lines.push_back({text, index, static_cast<std::size_t>(list.LineData(index))});
  }
  return pass;
}

int TextFileImporter::ReadFilePassLines(PassLines& pass) {
  // The lines are views into fileText, which therefore has to outlive them; start is the file
  // offset of its first byte.
  const std::int64_t start = ReadRestOfFile(pass.fileText);
  const std::string_view text(pass.fileText.data(), pass.fileText.size());
  // A large file's lines fill many pages; one call brings them in far more
  // cheaply than a fault each.
  ReservePopulated(pass.lines, static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n')) + 1);
  std::size_t fileLine = 0;
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t end = std::min(text.find('\n', at), text.size());
    std::string_view line = text.substr(at, end - at);
    filePosition = start + static_cast<std::int64_t>(at);
    at = end + 1;
    ++fileLine;
    if (line.ends_with('\r')) line.remove_suffix(1);
    line = TrimmedView(line);
    if (line.empty()) continue;
    // A converted line needs storage of its own; well-formed lines stay views into fileText
    // without a copy.
    if (!IsWellFormedUtf8(line)) line = pass.ownTexts.emplace_back(Windows1252ToUtf8(line));
    pass.lines.push_back({line, -1, fileLine});
    switch (UpdateFileProgress()) {
      case abortPass: return 0;
      case stopKeeping: return 1;
      default: break;
    }
  }
  // Finds no line left, which closes the file as the end of any read does.
  ReadRawLine();
  return 1;
}

std::string TextFileImporter::LineMessage(std::string_view text, const PassLine& line) {
  return FormatModelString(vesk_resources::IDS_LINE_MESSAGE, {std::to_string(line.fileLine), text});
}

void TextFileImporter::AddLineMessage(std::string_view text, const PassLine& line) {
  refusedLines_.push_back(LineMessage(text, line));
  AddMessage(refusedLines_.back(), line.listIndex);
}

int TextFileImporter::PassProgress(std::size_t index, std::size_t count) {
  // Every line would hand the window its events tens of thousands of times.
  constexpr std::size_t linesPerReport = 64;
  // Index 0, 64, 128 and so on report; the others go on at once.
  if (index % linesPerReport != 0) return goOn;
  if (ReportProgress(static_cast<double>(index) * 100.0 / static_cast<double>(std::max(count, std::size_t{1}))) != 0)
    return goOn;
  // A zero from ReportProgress means stop; abortAllFlag decides whether what was read so far is
  // kept.
  return abortAllFlag ? stopKeeping : abortPass;
}

int TextFileImporter::ReadObjectList(int type, const std::vector<PassLine>& lines,
                                     const std::vector<std::size_t>& starts,
                                     const RecordReader& read) {
  BeginImportCount();
  int step = goOn;
  for (const std::size_t first : starts) {
    if (!dryRun && (step = PassProgress(first, lines.size())) != goOn) break;
    std::size_t at = first;
    const int listIndex = lines[first].listIndex;
    MarkLine(listIndex, 1);
    // An unselected record keeps the 1 set above.
    if (!dryRun && selectionMode > 0 && !GetView()->IsLineSelected(listIndex)) continue;
    // Where reading stopped.
    const auto failedAt = [&lines, &at]() -> const PassLine& { return lines[std::min(at, lines.size() - 1)]; };
    try {
      // The reader leaves at on the record's last line, so all its lines get the mark: 1 in a dry
      // run, 0 once the record is added.
      if (read(at))
        for (std::size_t line = first; line <= at; ++line) MarkLine(lines[line].listIndex, dryRun ? 1 : 0);
    } catch (const ImportTextError& error) {
      if (!dryRun) AddLineMessage(error.what(), failedAt());
    } catch (const VeskException& error) {
      // RefuseRecord ends the pass for noFreeName; other refusals cost just this record.
      if (!dryRun && RefuseRecord(error, LineMessage(error.what(), failedAt()), failedAt().listIndex) == abortPass)
        return abortPass;
    } catch (const ConflictCancelled&) {
      return CancelPass();
    }
    // Runs after a refused record too, since changes may have been noted before it failed.
    if (!dryRun) ReportNameChanges(lines[first].listIndex, lines[first].fileLine);
  }
  // After stopKeeping the objects already added are still reported; an aborted pass reports none.
  if (!dryRun && step != abortPass) ReportCount(SectionTypeName(SectionIndex(type)));
  return step;
}

}  // namespace vesk
