#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// How the writer names its temporary files: "." + the file's name + "." +
// twelve random letters and digits + ".saving", beside the file. No other
// program can foresee such a name, so nothing put there beforehand stands in
// a save's way; a later save knows its own file's leftovers by their shape.
namespace files {

// The file's name as its temporary names begin, given the folder's longest
// name: the name itself, or where that would not fit, as much of it as fits
// followed by "~" and a mark of the whole name, so that two long names that
// begin alike never share their temporary names.
std::string StemOf(std::string_view name, std::size_t nameLimit);
// A temporary name made afresh for the stem. Throws FileError (writing,
// naming `path`) should the system give no random bytes.
std::string TemporaryName(std::string_view stem, const std::string& path);
// Whether `name` is a temporary name of the stem.
bool IsTemporaryName(std::string_view name, std::string_view stem);

}  // namespace files
