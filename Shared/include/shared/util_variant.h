#pragma once

#include <string_view>

#include "com/com_variant.h"
#include "shared/stdstring.h"

// A double variant (VT_R8) when IsNumber accepts the text, else a string
// variant (VT_BSTR) holding the text unchanged.
com::ComVariant VariantFromText(std::string_view text);
// The text of a variant as the automation string conversion gives it; throws
// com::ComError when the value has no text form.
CStdString VariantText(const VARIANT& value);
