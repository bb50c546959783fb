// The lines a reader's pass runs over: the lines list, or in direct mode the
// whole file read ahead.

#include <algorithm>

#include "shared/util_text.h"
#include "vesk/import/ImportErrors.h"
#include "vesk/import/TextFileImporter.h"
#include "vesk/model/file_format/TextEncoding.h"
#include "vesk/model/host/ApplicationResources.h"
#include "vesk/model/items/VeskException.h"
#include "vesk/model/network/NameConflicts.h"
#include "vesk_resources_strings.h"

namespace vesk {

std::vector<PassLine> TextFileImporter::ListPassLines() const {
  const ImportDialogView& list = *GetView();
  std::vector<PassLine> lines;
  lines.reserve(static_cast<std::size_t>(list.LineCount()));
  for (int index = 0; index < list.LineCount(); ++index)
    lines.push_back({FileTextToUtf8(Trim(list.LineText(index))), index,
                     static_cast<std::size_t>(list.LineData(index))});
  return lines;
}

int TextFileImporter::ReadFilePassLines(std::vector<PassLine>& lines) {
  for (std::size_t fileLine = 1;; ++fileLine) {
    ReadFileLine();
    const std::string_view text = TrimmedView(currentLine);
    if (text.empty()) continue;
    lines.push_back({FileTextToUtf8(text), -1, fileLine});
    switch (UpdateFileProgress()) {
      case abortPass: return 0;
      case stopKeeping: return 1;
      default: break;
    }
  }
}

void TextFileImporter::AddLineMessage(std::string_view text, const PassLine& line) {
  AddMessage(FormatModelString(vesk_resources::IDS_LINE_MESSAGE, {std::to_string(line.fileLine), text}),
             line.listIndex);
}

int TextFileImporter::PassProgress(std::size_t index, std::size_t count) {
  // Every line would hand the window its events tens of thousands of times.
  constexpr std::size_t linesPerReport = 64;
  if (index % linesPerReport != 0) return goOn;
  if (ReportProgress(static_cast<double>(index) * 100.0 / static_cast<double>(std::max(count, std::size_t{1}))) != 0)
    return goOn;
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
    if (!dryRun && selectionMode > 0 && !GetView()->IsLineSelected(listIndex)) continue;
    try {
      if (read(at))
        for (std::size_t line = first; line <= at; ++line) MarkLine(lines[line].listIndex, dryRun ? 1 : 0);
    } catch (const ImportTextError& error) {
      if (!dryRun) AddLineMessage(error.what(), lines[std::min(at, lines.size() - 1)]);
    } catch (const VeskException& error) {
      if (!dryRun) AddLineMessage(error.what(), lines[std::min(at, lines.size() - 1)]);
    } catch (const ConflictCancelled&) {
      return goOn;
    }
  }
  if (!dryRun && step != abortPass) ReportCount(SectionTypeName(SectionIndex(type)));
  return step;
}

}  // namespace vesk
