/*
 * Writes and reads a binary stream of numbers, texts and object graphs, in which an object or
 * class met again becomes an index. Storing runs through Append into fixed-size pieces, which stay
 * in memory for Bytes or go to a sink as they fill; a streaming caller ends with FinishStream.
 * Loading runs through Need, which makes the wanted bytes contiguous in in_ and refills the window
 * from a source. WriteObject and ReadObject number classes and objects in one sequence, so both
 * sides must register them in the same order. Loaded objects belong to the archive until Adopt
 * hands them over.
 */
#include "vesk/model/file_format/Archive.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <limits>

#include "com/bstr.h"
#include "vesk/model/file_format/TextEncoding.h"

namespace vesk {
namespace {

using Cause = ArchiveError::Cause;

// The first word of an object record decides its kind: 0 is null, 1 to 0x7FFE refers to an object,
// 0x7FFF announces a 32-bit index, 0x8001 to 0xFFFE refers to a class, and 0xFFFF starts a new
// class record.
constexpr std::uint16_t nullTag = 0;
constexpr std::uint16_t newClassTag = 0xFFFF;
constexpr std::uint16_t classTag = 0x8000;
constexpr std::uint16_t bigObjectTag = 0x7FFF;
// In the 32-bit form bit 15 is part of the index, so the class mark moves up to bit 31.
constexpr std::uint32_t bigClassTag = 0x80000000;
constexpr std::uint16_t wideTextTag = 0xFFFE;
constexpr std::size_t maxClassNameLength = 63;
// Below the allocator's first mapping threshold: the pieces come from the
// heap, and what one save frees serves the next without fresh pages.
constexpr std::size_t pieceSize = 64 * 1024;
// A loading archive's window on its source: small enough to stay in the
// caches, large enough that a read call moves many records.
constexpr std::size_t windowSize = 256 * 1024;

// Counts one level of object nesting for as long as it lives.
class NestingLevel {
public:
  explicit NestingLevel(int& depth) : depth_(depth) {
    // A throw here leaves depth_ as it was, since no destructor runs for an object whose
    // constructor failed.
    if (depth_ >= Archive::maxNesting)
      throw ArchiveError(Cause::tooDeep, "objects are nested too deeply");
    ++depth_;
  }
  ~NestingLevel() { --depth_; }
  NestingLevel(const NestingLevel&) = delete;
  NestingLevel& operator=(const NestingLevel&) = delete;

private:
  int& depth_;
};

void CheckTextLength(std::size_t length) {
  if (length > Archive::maxTextLength)
    throw ArchiveError(Cause::badFormat,
                       "a text of " + std::to_string(length) + " characters, longer than a document holds");
}

}  // namespace

Archive::Archive() : storing_(true) {}

Archive::Archive(Sink sink) : storing_(true), sink_(std::move(sink)) {}

Archive::Archive(std::span<const std::uint8_t> bytes, const ClassCatalog& catalog)
    : storing_(false), in_(bytes), size_(bytes.size()), catalog_(&catalog) {}

Archive::Archive(std::size_t size, Source source, const ClassCatalog& catalog)
    : storing_(false), size_(size), source_(std::move(source)), catalog_(&catalog) {}

Archive::~Archive() {
  // An address may come back after its object was adopted and deleted: each
  // is deleted once, as it leaves the table.
  loaded_.ForEachObject([this](VeskObject* object) {
    if (object && unadopted_.Erase(object)) delete object;
  });
}

void Archive::SetFileVersion() { fileVersion_ = storing_ ? currentSchema : objectSchema_; }

// Looks ahead without moving position_. Near the end the view is shorter than asked, and a later
// read may refill the window beneath it.
std::span<const std::uint8_t> Archive::Peek(std::size_t count) {
  count = std::min(count, Remaining());
  Need(count);
  return in_.subspan(position_, count);
}

// Afterwards count bytes lie in one run from in_[position_], as the readers that take views need.
// The end is checked first, so a damaged length fails before a window is allocated for it.
void Archive::Need(std::size_t count) {
  if (count > Remaining()) throw ArchiveError(Cause::endOfFile, "unexpected end of the archive");
  if (count > in_.size() - position_) Refill(count);
}

void Archive::Refill(std::size_t count) {
  // The unread rest moves to the window's start; a value longer than the
  // window (a long text) gets a window of its length.
  const std::size_t kept = in_.size() - position_;
  if (count > windowSize_) {
    auto larger = std::make_unique_for_overwrite<std::uint8_t[]>(std::max(count, windowSize));
    if (kept > 0) std::memcpy(larger.get(), in_.data() + position_, kept);
    window_ = std::move(larger);
    windowSize_ = std::max(count, windowSize);
  } else if (kept > 0) {
    std::memmove(window_.get(), in_.data() + position_, kept);
  }
  // From here in_ begins at stream offset consumed_. With 300000 bytes in total, position_ 262140
  // and 4 bytes kept, wanted is 37860 including those 4, so the source is asked for 37856.
  consumed_ += position_;
  position_ = 0;
  const std::size_t wanted = std::min(windowSize_, size_ - consumed_);
  std::size_t filled = kept;
  while (filled < wanted) {
    const std::size_t got = source_({window_.get() + filled, wanted - filled});
    if (got == 0) break;
    filled += std::min(got, wanted - filled);
  }
  in_ = {window_.get(), filled};
  // The source ended before the size it was given.
  if (filled < count) throw ArchiveError(Cause::endOfFile, "unexpected end of the archive");
}

// The comparison is strict, so a write that exactly fills the piece takes the loop, where full
// pieces go to the sink. With no piece open both pointers are null, which leads there too.
void Archive::Append(const std::uint8_t* data, std::size_t size) {
  // Most values fit the piece being filled: one copy, no bookkeeping.
  if (size < static_cast<std::size_t>(limit_ - cursor_)) {
    std::memcpy(cursor_, data, size);
    cursor_ += size;
    written_ += size;
    return;
  }
  while (size > 0) {
    if (pieces_.empty() || written_ % pieceSize == 0)
      pieces_.push_back(spare_ ? std::move(spare_) : std::make_unique_for_overwrite<std::uint8_t[]>(pieceSize));
    // With 65530 bytes written and 10 to add, room is 6: six bytes close this piece and the next
    // round puts four into a new one.
    const std::size_t room = pieceSize - written_ % pieceSize;
    const std::size_t taken = std::min(size, room);
    std::memcpy(pieces_.back().get() + (pieceSize - room), data, taken);
    written_ += taken;
    data += taken;
    size -= taken;
    if (sink_ && written_ % pieceSize == 0) HandOnFullPiece();
  }
  // On a piece boundary the last piece may already have gone to the sink, so the pointers are
  // cleared instead of left at its end.
  const std::size_t used = written_ % pieceSize;
  cursor_ = used == 0 ? nullptr : pieces_.back().get() + used;
  limit_ = used == 0 ? nullptr : pieces_.back().get() + pieceSize;
}

// The buffer becomes the spare for the next piece, so streaming needs about one piece of memory.
// The sink must use the bytes during the call, because they are overwritten afterwards.
void Archive::HandOnFullPiece() {
  sink_({pieces_.back().get(), pieceSize});
  handed_ += pieceSize;
  spare_ = std::move(pieces_.back());
  pieces_.pop_back();
}

// Hands on the last, partly filled piece, without which the sink would miss the end of the stream.
// A second call finds nothing left and returns.
void Archive::FinishStream() {
  if (!sink_ || written_ == handed_) return;
  ForEachPiece(sink_);
  handed_ = written_;
  pieces_.clear();
  cursor_ = limit_ = nullptr;
}

// The joined copy is built on demand and kept. Without a sink the stream can only grow, so an
// equal length means the copy is still current.
const std::vector<std::uint8_t>& Archive::Bytes() const {
  if (joined_.size() != written_ - handed_) {
    joined_.clear();
    joined_.reserve(written_ - handed_);
    ForEachPiece([this](std::span<const std::uint8_t> piece) { joined_.insert(joined_.end(), piece.begin(), piece.end()); });
  }
  return joined_;
}

void Archive::ForEachPiece(const std::function<void(std::span<const std::uint8_t>)>& take) const {
  std::size_t left = written_ - handed_;
  for (const auto& piece : pieces_) {
    const std::size_t size = std::min(pieceSize, left);
    take({piece.get(), size});
    left -= size;
  }
}

void Archive::ExpectObjects(std::size_t count) {
  if (storing_) storedObjects_.Reserve(storedObjects_.Size() + count);
}

void Archive::WriteLittleEndian(std::uint64_t value, int size) {
  std::uint8_t bytes[8];
  if constexpr (std::endian::native == std::endian::little)
    std::memcpy(bytes, &value, sizeof bytes);
  else
    for (int i = 0; i < size; ++i) bytes[i] = static_cast<std::uint8_t>(value >> (8 * i));
  Append(bytes, static_cast<std::size_t>(size));
}

std::uint64_t Archive::ReadLittleEndian(int size) {
  Need(static_cast<std::size_t>(size));
  std::uint64_t value = 0;
  if constexpr (std::endian::native == std::endian::little) {
    std::memcpy(&value, in_.data() + position_, static_cast<std::size_t>(size));
    position_ += static_cast<std::size_t>(size);
  } else {
    for (int i = 0; i < size; ++i) value |= std::uint64_t{in_[position_++]} << (8 * i);
  }
  return value;
}

void Archive::WriteRaw(std::span<const std::uint8_t> bytes) { Append(bytes.data(), bytes.size()); }

void Archive::WriteRect(const Rect& rect) {
  WriteInt(rect.left);
  WriteInt(rect.top);
  WriteInt(rect.right);
  WriteInt(rect.bottom);
}

void Archive::ReadRaw(std::span<std::uint8_t> bytes) {
  Need(bytes.size());
  std::copy_n(in_.begin() + static_cast<std::ptrdiff_t>(position_), bytes.size(), bytes.begin());
  position_ += bytes.size();
}

Rect Archive::ReadRect() {
  Rect rect;
  rect.left = ReadInt();
  rect.top = ReadInt();
  rect.right = ReadInt();
  rect.bottom = ReadInt();
  return rect;
}

// Lengths up to 254 take one byte, up to 65533 three, larger ones seven. 300 becomes FF 2C 01, and
// 65534 already takes the long form because 0xFFFE in the word marks a wide text.
void Archive::WriteLength(std::size_t length) {
  if (length < 0xFF) {
    WriteByte(static_cast<std::uint8_t>(length));
    return;
  }
  WriteByte(0xFF);
  if (length < wideTextTag) {
    WriteWord(static_cast<std::uint16_t>(length));
    return;
  }
  WriteWord(0xFFFF);
  WriteDword(static_cast<std::uint32_t>(length));
}

std::size_t Archive::ReadLength() {
  const std::uint8_t byte = ReadByte();
  if (byte < 0xFF) return byte;
  const std::uint16_t word = ReadWord();
  if (word == wideTextTag) throw ArchiveError(Cause::badFormat, "malformed text length");
  return word == 0xFFFF ? ReadDword() : word;
}

// Text that fits Windows-1252 takes one byte per character; other text becomes UTF-16 behind the
// mark FF FE FF, so a lone Greek capital omega is FF FE FF 01 A9 03. The limit is checked before
// anything is written.
void Archive::WriteString(std::string_view utf8) {
  if (const auto bytes = Utf8ToWindows1252(utf8)) {
    CheckTextLength(bytes->size());
    WriteLength(bytes->size());
    WriteRaw({reinterpret_cast<const std::uint8_t*>(bytes->data()), bytes->size()});
    return;
  }
  const std::u16string units = com::toUtf16(utf8);
  CheckTextLength(units.size());
  WriteByte(0xFF);
  WriteWord(wideTextTag);
  WriteLength(units.size());
  for (const char16_t unit : units) WriteWord(unit);
}

std::string Archive::ReadString() {
  bool wide = false;
  std::size_t length = ReadByte();
  if (length == 0xFF) {
    const std::uint16_t word = ReadWord();
    if (word == wideTextTag) {
      wide = true;
      length = ReadLength();
    } else {
      length = word == 0xFFFF ? ReadDword() : word;
    }
  }
  // A damaged or forged length, in a file that may be as large as it says.
  CheckTextLength(length);
  if (wide) {
    if (length > Remaining() / 2)
      throw ArchiveError(Cause::endOfFile, "unexpected end of the archive");
    std::u16string units(length, u'\0');
    for (char16_t& unit : units) unit = ReadWord();
    return com::toUtf8(units);
  }
  Need(length);
  const std::string_view bytes(reinterpret_cast<const char*>(in_.data()) + position_, length);
  position_ += length;
  return Windows1252ToUtf8(bytes);
}

// Writes exactly width bytes, the last of them zero: "ABCDE" in a field of 4 is stored as A, B, C,
// 0, and shorter text is padded with zeros.
void Archive::WriteFixedText(std::string_view utf8, std::size_t width) {
  if (width == 0) return;
  std::string bytes = Utf8ToWindows1252Lossy(utf8);
  bytes.resize(width, '\0');
  bytes[width - 1] = '\0';
  WriteRaw({reinterpret_cast<const std::uint8_t*>(bytes.data()), width});
}

std::string Archive::ReadFixedText(std::size_t width) {
  if (width == 0) return {};
  Need(width);
  const std::string_view field(reinterpret_cast<const char*>(in_.data()) + position_, width - 1);
  position_ += width;
  return Windows1252ToUtf8(field.substr(0, field.find('\0')));
}

// Counts below 65535 take one word; 65535 itself marks the long form, so 70000 becomes FF FF 70 11
// 01 00.
void Archive::WriteCount(std::size_t count) {
  if (count < 0xFFFF) {
    WriteWord(static_cast<std::uint16_t>(count));
    return;
  }
  if (count > std::numeric_limits<std::uint32_t>::max())
    throw ArchiveError(Cause::badFormat, "list too long for the archive");
  WriteWord(0xFFFF);
  WriteDword(static_cast<std::uint32_t>(count));
}

std::size_t Archive::ReadCount(std::size_t minElementSize) {
  const std::uint16_t word = ReadWord();
  const std::size_t count = word == 0xFFFF ? ReadDword() : word;
  // The elements must still fit into the rest, which stops a damaged count before a caller
  // reserves memory for it. Passing 0 skips the check.
  if (minElementSize > 0 && count > Remaining() / minElementSize)
    throw ArchiveError(Cause::endOfFile, "list count beyond the end of the archive");
  return count;
}

// A class at index 5 is written as 0x8005, one at 40000 as 0x7FFF and then 0x80009C40. Short class
// references end at 0xFFFE, so they cannot look like a new class record.
void Archive::WriteIndex(std::uint32_t index, std::uint32_t flag) {
  if (index < bigObjectTag) {
    WriteWord(static_cast<std::uint16_t>(index | (flag ? classTag : 0)));
    return;
  }
  WriteWord(bigObjectTag);
  WriteDword(index | flag);
}

// If the first object of a class brings its class record and the two get indices 1 and 2, the next
// object of that class starts with 0x8001, and the first object met again is just 0x0002.
void Archive::WriteObject(VeskObject* object) {
  if (!object) {
    WriteWord(nullTag);
    return;
  }
  if (const std::uint32_t stored = storedObjects_.Find(object)) {
    WriteIndex(stored, 0);
    return;
  }
  const RuntimeClass& rtc = object->GetRuntimeClass();
  if (rtc.schema == RuntimeClass::notStored)
    throw ArchiveError(Cause::notStorable, "objects of class " + std::string(rtc.name) + " are not stored");
  if (const auto it = storedClasses_.find(&rtc); it != storedClasses_.end()) {
    WriteIndex(it->second, bigClassTag);
  } else {
    WriteWord(newClassTag);
    WriteWord(static_cast<std::uint16_t>(rtc.schema));
    WriteWord(static_cast<std::uint16_t>(rtc.name.size()));
    WriteRaw({reinterpret_cast<const std::uint8_t*>(rtc.name.data()), rtc.name.size()});
    storedClasses_[&rtc] = nextIndex_++;
  }
  // The index is given before the object writes its data, so a reference back to it from within
  // finds it here instead of recursing without end. ReadNewObject registers in the same order.
  storedObjects_.Set(object, nextIndex_++);
  const NestingLevel level(depth_);
  object->Serialize(*this);
}

Archive::LoadEntry Archive::LoadedEntry(std::uint32_t index) const {
  if (index == 0 || index > loaded_.Size())
    throw ArchiveError(Cause::badIndex, "reference to an object not read yet");
  return loaded_.At(index - 1);
}

Archive::LoadEntry Archive::ReadClassRecord() {
  const std::uint16_t schema = ReadWord();
  const std::size_t length = ReadWord();
  if (length > maxClassNameLength) throw ArchiveError(Cause::badClass, "class name too long");
  Need(length);
  const std::string_view name(reinterpret_cast<const char*>(in_.data()) + position_, length);
  position_ += length;
  const RuntimeClass* rtc = catalog_->Find(name);
  if (!rtc || !rtc->create)
    throw ArchiveError(Cause::badClass, "unknown class '" + Windows1252ToUtf8(name) + "'");
  if (schema > currentSchema)
    throw ArchiveError(Cause::badSchema, "class '" + std::string(name) + "' of a newer version");
  if (schema == 0) throw ArchiveError(Cause::badSchema, "class '" + std::string(name) + "' of no version");
  loaded_.AddClass(*rtc, schema);
  ++nextIndex_;
  return {rtc, schema, nullptr};
}

VeskObject* Archive::ReadNewObject(const LoadEntry& classEntry, const RuntimeClass* expected) {
  const RuntimeClass& rtc = *classEntry.rtc;
  if (expected && !rtc.IsDerivedFrom(*expected))
    throw ArchiveError(Cause::wrongType, "an object of class " + std::string(rtc.name) +
                                             " where " + std::string(expected->name) + " belongs");
  const NestingLevel level(depth_);
  objectSchema_ = classEntry.schema;
  // created owns the object until both tables know it, so a failed insertion does not leak. Later
  // the destructor deletes just what unadopted_ still lists, including an object whose Serialize
  // threw.
  std::unique_ptr<VeskObject> created = rtc.create();
  VeskObject* object = created.get();
  loaded_.AddObject(object);
  unadopted_.Set(object, true);
  created.release();
  ++nextIndex_;
  reading_.push_back(object);
  // Pops on a throw as well, so reading_ holds just the objects whose Serialize is still running;
  // Adopt searches it.
  struct ReadingDone {
    std::vector<const VeskObject*>& reading;
    ~ReadingDone() { reading.pop_back(); }
  } done{reading_};
  object->Serialize(*this);
  return object;
}

// Returns null for a null record. A reference yields the same pointer again, and the archive stays
// the owner until one holder passes the object to Adopt.
VeskObject* Archive::ReadObject(const RuntimeClass* expected) {
  const std::uint16_t tag = ReadWord();
  if (tag == nullTag) return nullptr;
  if (tag == newClassTag) {
    const LoadEntry classEntry = ReadClassRecord();
    return ReadNewObject(classEntry, expected);
  }
  std::uint32_t index = tag;
  bool isClass = false;
  if (tag == bigObjectTag) {
    const std::uint32_t big = ReadDword();
    isClass = (big & bigClassTag) != 0;
    index = big & ~bigClassTag;
  } else if (tag & classTag) {
    isClass = true;
    index = tag & ~classTag;
  }
  const LoadEntry entry = LoadedEntry(index);
  if (isClass) {
    if (!entry.rtc) throw ArchiveError(Cause::badIndex, "class reference to an object");
    return ReadNewObject(entry, expected);
  }
  if (!entry.object) throw ArchiveError(Cause::badIndex, "object reference to a class");
  if (expected && !entry.object->IsKindOf(*expected))
    throw ArchiveError(Cause::wrongType, "an object of class " +
                                             std::string(entry.object->GetRuntimeClass().name) +
                                             " where " + std::string(expected->name) + " belongs");
  return entry.object;
}

std::unique_ptr<VeskObject> Archive::Adopt(VeskObject* object) {
  if (!object) return nullptr;
  // An object whose record is still being read would own itself.
  if (std::find(reading_.begin(), reading_.end(), object) != reading_.end())
    throw ArchiveError(Cause::unowned, "an object stored inside itself");
  if (!unadopted_.Erase(object)) throw ArchiveError(Cause::unowned, "an object stored in two places");
  return std::unique_ptr<VeskObject>(object);
}

// Elements may be null or repeated, as WriteObject handles both. The prefetch is for speed alone
// and has no effect on the bytes.
void Archive::WriteObjectList(std::span<VeskObject* const> objects) {
  WriteCount(objects.size());
  constexpr std::size_t lookAhead = 8;
  for (std::size_t i = 0; i < objects.size(); ++i) {
    if (i + lookAhead < objects.size() && objects[i + lookAhead])
      storedObjects_.Prefetch(objects[i + lookAhead]);
    WriteObject(objects[i]);
  }
}

std::vector<VeskObject*> Archive::ReadObjectList() {
  const std::size_t count = ReadCount(sizeof(std::uint16_t));
  std::vector<VeskObject*> objects;
  objects.reserve(count);
  for (std::size_t i = 0; i < count; ++i) objects.push_back(ReadObject());
  return objects;
}

// ReadObject accepts a null record, but here it is refused, so callers get an object or an
// exception.
std::unique_ptr<VeskObject> Archive::ReadOwnedElement(const RuntimeClass& expected) {
  std::unique_ptr<VeskObject> object = Adopt(ReadObject(&expected));
  if (!object) throw ArchiveError(Cause::wrongType, "an empty element in a list of " + std::string(expected.name));
  return object;
}

void Exchange(Archive& ar, std::string& value) {
  if (ar.IsStoring())
    ar.WriteString(value);
  else
    value = ar.ReadString();
}

}  // namespace vesk
