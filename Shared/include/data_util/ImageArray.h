#pragma once

#include <cstdint>
#include <initializer_list>

#include "com/stream.h"
#include "shared/util_safearray.h"

// A byte array of one or more dimensions (a SAFEARRAY of VT_UI1), dimension 1
// varying fastest; for images dimension 1 is the byte in a row and dimension
// 2 the row. Arrays this class creates have lower bounds 0. Failures to
// create, copy or lock an array throw com::ComError.
class CImageArray : public CSafeArrayAccess {
public:
  CImageArray() = default;
  // Attaches to the array the variant holds (borrowed, not copied).
  explicit CImageArray(const VARIANT& value);
  // An owned copy of the other array.
  CImageArray(const CImageArray& other);
  CImageArray& operator=(const CImageArray&) = delete;
  // An owned array of zero bytes with these counts, dimension 1 first.
  explicit CImageArray(std::initializer_list<ULONG> counts);

  bool AccessData() override;
  // Creates an owned, accessed array with these bounds; false when it cannot.
  bool Create(UINT dims, const SAFEARRAYBOUND* bounds);

  bool exists() const { return m_psa != nullptr; }
  UINT Dims() const;
  // The element count of dimension `dim` (from 1).
  ULONG GetCount(UINT dim) const;
  // The product of the counts; 0 without an array.
  std::size_t ByteLength() const;
  uint8_t* data() const { return m_pBytes; }

  // The stream form: the number of dimensions, each count (dimension 1
  // first) and the bytes, all counts 32-bit little-endian. Writing stops at
  // the first failed write; reading needs an empty object and stops at the
  // first failed read. Both answer whether the whole form passed.
  bool WriteToStream(IStream* stream);
  bool ReadFromStream(IStream* stream);

private:
  uint8_t* m_pBytes = nullptr;
};
