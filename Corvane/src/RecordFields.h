#pragma once

#include <string_view>

#include "brevic/IBrevic.h"
#include "com/com_variant.h"

namespace corvane {

// A field of a record: VT_ERROR when missing. Failed record calls throw
// com::ComError.
com::ComVariant FieldOf(IBrevic* record, std::string_view key);
void PutField(IBrevic* record, std::string_view key, const VARIANT& value);

}  // namespace corvane
