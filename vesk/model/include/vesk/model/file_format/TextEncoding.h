#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace vesk {

// Text is UTF-8 in memory and Windows-1252 in the document format.

// The Windows-1252 bytes of a UTF-8 text; none when a character has no
// Windows-1252 byte (ill-formed UTF-8 counts as U+FFFD, which has none).
std::optional<std::string> Utf8ToWindows1252(std::string_view utf8);
// The same, with "?" for each character that has no byte (and each byte that
// does not start a well-formed character).
std::string Utf8ToWindows1252Lossy(std::string_view utf8);
// Every byte has a character (the five unassigned ones map to the control
// characters of the same number), so this never fails.
std::string Windows1252ToUtf8(std::string_view bytes);

// Whether the bytes are well-formed UTF-8 (no overlong forms, surrogates or
// code points above U+10FFFF).
bool IsWellFormedUtf8(std::string_view bytes);
// A line of an outside text file as UTF-8: as it stands when it is UTF-8,
// else read as Windows-1252, the single-byte code page the engine's files use.
std::string FileTextToUtf8(std::string_view bytes);
// The text cut to at most `count` characters, never inside a character.
std::string_view CutToCharacters(std::string_view utf8, std::size_t count);

}  // namespace vesk
