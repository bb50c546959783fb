#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "vesk/model/items/VeskItem.h"

namespace vesk {

// The clipboard form of copied items (format "VeskObjects"): an object list
// without a version word. It is always written and read in the current form,
// whatever files were read before.
std::vector<std::uint8_t> WriteClipboardList(std::span<VeskItem* const> items);
// The items of a clipboard list, owned by the caller, in list order. Each
// element must be a new object, drawing element or observation whose ends
// are objects of the list; anything else throws ArchiveError.
std::vector<std::unique_ptr<VeskItem>> ReadClipboardList(std::span<const std::uint8_t> bytes);

}  // namespace vesk
