/*
 * Holds a byte SAFEARRAY, gives direct access to its bytes and moves it to and from streams.
 * AccessData locks the array and sets m_pBytes, so it has to follow whenever m_psa gets a new
 * array. The stream form is the number of dimensions, one count for each, and then the bytes;
 * ReadFromStream expects exactly what WriteToStream produces.
 */
#include "data_util/ImageArray.h"

#include <cstring>
#include <limits>
#include <vector>

#include "com/error.h"

namespace {

// Counts past this are no image the layer reads from a stream.
constexpr uint32_t kMaxStreamDims = 8;

bool writeAll(IStream* stream, const void* bytes, ULONG size) {
  ULONG written = 0;
  return SUCCEEDED(stream->Write(bytes, size, &written)) && written == size;
}

bool readAll(IStream* stream, void* bytes, ULONG size) {
  ULONG read = 0;
  return SUCCEEDED(stream->Read(bytes, size, &read)) && read == size;
}

bool writeCount(IStream* stream, uint32_t value) {
  // The low byte goes first whatever the machine's own order: 258 is written as 2, 1, 0, 0.
  const uint8_t bytes[4] = {static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8),
                            static_cast<uint8_t>(value >> 16), static_cast<uint8_t>(value >> 24)};
  return writeAll(stream, bytes, 4);
}

bool readCount(IStream* stream, uint32_t& value) {
  uint8_t bytes[4];
  if (!readAll(stream, bytes, 4)) return false;
  // The top byte is widened to unsigned before the shift, as a promoted int would run into the
  // sign bit from 128 on.
  value = bytes[0] | bytes[1] << 8 | bytes[2] << 16 | static_cast<uint32_t>(bytes[3]) << 24;
  return true;
}

}  // namespace

CImageArray::CImageArray(const VARIANT& value) { Attach(value); }

// The copy has its own data even if the other object is only attached to a foreign array. Copying
// an object without an array gives another one without.
CImageArray::CImageArray(const CImageArray& other) : CSafeArrayAccess() {
  if (!other.m_psa) return;
  com::check(SafeArrayCopy(other.m_psa, &m_psa));
  m_bOwner = true;
  if (!AccessData()) throw com::ComError(E_UNEXPECTED, GUID_NULL, "array cannot be locked");
}

CImageArray::CImageArray(std::initializer_list<ULONG> counts) {
  std::vector<SAFEARRAYBOUND> bounds;
  for (ULONG count : counts) bounds.push_back({count, 0});
  if (bounds.empty() || !Create(static_cast<UINT>(bounds.size()), bounds.data()))
    throw com::ComError(E_OUTOFMEMORY, GUID_NULL, "byte array cannot be created");
}

bool CImageArray::AccessData() {
  void* bytes = nullptr;
  m_bAccess = SUCCEEDED(SafeArrayAccessData(m_psa, &bytes));
  m_pBytes = m_bAccess ? static_cast<uint8_t*>(bytes) : nullptr;
  return m_bAccess;
}

bool CImageArray::Create(UINT dims, const SAFEARRAYBOUND* bounds) {
  SAFEARRAY* array = SafeArrayCreate(VT_UI1, dims, bounds);
  if (array == nullptr) return false;
  // The old array is given up only after the new one exists, so a failed creation leaves the
  // object as it was.
  release();
  m_psa = array;
  m_bOwner = true;
  return AccessData();
}

UINT CImageArray::Dims() const { return m_psa ? SafeArrayGetDim(m_psa) : 0; }

ULONG CImageArray::GetCount(UINT dim) const {
  // Dimensions count from 1. Without an array Dims is 0, so this check also keeps the null pointer
  // below from being used.
  if (dim < 1 || dim > Dims()) throw com::ComError(DISP_E_BADINDEX);
  return m_psa->rgsabound[dim - 1].cElements;
}

std::size_t CImageArray::ByteLength() const {
  if (Dims() == 0) return 0;
  std::size_t length = 1;
  for (UINT dim = 1; dim <= Dims(); ++dim) length *= GetCount(dim);
  return length;
}

// A missing array throws, while a failing stream returns false. A 4 by 3 array takes 4 + 8 + 12 =
// 24 bytes.
bool CImageArray::WriteToStream(IStream* stream) {
  if (!m_psa) throw com::ComError(E_UNEXPECTED, GUID_NULL, "no byte array");
  if (!m_bAccess && !AccessData()) return false;
  if (!writeCount(stream, Dims())) return false;
  for (UINT dim = 1; dim <= Dims(); ++dim)
    if (!writeCount(stream, GetCount(dim))) return false;
  const std::size_t length = ByteLength();
  return length <= std::numeric_limits<ULONG>::max() &&
         writeAll(stream, m_pBytes, static_cast<ULONG>(length));
}

bool CImageArray::ReadFromStream(IStream* stream) {
  if (m_psa) throw com::ComError(E_UNEXPECTED, GUID_NULL, "byte array exists");
  uint32_t dims = 0;
  if (!readCount(stream, dims) || dims == 0 || dims > kMaxStreamDims) return false;
  std::vector<SAFEARRAYBOUND> bounds(dims);
  uint64_t length = 1;
  for (SAFEARRAYBOUND& bound : bounds) {
    uint32_t count = 0;
    if (!readCount(stream, count)) return false;
    bound = {count, 0};
    length *= count;
    // Checked after each factor: both factors fit in 32 bits at that point, so the 64-bit product
    // cannot overflow.
    if (length > std::numeric_limits<ULONG>::max()) return false;
  }
  // The stream must hold the bytes before they are allocated.
  STATSTG stat{};
  ULARGE_INTEGER position{};
  // If the stream cannot tell its size or position, this check is skipped and a short read is
  // noticed by readAll.
  if (SUCCEEDED(stream->Stat(&stat, STATFLAG_NONAME)) &&
      SUCCEEDED(stream->Seek(LARGE_INTEGER{}, STREAM_SEEK_CUR, &position)) &&
      stat.cbSize.QuadPart - position.QuadPart < length)
    return false;
  if (!Create(dims, bounds.data())) return false;
  return readAll(stream, m_pBytes, static_cast<ULONG>(length));
}
