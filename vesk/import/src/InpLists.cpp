#include "InpLists.h"

#include "AsciiText.h"
#include "shared/MemoryPages.h"

namespace vesk {
namespace {

// Only a line of three letters can be one; the others take no copy.
bool IsEndLine(std::string_view trimmed) { return trimmed.size() == 3 && AsciiLowerCase(trimmed) == "end"; }

const InpListTitle* TitleOf(std::string_view line) {
  for (const InpListTitle& title : inpListTitles)
    if (line.find(title.title) != std::string_view::npos) return &title;
  return nullptr;
}

// Hands `take` every record of a list that is read, with its list, in file
// order; returns which lists the lines have.
template <typename Take>
std::array<bool, inpListCount> WalkInpLists(const std::vector<PassLine>& lines, Take take) {
  std::array<bool, inpListCount> present{};
  std::size_t index = 0;
  while (index < lines.size()) {
    const InpListTitle* title = TitleOf(lines[index++].text);
    if (!title) continue;
    const auto list = static_cast<std::size_t>(title->list);
    present[list] = true;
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
      if (title->itemType != 0) take(list, record);
    }
  }
  return present;
}

}  // namespace

InpLists FindInpLists(const std::vector<PassLine>& lines) {
  // Counted first: lists grown record by record wrote each of their many
  // pages fresh, some twice, which cost more than walking the lines again.
  std::array<std::size_t, inpListCount> counts{};
  WalkInpLists(lines, [&counts](std::size_t list, const InpRecord&) { ++counts[list]; });
  InpLists lists;
  for (std::size_t list = 0; list < inpListCount; ++list) ReservePopulated(lists.records[list], counts[list]);
  lists.present = WalkInpLists(lines, [&lists](std::size_t list, const InpRecord& record) {
    lists.records[list].push_back(record);
  });
  return lists;
}

}  // namespace vesk
