#pragma once

#include <string>

namespace vesk {

// The system parameter file next to the program: the program's path without
// its extension, then ".syp". Start-up loads it when it exists.
std::string DefaultParameterFileName();

// Reads the parameter file (the empty name: the default one) into a
// temporary frame and, only when the whole file was read, copies its
// parameters into the current document's block, or into the global default
// block that new documents start from when none is open. Success shows
// "System parameters loaded from '<name>'" in the status bar; a file that
// cannot be read changes nothing and is reported in a message box naming it.
bool LoadParameterFile(const std::string& name);
// Writes the current block (the document's, else the global default) to the
// parameter file (the empty name: the default one), in the form the next
// start reads with or without a document open. Success shows "System
// parameters stored to '<name>'"; a failure, which leaves any previous file
// as it was, is reported in a message box naming the file.
bool StoreParameterFile(const std::string& name);

}  // namespace vesk
