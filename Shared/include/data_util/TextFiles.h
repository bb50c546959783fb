#pragma once

#include <cstddef>
#include <string_view>

#include "shared/stdstring.h"

// Whole text files, and what the bytes of a buffer are.

// Reads the whole file into `text`, up to its first NUL byte. False, reporting
// nothing, when the file cannot be opened (it does not exist, it is a folder,
// ...). A named pipe or device, which is not read, and a failure while
// reading are reported as file errors (DataErrors.h) with their reason and
// give false in the servers' form.
bool ReadTextFile(CStdString& text, std::string_view fileName);
// Replaces the file by the text, without a terminating NUL, through the one
// file writer (files/replacing_file.h). Every failure (no such folder, a
// write-protected file, a full disk) is reported as a file error with its
// reason, leaves any old file as it was and gives false in the servers' form.
bool WriteTextFile(std::string_view text, std::string_view fileName);

// The MIME type of the bytes by their leading signature ("image/bmp",
// "image/png", ...); "text/plain" for bytes that look like text without a
// known signature, "application/octet-stream" for any other bytes, and the
// empty text for no bytes.
CStdString MimeTypeOf(const void* buffer, std::size_t size);
