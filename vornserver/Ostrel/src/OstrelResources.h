#pragma once

#include "shared/ResourceModule.h"

namespace ostrel {

// The server's string table, the default module of its text loads.
const ResourceModule& OstrelResources();

}  // namespace ostrel
