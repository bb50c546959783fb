#pragma once

#include <cstdint>
#include <initializer_list>
#include <string_view>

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

  // DAT text (DatFile.cpp): one row per line of blank-separated integers,
  // each kept as its low 8 bits. The name is confirmed or chosen in the open
  // or save dialog.
  // Reads into an object without an array (false with one): columns = values /
  // lines, where every line counts, an empty one too. False when no name is chosen or the file cannot be read; true
  // otherwise, without an array when the file holds no values.
  bool ReadDat(std::string_view fileName);
  // ReadDat of that file, without asking.
  bool LoadDat(std::string_view path);
  // Fills the bytes in order from the integers of a text file (at most
  // ByteLength of them), or, without an array, creates a one-dimensional one
  // for all. Positions whose text is no integer keep their byte.
  bool ReadTextValues(std::string_view fileName);
  // Writes a two-dimensional array, each row as "%u " per byte and "\n".
  // False when no name is chosen, or when the file cannot be written, which
  // is reported as a file error with its reason.
  bool WriteDat(std::string_view fileName);

private:
  uint8_t* m_pBytes = nullptr;
};
