#pragma once

#include <optional>
#include <string>

#include "ui/UiService.h"

namespace vesk {

// The system parameter file next to the program: the program's path without
// its extension, then ".syp". Start-up loads it when it exists.
std::string DefaultParameterFileName();

// Reads the parameter file (the empty name: the default one) into a
// temporary frame and, only when the whole file was read and holds a known
// length unit, takes its parameters: into the global default block that new
// documents start from when none is open, else into the current document as
// one undo step, its coordinates converted first when the file's unit is
// another (CVeskDoc::TakeParameters). Success shows "System parameters loaded
// from '<name>'" in the status bar, or the two units first when the document
// was converted; a file that cannot be read changes nothing and is reported in a
// message box naming it, where reading stopped and why. A locked document
// refuses.
bool LoadParameterFile(const std::string& name);
// Writes the current block (the document's, else the global default) to the
// parameter file (the empty name: the default one), in the form the next
// start reads with or without a document open. Success shows "System
// parameters stored to '<name>'"; a failure, which leaves any previous file
// as it was, is reported in a message box naming the file.
bool StoreParameterFile(const std::string& name);

// The file dialog of the parameter file commands (a save dialog for Store),
// titled for its command, in the current document's folder; Store proposes
// the document's title with ".syp". The chosen file, none when cancelled.
std::optional<std::string> ChooseParameterFile(ui::FileDialogMode mode);

}  // namespace vesk
