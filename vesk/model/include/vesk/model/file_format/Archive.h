#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "vesk/model/file_format/LoadedEntries.h"
#include "vesk/model/file_format/RuntimeClass.h"
#include "vesk/model/items/PointerTable.h"
#include "vesk/model/items/Geometry.h"
#include "vesk/model/items/VeskObject.h"

namespace vesk {

// A stored archive that cannot be read or an object that cannot be written.
// Nothing the reader allocated outlives it unless an owner adopted it.
class ArchiveError : public std::runtime_error {
public:
  enum class Cause {
    endOfFile,    // a value, count or length runs past the end
    badFormat,    // a malformed length prefix
    badClass,     // a class the catalog does not know, or a bad class record
    badSchema,    // a class stored under a schema this program cannot read
    badIndex,     // a back reference to nothing read so far
    wrongType,    // an object of a class other than the place expects
    tooDeep,      // objects nested past the archive's depth limit
    notStorable,  // writing an object whose class is never stored
    unowned,      // an object adopted twice, inside itself, or not created here
  };
  ArchiveError(Cause cause, const std::string& what) : std::runtime_error(what), cause_(cause) {}
  Cause cause() const { return cause_; }

private:
  Cause cause_;
};

// The object archive of the document format: little-endian primitives,
// counted Windows-1252 text, and object references that store each object's
// class by name once and each object once, later occurrences as back
// references. A storing archive builds its bytes in memory; a loading archive
// reads from bytes it is given, or from a source in pieces, and checks every
// count, length, index and class before it allocates.
//
// Ownership while loading: an object read as new belongs to the archive until
// an owner adopts it (Adopt, ReadOwnedObject); objects not adopted when the
// archive is destroyed are deleted with it. Back references never pass
// ownership.
class Archive {
public:
  static constexpr unsigned currentSchema = 14;
  // Objects nested inside objects deeper than this are refused on reading.
  static constexpr int maxNesting = 64;
  // No counted text is longer, in characters (or two-byte units): a reader
  // refuses a longer length before it reads or allocates anything for it,
  // whatever the file's size, and a writer refuses to write such a text.
  static constexpr std::size_t maxTextLength = std::size_t{1} << 20;

  // A storing archive.
  Archive();
  // A storing archive that hands each piece it fills to `sink` and reuses its
  // memory, so that a large file is written without a block of its size;
  // FinishStream hands on the rest. It keeps nothing of what it handed on.
  using Sink = std::function<void(std::span<const std::uint8_t>)>;
  explicit Archive(Sink sink);
  // A loading archive over `bytes` (borrowed for the archive's life), creating
  // objects of the classes in `catalog` (also borrowed).
  Archive(std::span<const std::uint8_t> bytes, const ClassCatalog& catalog);
  // A loading archive over `size` bytes that `source` hands out in order: it
  // fills the span it is given as far as it can and returns how many bytes it
  // put there, 0 at the end, or throws. The archive reads them through a
  // window of its own, so that a large file is read without a block of its
  // size; bytes missing before `size` are an unexpected end.
  using Source = std::function<std::size_t(std::span<std::uint8_t>)>;
  Archive(std::size_t size, Source source, const ClassCatalog& catalog);
  ~Archive();
  Archive(const Archive&) = delete;
  Archive& operator=(const Archive&) = delete;

  bool IsStoring() const { return storing_; }
  bool IsLoading() const { return !storing_; }
  // What a storing archive wrote so far and still holds, joined into one
  // block when asked.
  const std::vector<std::uint8_t>& Bytes() const;
  // A streaming archive hands on what it still holds.
  void FinishStream();
  // A storing archive about to write `count` more objects makes room to
  // remember them at once.
  void ExpectObjects(std::size_t count);
  // Bytes a loading archive has read so far, and those it has not read yet.
  std::size_t ReadPosition() const { return consumed_ + position_; }
  std::size_t Remaining() const { return size_ - ReadPosition(); }
  // Up to `count` of the bytes a loading archive reads next, without reading them.
  std::span<const std::uint8_t> Peek(std::size_t count);

  // File version of the records: storing, always the current schema; loading,
  // the object schema at the time of the call (see SetObjectSchema). Before a
  // first call it is the current schema.
  void SetFileVersion();
  unsigned GetFileVersion() const { return fileVersion_; }
  // The schema under which the next records are read: set by each class record
  // and each new object read, or by a raw form's leading version.
  unsigned GetObjectSchema() const { return objectSchema_; }
  void SetObjectSchema(unsigned schema) { objectSchema_ = schema; }
  // Whether a field of a record is there: writers write every field of the
  // current form, readers those that `readWhen` says the file version holds.
  bool HasField(bool readWhen) const { return storing_ || readWhen; }

  // A record is written and read field by field: the primitives are inline,
  // a call each only when a piece fills or the bytes run out.
  void WriteByte(std::uint8_t value) { WriteValue(value); }
  void WriteWord(std::uint16_t value) { WriteValue(value); }
  void WriteInt(std::int32_t value) { WriteValue(value); }
  void WriteDword(std::uint32_t value) { WriteValue(value); }
  void WriteDouble(double value) { WriteValue(std::bit_cast<std::uint64_t>(value)); }
  void WriteFloat(float value) { WriteValue(std::bit_cast<std::uint32_t>(value)); }
  void WriteRaw(std::span<const std::uint8_t> bytes);
  void WriteRect(const Rect& rect);

  std::uint8_t ReadByte() { return ReadValue<std::uint8_t>(); }
  std::uint16_t ReadWord() { return ReadValue<std::uint16_t>(); }
  std::int32_t ReadInt() { return static_cast<std::int32_t>(ReadValue<std::uint32_t>()); }
  std::uint32_t ReadDword() { return ReadValue<std::uint32_t>(); }
  double ReadDouble() { return std::bit_cast<double>(ReadValue<std::uint64_t>()); }
  float ReadFloat() { return std::bit_cast<float>(ReadValue<std::uint32_t>()); }
  void ReadRaw(std::span<std::uint8_t> bytes);
  Rect ReadRect();

  // Counted text. A text with a character outside Windows-1252 is stored in
  // the two-byte form (prefix 255, word 65534, then the prefix of its UTF-16
  // length and the units), so nothing is lost; readers take both forms. A
  // length past maxTextLength is refused (badFormat) by both.
  void WriteString(std::string_view utf8);
  std::string ReadString();

  // A fixed-width field of `width` bytes holding a NUL-terminated text of at
  // most width - 1 Windows-1252 characters; a character without a byte
  // becomes "?". Readers stop at the first NUL or at the field's last byte.
  void WriteFixedText(std::string_view utf8, std::size_t width);
  std::string ReadFixedText(std::size_t width);

  // Element count of a list: a word, or word 65535 and a dword.
  void WriteCount(std::size_t count);
  // Refuses a count whose elements, at `minElementSize` bytes each, cannot fit
  // the bytes that remain.
  std::size_t ReadCount(std::size_t minElementSize);

  // A reference to `object` (null allowed), with its class record and record
  // the first time it is met.
  void WriteObject(VeskObject* object);
  // The object a reference names: null, a back reference, or a new object
  // (held by the archive until adopted). With `expected`, an object of another
  // class is refused, a new one before it is created.
  VeskObject* ReadObject(const RuntimeClass* expected = nullptr);
  template <class T>
  T* ReadObjectAs() {
    return static_cast<T*>(ReadObject(&T::classInfo));
  }
  // Ownership of an object this archive created, unless it is adopted already
  // or its own record is still being read; null stays null.
  std::unique_ptr<VeskObject> Adopt(VeskObject* object);
  // A reference that must be null or a new object, adopted by the caller.
  template <class T>
  std::unique_ptr<T> ReadOwnedObject() {
    return std::unique_ptr<T>(static_cast<T*>(Adopt(ReadObject(&T::classInfo)).release()));
  }

  // An object list: the count, then one reference per element.
  void WriteObjectList(std::span<VeskObject* const> objects);
  std::vector<VeskObject*> ReadObjectList();
  // An object list whose every element is a new object of class T (or
  // derived), adopted by the caller; null elements, back references and
  // objects of other classes are refused.
  template <class T>
  std::vector<std::unique_ptr<T>> ReadOwnedObjectList() {
    const std::size_t count = ReadCount(sizeof(std::uint16_t));
    std::vector<std::unique_ptr<T>> owned;
    owned.reserve(count);
    // ReadOwnedElement refused any object that is no T.
    for (std::size_t i = 0; i < count; ++i)
      owned.emplace_back(static_cast<T*>(ReadOwnedElement(T::classInfo).release()));
    return owned;
  }

private:
  using LoadEntry = LoadedEntries::Entry;

  template <class T>
  void WriteValue(T value) {
    if constexpr (std::endian::native == std::endian::little) {
      // Strictly less: the piece is handed on by Append once it is full.
      if (sizeof(T) < static_cast<std::size_t>(limit_ - cursor_)) {
        std::memcpy(cursor_, &value, sizeof(T));
        cursor_ += sizeof(T);
        written_ += sizeof(T);
        return;
      }
    }
    WriteLittleEndian(value, static_cast<int>(sizeof(T)));
  }
  template <class T>
  T ReadValue() {
    if constexpr (std::endian::native == std::endian::little) {
      if (sizeof(T) <= in_.size() - position_) {
        T value;
        std::memcpy(&value, in_.data() + position_, sizeof(T));
        position_ += sizeof(T);
        return value;
      }
    }
    return static_cast<T>(ReadLittleEndian(static_cast<int>(sizeof(T))));
  }
  void Append(const std::uint8_t* data, std::size_t size);
  void HandOnFullPiece();
  // What the archive still holds, in the pieces it is kept in, in order.
  void ForEachPiece(const std::function<void(std::span<const std::uint8_t>)>& take) const;
  // Makes the next `count` bytes readable at in_[position_], or throws.
  void Need(std::size_t count);
  // Moves the window on so that it holds the next `count` bytes.
  void Refill(std::size_t count);
  std::uint64_t ReadLittleEndian(int size);
  void WriteLittleEndian(std::uint64_t value, int size);
  void WriteIndex(std::uint32_t index, std::uint32_t flag);
  void WriteLength(std::size_t length);
  std::size_t ReadLength();
  LoadEntry ReadClassRecord();
  LoadEntry LoadedEntry(std::uint32_t index) const;
  VeskObject* ReadNewObject(const LoadEntry& classEntry, const RuntimeClass* expected);
  // An element of a list of new objects of class `expected`, adopted.
  std::unique_ptr<VeskObject> ReadOwnedElement(const RuntimeClass& expected);

  bool storing_;
  // Full pieces of pieceSize bytes, the last one filled to written_.
  std::vector<std::unique_ptr<std::uint8_t[]>> pieces_;
  std::size_t written_ = 0;
  // Where the next byte goes in the last piece and its end; both null while
  // no piece is partly filled.
  std::uint8_t* cursor_ = nullptr;
  std::uint8_t* limit_ = nullptr;
  // Of a streaming archive: where its pieces go, the bytes handed on, and a
  // piece kept for reuse.
  Sink sink_;
  std::size_t handed_ = 0;
  std::unique_ptr<std::uint8_t[]> spare_;
  mutable std::vector<std::uint8_t> joined_;
  // Of a loading archive: the bytes readable now (all of them, or the
  // window's), the next one's place in them, the bytes before them and all.
  std::span<const std::uint8_t> in_;
  std::size_t position_ = 0;
  std::size_t consumed_ = 0;
  std::size_t size_ = 0;
  Source source_;
  std::unique_ptr<std::uint8_t[]> window_;
  std::size_t windowSize_ = 0;
  const ClassCatalog* catalog_ = nullptr;
  unsigned fileVersion_ = currentSchema;
  unsigned objectSchema_ = currentSchema;
  int depth_ = 0;

  std::uint32_t nextIndex_ = 1;
  // The index each object written was given.
  PointerTable<std::uint32_t> storedObjects_;
  std::unordered_map<const RuntimeClass*, std::uint32_t> storedClasses_;
  LoadedEntries loaded_;  // entry i has index i + 1
  // Objects read as new and not adopted yet, owned by the archive: most are
  // adopted as soon as they are read, so the table stays small and no entry
  // costs an allocation.
  PointerTable<bool> unadopted_;
  // Objects whose records are being read, outermost first.
  std::vector<const VeskObject*> reading_;
};

// Writes the value when the archive stores, reads it into `value` when it
// loads: one body serves both directions of a record.
inline void Exchange(Archive& ar, std::uint8_t& value) {
  if (ar.IsStoring())
    ar.WriteByte(value);
  else
    value = ar.ReadByte();
}
inline void Exchange(Archive& ar, std::int32_t& value) {
  if (ar.IsStoring())
    ar.WriteInt(value);
  else
    value = ar.ReadInt();
}
inline void Exchange(Archive& ar, std::uint32_t& value) {
  if (ar.IsStoring())
    ar.WriteDword(value);
  else
    value = ar.ReadDword();
}
inline void Exchange(Archive& ar, double& value) {
  if (ar.IsStoring())
    ar.WriteDouble(value);
  else
    value = ar.ReadDouble();
}
void Exchange(Archive& ar, std::string& value);
template <class... T>
void ExchangeAll(Archive& ar, T&... values) {
  (Exchange(ar, values), ...);
}

}  // namespace vesk
