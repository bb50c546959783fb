#pragma once

#include "shared/ResourceModule.h"

namespace vesk {

// The application's string table, for CStdString::SetDefaultModule at start-up.
const ResourceModule& ApplicationResources();

}  // namespace vesk
