#pragma once

#include <string_view>

#include "com/bstr.h"
#include "shared/stdstring.h"

// File names that may need the user's choice.

// Shows the open (or save) dialog starting at `initialName` in
// `initialFolder`, with the "|"-separated filter and the title (what the
// choice is for; empty for the dialog's own); an existing file is asked for
// unless `plain`. The chosen path, or empty when the user cancelled.
CStdString ChooseFile(std::string_view initialName, bool open, std::string_view filter,
                      std::string_view initialFolder = {}, bool plain = false,
                      std::string_view title = {});

// A full file name for writing (mode 0) or reading (other modes). A name
// without folder is taken in the current folder. The name is returned at once
// when it has a file part with extension or wildcard and, for writing, names
// no existing file, for reading, names an existing file without wildcard;
// otherwise, and always for a negative mode, the dialog asks (save for mode 0,
// open else) under the title. Empty when the user cancelled.
CStdString FullPath(std::string_view name, int mode, std::string_view filter,
                    std::string_view title = {});
// The same for automation strings; the result is owned by the caller.
BSTR FullPath(BSTR name, int mode, BSTR filter);
