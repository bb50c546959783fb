#pragma once

#include <cstddef>

// Brings the whole pages inside [begin, begin + size) into memory with one
// call, far cheaper than the fault per page a first write takes. False where
// the system does not offer it; nothing is done then.
bool PopulatePages(void* begin, std::size_t size) noexcept;

// PopulatePages, then a read of every page: on these virtual machines a
// populated page's first access still costs several microseconds, which a
// thread that prepares memory ahead of its use pays here instead of the
// threads that fill it.
void PreparePages(void* begin, std::size_t size) noexcept;

// Room for `count` elements in the vector, the pages of that room brought in
// with PopulatePages: for a large list about to be filled.
template <typename Vector>
void ReservePopulated(Vector& vector, std::size_t count) {
  vector.reserve(count);
  PopulatePages(vector.data(), vector.capacity() * sizeof(typename Vector::value_type));
}
