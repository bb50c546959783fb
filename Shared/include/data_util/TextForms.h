#pragma once

#include <string_view>

#include "com/variant.h"
#include "shared/stdstring.h"

// Marks at the start of a value text that say what follows: "&" a file, "%" a
// byte-array storage, "^" a bitmap storage. Kind 1 tests for "%", 2 for "^",
// 3 for either, and any other kind for "&".
bool IsTableSeparator(std::string_view text, int kind);
// Whether the value is text (IsStringVariant) that starts with the kind's mark.
bool ValueHasSeparator(const VARIANT& value, int kind);
// The text without its first character.
CStdString StripSeparator(std::string_view text);
// The value as text without its first character.
CStdString ValueWithoutSeparator(const VARIANT& value);

// The text with "&", "<", ">" and the double quote written as entities
// (apostrophes stay); an entity already in the text is escaped again.
CStdString XmlEscape(std::string_view text);
