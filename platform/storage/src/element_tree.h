#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "com/guid.h"
#include "com/ptr.h"
#include "com/stream.h"

namespace storage {

// One element of a compound file in memory: a storage with children, or a
// stream whose bytes live in a memory stream (opening hands out clones).
struct Element {
  std::u16string name;
  bool isStorage = false;
  CLSID clsid{};
  com::ComPtr<IStream> content;
  std::vector<std::shared_ptr<Element>> children;

  // The child of that name compared without regard to case, or null.
  std::shared_ptr<Element> child(std::u16string_view childName) const;
  // Removes the child of that name; false when there is none.
  bool removeChild(std::u16string_view childName);
};

std::shared_ptr<Element> newStorageElement(std::u16string name);
std::shared_ptr<Element> newStreamElement(std::u16string name, std::vector<uint8_t> bytes = {});

bool SameElementName(std::u16string_view a, std::u16string_view b);

}  // namespace storage
