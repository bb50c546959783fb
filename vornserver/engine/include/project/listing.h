#pragma once

// Formatting of listing lines and feedback texts. Numbers always use the C
// locale, whatever locale the hosting application has set, so that files read
// back by other tools never carry a decimal comma.

#include <cstdio>
#include <string>

// printf into the listing; a null listing is ignored.
void listing_printf(std::FILE* listing, const char* format, ...)
    __attribute__((format(printf, 2, 3)));

// printf into a string.
std::string format_text(const char* format, ...) __attribute__((format(printf, 1, 2)));
