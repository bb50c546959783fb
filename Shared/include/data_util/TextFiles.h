#pragma once

#include <cstddef>
#include <string_view>

#include "shared/stdstring.h"

// Whole text files, and what the bytes of a buffer are.

// Reads the whole file into `text`, up to its first NUL byte. False, reporting
// nothing, when the file cannot be opened. A failure while reading is reported
// as a file error (DataErrors.h) and gives false in the servers' form.
bool ReadTextFile(CStdString& text, std::string_view fileName);
// Creates or truncates the file and writes the text without a terminating
// NUL. False when the file cannot be opened; a failure while writing is
// reported as a file error and gives false in the servers' form.
bool WriteTextFile(std::string_view text, std::string_view fileName);

// The MIME type of the bytes by their leading signature ("image/bmp",
// "image/png", ...); "text/plain" for bytes that look like text without a
// known signature, "application/octet-stream" for any other bytes, and the
// empty text for no bytes.
CStdString MimeTypeOf(const void* buffer, std::size_t size);
