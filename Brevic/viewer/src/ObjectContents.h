#pragma once

#include "com/unknown.h"

namespace brevic_viewer {

// Replaces the own contents of `target` (a record's fields, a collection's
// elements) with those of `source`, an object of the same kind that is given
// up to it. Nested objects `target` held are left as they are, so other
// holders keep them whole. When a step fails, `target` gets its old contents
// back and the failure is thrown as com::ComError.
void ReplaceContents(IUnknown* target, IUnknown* source);

}  // namespace brevic_viewer
