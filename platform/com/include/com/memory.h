#pragma once

#include <cstddef>

// Memory that one side of an interface allocates and the other frees (names in
// STATSTG, ProgIDs from ProgIDFromCLSID). Null is allowed in CoTaskMemFree.
void* CoTaskMemAlloc(std::size_t cb);
void CoTaskMemFree(void* pv);
