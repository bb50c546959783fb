#pragma once

#include <string_view>

// The data formats the system reads and writes, and their viewers.

// Starts the viewer program of a data format (named by `format`, or found by
// the file's extension when `format` is empty) with the file as argument.
// The program's process id; -1 when no viewer is known or it cannot start; 0
// without a file name.
long StartViewer(std::string_view format, std::string_view fileName);
