#pragma once

#include <string_view>
#include <vector>

#include "com/com_variant.h"
#include "com/dispatch.h"

namespace com {

// The DISPID of a member name; throws ComError (DISP_E_UNKNOWNNAME) when the
// object has no such member.
DISPID dispidOf(IDispatch* object, std::string_view name);

// Late-bound call with the arguments in parameter order (for a put, the new
// value last). Returns the member's result; throws ComError with the member's
// code and error text when it fails.
ComVariant invoke(IDispatch* object, DISPID id, WORD flags, std::vector<ComVariant> args = {});
ComVariant invoke(IDispatch* object, std::string_view name, WORD flags,
                  std::vector<ComVariant> args = {});

}  // namespace com
