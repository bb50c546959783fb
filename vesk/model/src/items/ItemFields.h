#pragma once

#include <string>
#include <string_view>

#include "brevic/IBrevic.h"

namespace vesk {

// The field of `key` as text, or the empty text when the record has no such
// field. Failures of the record are thrown as com::ComError.
std::string GetFieldText(IBrevic* record, std::string_view key);
// Sets the field of `key` to the text.
void PutFieldText(IBrevic* record, std::string_view key, std::string_view text);

}  // namespace vesk
