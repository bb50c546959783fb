#pragma once

#include <string_view>
#include <vector>

#include "brevic/IBrevic.h"
#include "com/com_bstr.h"
#include "com/com_variant.h"
#include "com/ptr.h"
#include "shared/stdstring.h"

// Field reads shared by the item helpers; failures throw com::ComError.
namespace vornserver_util {

// The item itself; null throws E_POINTER.
IBrevic* checked(IBrevic* item);
bool hasField(IBrevic* item, std::string_view key);
bool hasField(IBrevic* item, BSTR key);
// The field's value; a missing field throws its E_INVALIDARG.
com::ComVariant fieldOf(IBrevic* item, std::string_view key);
com::ComVariant fieldOf(IBrevic* item, BSTR key);
// The item's keys as they are now, in key order.
std::vector<CStdString> keysOf(IBrevic* item);
// The record stored under the key; a missing key or a plain value throws.
com::ComPtr<IBrevic> subItemOf(IBrevic* item, std::string_view key);
com::ComPtr<IBrevic> subItemOf(IBrevic* item, BSTR key);

// The keys that every item filed is asked for, made once: networks are filed
// by the hundred thousand items.
struct ItemKeys {
  const com::ComBSTR type{"type"}, name{"name"}, source{"source"}, target{"target"};
  const com::ComBSTR real{"real"}, deviation{"std"};
  const com::ComBSTR realH{"realH"}, realV{"realV"}, stdH{"stdH"}, stdV{"stdV"};
};
const ItemKeys& itemKeys();

}  // namespace vornserver_util
