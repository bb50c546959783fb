#pragma once

#include <memory>
#include <string>
#include <string_view>

namespace vesk {

class TextFileImporter;

// Data formats of the engine's files the importers read.
inline constexpr int formatInputFile = 3;
inline constexpr int formatListing = 4;
inline constexpr int formatParameterFile = 9;
// Any of them, as the import chooses them.
inline constexpr int formatVornFile = 8;

// The file filter of the engine-file import: any file, then the listings,
// the input files and the parameter files; the first is chosen at first.
std::string VornFileImportFilter();
// The data format of the file by its extension, compared whole and
// case-blind with the extensions of the formats; 0 (any file) for others.
int VornFileFormat(std::string_view path);
// The importer of the file by its format, whatever filter chose it: the
// readers of input files, listings and parameter files, the text importer
// for any other.
std::unique_ptr<TextFileImporter> MakeVornFileImporter(const std::string& path);

}  // namespace vesk
