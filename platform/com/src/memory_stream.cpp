/*
 * Keeps a stream's bytes in memory and offers them through IStream, with helpers to make such a
 * stream and to read any stream into a vector. The bytes sit in a shared vector while each stream
 * object has its own position, so clones see each other's writes and size changes but move
 * independently. The position may lie past the end: reads there give nothing, and a write there
 * first grows the vector.
 */
#include <algorithm>
#include <cstring>
#include <limits>
#include <memory>

#include "com/object.h"
#include "com/stream.h"

namespace com {
namespace {

class MemoryStream final : public Object<IStream> {
public:
  MemoryStream(std::shared_ptr<std::vector<uint8_t>> bytes, uint64_t position)
      : bytes_(std::move(bytes)), position_(position) {}

  HRESULT Read(void* pv, ULONG cb, ULONG* pcbRead) override {
    if (pcbRead) *pcbRead = 0;
    if (!pv && cb) return STG_E_INVALIDPOINTER;
    const uint64_t size = bytes_->size();
    // The end test comes first because size - position_ is unsigned and would wrap once the
    // position is past the end. With 10 bytes, position 8 and cb 5 the count is 2; a short or
    // empty read still returns S_OK, so callers must look at the count.
    const auto count = static_cast<ULONG>(position_ >= size ? 0 : std::min<uint64_t>(cb, size - position_));
    if (count) std::memcpy(pv, bytes_->data() + position_, count);
    position_ += count;
    if (pcbRead) *pcbRead = count;
    return S_OK;
  }

  HRESULT Write(const void* pv, ULONG cb, ULONG* pcbWritten) override {
    if (pcbWritten) *pcbWritten = 0;
    if (!pv && cb) return STG_E_INVALIDPOINTER;
    if (cb == 0) return S_OK;
    const uint64_t end = position_ + cb;
    if (end > std::numeric_limits<std::size_t>::max() / 2) return STG_E_MEDIUMFULL;
    // resize may throw, so position_ and the count change only after it has succeeded. Writing 2
    // bytes at position 12 of a 10-byte stream grows it to 14, and bytes 10 and 11 become zero.
    return guarded([&] {
      if (end > bytes_->size()) bytes_->resize(end);
      std::memcpy(bytes_->data() + position_, pv, cb);
      position_ = end;
      if (pcbWritten) *pcbWritten = cb;
    });
  }

  HRESULT Seek(LARGE_INTEGER move, DWORD origin, ULARGE_INTEGER* newPosition) override {
    int64_t base = 0;
    switch (origin) {
      case STREAM_SEEK_SET: base = 0; break;
      case STREAM_SEEK_CUR: base = static_cast<int64_t>(position_); break;
      case STREAM_SEEK_END: base = static_cast<int64_t>(bytes_->size()); break;
      default: return STG_E_INVALIDFUNCTION;
    }
    int64_t target = 0;
    // A target that overflows or is negative is refused before position_ changes. There is no
    // upper check against the size: moving by 5 from the end of 10 bytes gives 15.
    if (__builtin_add_overflow(base, move.QuadPart, &target) || target < 0)
      return STG_E_INVALIDFUNCTION;
    position_ = static_cast<uint64_t>(target);
    if (newPosition) newPosition->QuadPart = position_;
    return S_OK;
  }

  HRESULT SetSize(ULARGE_INTEGER size) override {
    if (size.QuadPart > std::numeric_limits<std::size_t>::max() / 2) return STG_E_MEDIUMFULL;
    // Leaves position_ alone, even when the stream shrinks to less than that; added bytes are
    // zero.
    return guarded([&] { bytes_->resize(size.QuadPart); });
  }

  HRESULT CopyTo(IStream* target, ULARGE_INTEGER cb, ULARGE_INTEGER* pcbRead,
                 ULARGE_INTEGER* pcbWritten) override {
    if (pcbRead) pcbRead->QuadPart = 0;
    if (pcbWritten) pcbWritten->QuadPart = 0;
    if (!target) return STG_E_INVALIDPOINTER;
    const uint64_t size = bytes_->size();
    uint64_t left = position_ >= size ? 0 : std::min<uint64_t>(cb.QuadPart, size - position_);
    uint64_t read = 0, written = 0;
    HRESULT hr = S_OK;
    while (left && SUCCEEDED(hr)) {
      // Write takes a ULONG count while cb has 64 bits, so the data goes out in pieces of at most
      // 1 MiB.
      const auto chunk = static_cast<ULONG>(std::min<uint64_t>(left, 1u << 20));
      ULONG done = 0;
      hr = target->Write(bytes_->data() + position_, chunk, &done);
      position_ += chunk;
      read += chunk;
      written += done;
      left -= chunk;
    }
    if (pcbRead) pcbRead->QuadPart = read;
    if (pcbWritten) pcbWritten->QuadPart = written;
    return hr;
  }

  // Writes reach bytes_ at once, so there is nothing to commit, and Revert undoes nothing.
  HRESULT Commit(DWORD) override { return S_OK; }
  HRESULT Revert() override { return S_OK; }
  HRESULT LockRegion(ULARGE_INTEGER, ULARGE_INTEGER, DWORD) override { return STG_E_INVALIDFUNCTION; }
  HRESULT UnlockRegion(ULARGE_INTEGER, ULARGE_INTEGER, DWORD) override { return STG_E_INVALIDFUNCTION; }

  HRESULT Stat(STATSTG* stat, DWORD) override {
    if (!stat) return STG_E_INVALIDPOINTER;
    *stat = STATSTG{};
    stat->type = STGTY_STREAM;
    stat->cbSize.QuadPart = bytes_->size();
    return S_OK;
  }

  HRESULT Clone(IStream** copy) override {
    if (!copy) return STG_E_INVALIDPOINTER;
    // The copy shares bytes_ and starts at the current position; the vector lives until the last
    // stream sharing it is gone.
    return createInstance<MemoryStream>(nullptr, IID_IStream, reinterpret_cast<void**>(copy), bytes_,
                                        position_);
  }

private:
  std::shared_ptr<std::vector<uint8_t>> bytes_;
  uint64_t position_;
};

}  // namespace

ComPtr<IStream> newMemoryStream(std::vector<uint8_t> bytes) {
  ComPtr<IStream> stream;
  check(createInstance<MemoryStream>(nullptr, IID_IStream, stream.putVoid(),
                                     std::make_shared<std::vector<uint8_t>>(std::move(bytes)),
                                     uint64_t{0}));
  return stream;
}

// Rewinds first, so the result doesn't depend on where the stream stood, and leaves it at its end.
// Only a read of zero bytes ends the loop; a short read just means another round.
std::vector<uint8_t> readAllBytes(IStream* stream) {
  if (!stream) throw ComError(E_POINTER, IID_IStream);
  check(stream->Seek(LARGE_INTEGER{0}, STREAM_SEEK_SET, nullptr), IID_IStream);
  std::vector<uint8_t> bytes;
  uint8_t buffer[65536];
  for (;;) {
    ULONG read = 0;
    check(stream->Read(buffer, sizeof buffer, &read), IID_IStream);
    if (read == 0) return bytes;
    bytes.insert(bytes.end(), buffer, buffer + read);
  }
}

}  // namespace com
