#include "InpLists.h"

#include "AsciiText.h"

namespace vesk {
namespace {

bool IsEndLine(std::string_view trimmed) { return AsciiLowerCase(trimmed) == "end"; }

const InpListTitle* TitleOf(std::string_view line) {
  for (const InpListTitle& title : inpListTitles)
    if (line.find(title.title) != std::string_view::npos) return &title;
  return nullptr;
}

}  // namespace

InpLists FindInpLists(const std::vector<PassLine>& lines) {
  InpLists lists;
  std::size_t index = 0;
  while (index < lines.size()) {
    const InpListTitle* title = TitleOf(lines[index++].text);
    if (!title) continue;
    const auto list = static_cast<std::size_t>(title->list);
    lists.present[list] = true;
    const bool twoLines = title->list == InpList::stations || title->list == InpList::points;
    while (index < lines.size()) {
      if (IsEndLine(lines[index].text)) {
        ++index;
        break;
      }
      InpRecord record{index++, std::nullopt};
      // The line after a station or point is the file's next line, blank or
      // not; an "END" there still ends the list.
      const bool nextTaken = twoLines && index < lines.size() &&
                             lines[index].fileLine == lines[record.line].fileLine + 1;
      if (nextTaken && !IsEndLine(lines[index].text)) record.nextLine = index++;
      if (title->itemType != 0) lists.records[list].push_back(record);
    }
  }
  return lists;
}

}  // namespace vesk
