#pragma once

// The general utilities of every deliverable, in one include.
#include "shared/ResourceModule.h"
#include "shared/stdstring.h"
#include "shared/util_dialog.h"
#include "shared/util_path.h"
#include "shared/util_process.h"
#include "shared/util_resource.h"
#include "shared/util_safearray.h"
#include "shared/util_text.h"
#include "shared/util_trace.h"
#include "shared/util_variant.h"
