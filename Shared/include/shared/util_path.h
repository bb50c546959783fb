#pragma once

#include <string_view>

#include "shared/stdstring.h"

// Splitting and composing file paths. Both "/" and "\" separate path parts when
// a path is split; composed paths use "/".

bool IsPathSeparator(char c);
bool HasPathSeparator(std::string_view text);
// Position of the last separator; without one the position of the first
// colon; without either 0.
int LastSeparatorIndex(std::string_view path);

// With a path: `folder` gets everything before the last separator (empty
// without one), `name` what follows it up to its last dot and `extension` what
// follows that dot (empty without one); the path is returned unchanged.
// With a null path: composes [folder "/"] name ["." extension] and returns it,
// leaving the three texts alone.
CStdString SplitPath(const char* path, CStdString& folder, CStdString& name,
                     CStdString& extension);
// As SplitPath, but `file` keeps name and extension together. A last part
// without extension and without wildcard counts as a folder: `file` is then
// empty. With a null path it composes [folder "/"] file.
CStdString SplitFolderFile(const char* path, CStdString& folder, CStdString& file);
// The extension SplitPath gives, without the dot.
CStdString GetFileExtension(std::string_view path);

// The process's current folder written into `buffer` (cut to fit, always
// terminated); null when `size` is 0 or the folder cannot be read.
char* GetCurrentDir(char* buffer, std::size_t size);
// The current folder; empty when it cannot be read.
CStdString CurrentFolder();
// True when the file system reports the name (a file or a folder).
bool FileExists(std::string_view name);
// Creates every missing folder of the path (one trailing separator is
// ignored). True when the folder exists afterwards; false when a creation
// fails or no part of the path exists to start from.
bool CreateDirectoryPath(std::string_view folder);
