#pragma once

#include <string>
#include <vector>

#include "brevic/IBrevic.h"
#include "com/com_variant.h"
#include "com/ptr.h"

namespace brevic_viewer {

// The text a page shows for a value; empty for objects and for values
// without a text form.
std::string ValueText(const VARIANT& value);
// The object a value holds, or null.
com::ComPtr<IUnknown> ObjectOfValue(const VARIANT& value);
// The texts of a VT_ARRAY of text variants, in order; empty for other values.
std::vector<std::string> TextsOfArray(const VARIANT& array);

}  // namespace brevic_viewer
