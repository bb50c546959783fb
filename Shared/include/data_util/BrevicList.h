#pragma once

#include <string_view>

#include "com/unknown.h"

// Shows a record or a collection in the list page of the container's viewer,
// created by class id. Returns what the viewer's DisplayItems answers. Throws
// com::ComError when the viewer cannot be created (no module registered it) or
// fails.
long ShowBrevicList(std::string_view caption, IUnknown* object);
