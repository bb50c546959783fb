/*
 * Builds and searches the tree that holds a compound file in memory, and decides which element
 * names are valid and which are the same. Lookup and removal both match through SameElementName,
 * so a child is found whatever the case of the name asked for. Children are added straight to the
 * list, where neither the validity nor the uniqueness of a name is checked.
 */
#include "element_tree.h"

#include <algorithm>

#include "storage/compound_file.h"

namespace storage {
namespace {

constexpr std::size_t kMaxNameUnits = 31;

// The format compares names by simple upper case; ASCII and Latin-1 cover the
// names this system writes.
char16_t upper(char16_t c) {
  // Lower case lies 0x20 above upper case in both ranges, so 0xE9 becomes 0xC9. The division sign
  // 0xF7 is no letter; shifted, it would equal the multiplication sign 0xD7.
  if ((c >= u'a' && c <= u'z') || (c >= 0xE0 && c <= 0xFE && c != 0xF7)) return static_cast<char16_t>(c - 0x20);
  return c;
}

}  // namespace

bool IsValidElementName(std::u16string_view name) {
  return !name.empty() && name.size() <= kMaxNameUnits && name.find_first_of(u"/\\:!") == std::u16string_view::npos;
}

bool SameElementName(std::u16string_view a, std::u16string_view b) {
  // The sizes are compared first because std::equal reads as many units of b as a has.
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(), [](char16_t x, char16_t y) { return upper(x) == upper(y); });
}

std::shared_ptr<Element> Element::child(std::u16string_view childName) const {
  const auto found = std::find_if(children.begin(), children.end(),
                                  [&](const auto& element) { return SameElementName(element->name, childName); });
  return found == children.end() ? nullptr : *found;
}

bool Element::removeChild(std::u16string_view childName) {
  const auto found = std::find_if(children.begin(), children.end(),
                                  [&](const auto& element) { return SameElementName(element->name, childName); });
  if (found == children.end()) return false;
  children.erase(found);
  return true;
}

std::shared_ptr<Element> newStorageElement(std::u16string name) {
  auto element = std::make_shared<Element>();
  element->name = std::move(name);
  element->isStorage = true;
  return element;
}

std::shared_ptr<Element> newStreamElement(std::u16string name, std::vector<uint8_t> bytes) {
  auto element = std::make_shared<Element>();
  element->name = std::move(name);
  element->content = com::newMemoryStream(std::move(bytes));
  return element;
}

}  // namespace storage
