// Where the text readers take their lines from: the lines list, or in direct
// mode the file (or the lines a scan kept for later).

#include <algorithm>

#include "AsciiText.h"
#include "shared/util_text.h"
#include "vesk/import/DataImportDialog.h"
#include "vesk/import/ImportErrors.h"
#include "vesk/model/file_format/TextEncoding.h"
#include "vesk/model/host/ApplicationResources.h"
#include "vesk_resources_strings.h"

namespace vesk {
namespace {

[[noreturn]] void ThrowEndOfLines(std::string& currentLine) {
  // Leaves no stale line behind for code that looks at currentLine after the failure.
  currentLine.clear();
  throw ImportFileError(ImportFileError::Cause::endOfFile, "the lines are used up");
}

}  // namespace

std::string DataImportDialog::ReadNextLine() {
  for (;;) {
    if (directMode) {
      ReadFileLine();
    } else {
      if (currentLineIndex + 1 >= view_->LineCount()) ThrowEndOfLines(currentLine);
      currentLine = view_->LineText(++currentLineIndex);
    }
    // Blank lines are passed over. The caller gets the trimmed text in UTF-8, while currentLine
    // keeps the line as it was read.
    const CStdString line = Trim(currentLine);
    if (!line.empty()) return FileTextToUtf8(line);
  }
}

void DataImportDialog::ReadFileLine() {
  auto takeFront = [this](std::deque<std::string>& lines) {
    currentLine = std::move(lines.front());
    lines.pop_front();
  };
  // With fromList set, the kept lines are the whole input and the file is not touched. Otherwise
  // lines given back come first, in their order, and then the file goes on.
  if (pendingLines.fromList) {
    if (pendingLines.lines.empty()) ThrowEndOfLines(currentLine);
    takeFront(pendingLines.lines);
  } else if (!pendingLines.givenBack.empty()) {
    takeFront(pendingLines.givenBack);
  } else if (!ReadRawLine()) {
    ThrowEndOfLines(currentLine);
  }
}

LineFields DataImportDialog::ExpectKeywordLine(std::string_view keyword) {
  LineFields fields(ReadNextLine());
  fields.ExpectWord(keyword);
  return fields;
}

int DataImportDialog::FindLine(std::string_view text, int first, std::string_view excluded) const {
  for (int index = std::max(first, 0); index < view_->LineCount(); ++index) {
    const std::string line = AsciiLowerCase(view_->LineText(index));
    if (line.find(text) != std::string::npos &&
        (excluded.empty() || line.find(excluded) == std::string::npos))
      return index;
  }
  return -1;
}

std::string DataImportDialog::ValueAfterKey(std::string_view key, int index) const {
  if (index < 0 || index >= view_->LineCount()) return {};
  const std::string line = view_->LineText(index);
  // The key, in lower case, is looked for in a lowered copy, but the value is cut from the
  // original at the same position to keep its case. "Name: Bridge 7" with the key "name:" gives
  // "Bridge 7".
  const std::size_t at = AsciiLowerCase(line).find(key);
  if (at == std::string::npos) return {};
  return FileTextToUtf8(Trim(std::string_view(line).substr(at + key.size())));
}

}  // namespace vesk
