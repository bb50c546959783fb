#pragma once

#include <cstddef>

// Brings the whole pages inside [begin, begin + size) into memory with one
// call, far cheaper than the fault per page a first write takes. False where
// the system does not offer it; nothing is done then.
bool PopulatePages(void* begin, std::size_t size) noexcept;
