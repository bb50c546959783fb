#pragma once

#include <string_view>
#include <vector>

#include "brevic/IBrevic.h"
#include "com/com_variant.h"
#include "com/ptr.h"
#include "shared/stdstring.h"

// Field reads shared by the item helpers; failures throw com::ComError.
namespace vornserver_util {

// The item itself; null throws E_POINTER.
IBrevic* checked(IBrevic* item);
bool hasField(IBrevic* item, std::string_view key);
// The field's value; a missing field throws its E_INVALIDARG.
com::ComVariant fieldOf(IBrevic* item, std::string_view key);
// The item's keys as they are now, in key order.
std::vector<CStdString> keysOf(IBrevic* item);
// The record stored under the key; a missing key or a plain value throws.
com::ComPtr<IBrevic> subItemOf(IBrevic* item, std::string_view key);

}  // namespace vornserver_util
