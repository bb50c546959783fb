#pragma once

#include <string_view>

#include "com/bstr.h"
#include "shared/stdstring.h"
#include "ui/MessageBoxTypes.h"

// Resources of the running deliverable (the default module of CStdString) and
// the message box.

// String-table entry `id`; empty when the entry is missing.
CStdString LoadResString(int id);
// The same as a new automation string, owned by the caller (free it with
// SysFreeString).
BSTR LoadResBstr(int id);
// The bytes of raw-data resource `id` as text: up to the first NUL byte.
// False, `text` untouched, when the resource is missing.
bool LoadRcData(int id, CStdString& text);

// The message box of the UI service, with no owner window; returns the ID* of
// the button pressed.
int MessageBoxStr(std::string_view text, std::string_view caption, unsigned type);
