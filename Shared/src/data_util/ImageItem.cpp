/*
 * Carries bitmap images between files, streams and records, and manages the names of the bitmap
 * files that records refer to. A CImageItem holds pixels, a header block and possibly a file
 * location; AttachItem fills it from a record and WriteTo puts it back. PutImageToFile and
 * GetImageFromFile convert between such an item and the bytes of a bitmap file. New reference
 * files are made in a process-wide folder, which ScopedReferenceFolder sets for a time and then
 * restores.
 */
#include "data_util/ImageItem.h"

#include <stdlib.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <vector>

#include "com/com_bstr.h"
#include "com/error.h"
#include "shared/atlwfile.h"
#include "data_util/BitmapFile.h"
#include "data_util/BrevicObjects.h"
#include "data_util/DataErrors.h"
#include "data_util/FieldAccess.h"
#include "data_util/TreeCopy.h"
#include "data_util/TypeMarks.h"
#include "data_util/VariantHelpers.h"
#include "files/reading_file.h"
#include "files/replacing_file.h"

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kImageKey = "Image";
constexpr std::string_view kImportLocationKey = "~importLocation";

CStdString& referenceFolder() {
  static CStdString folder;
  return folder;
}

// The scope that records newly created files, or null outside any scope. Like the folder above it
// exists once per process and is shared by its threads.
ScopedReferenceFolder*& innermostScope() {
  static ScopedReferenceFolder* scope = nullptr;
  return scope;
}

bool hasField(IBrevic* record, std::string_view key) {
  LONG exists = 0;
  com::check(record->ExistsField(com::ComBSTR(key), &exists), IID_IBrevic);
  return exists != 0;
}

com::ComVariant fieldOf(IBrevic* record, std::string_view key) {
  com::ComVariant value;
  com::check(record->get_Field(com::ComBSTR(key), value.put()), IID_IBrevic);
  return value;
}

void putField(IBrevic* record, std::string_view key, const VARIANT& value) {
  com::check(record->put_Field(com::ComBSTR(key), value), IID_IBrevic);
}

// The attached array only borrows the variant's data; copying it gives an array that outlives the
// variant.
std::unique_ptr<CImageArray> ownedCopy(const VARIANT& value) {
  const CImageArray attached(value);
  return std::make_unique<CImageArray>(attached);
}

bool readFileBytes(const std::string& path, std::vector<uint8_t>& bytes) {
  try {
    const std::string read = files::ReadingFile(path).ReadAll();
    bytes.assign(read.begin(), read.end());
    return true;
  } catch (const files::FileError&) {
    return false;
  }
}

}  // namespace

// A location that is no regular file leaves the item empty. With copy set, the record read also
// names the file, so the item then has a location besides its pixels.
CImageItem::CImageItem(std::string_view location, bool copy) {
  std::error_code error;
  if (!fs::is_regular_file(fs::path(std::string(location)), error)) return;
  AttachItem(GetImageFromFile(com::ComVariant(location), copy).get());
}

CImageItem::CImageItem(const VARIANT& pixels, const VARIANT* headerBlock) : m_pPixels(ownedCopy(pixels)) {
  if (headerBlock) {
    m_pInfo = ownedCopy(*headerBlock);
    if (m_pInfo->ByteLength() < kFileHeaderSize + kInfoHeaderSize)
      throw com::ComError(E_INVALIDARG, GUID_NULL, "header block too short");
    // The header must agree with the pixels, so its size is taken from the array; a
    // one-dimensional array counts as a single row.
    SetImageSize(m_pInfo->data(), static_cast<int32_t>(m_pPixels->GetCount(1)),
                 static_cast<int32_t>(m_pPixels->Dims() >= 2 ? m_pPixels->GetCount(2) : 1));
  } else {
    m_pInfo = std::make_unique<CImageArray>(MakeBitmapInfo(*m_pPixels, nullptr));
  }
  std::memcpy(m_header.data(), m_pInfo->data(), kFileHeaderSize);
}

// Takes copies, so the item does not depend on the record afterwards. A record that has a location
// but no pixels leaves just the location in the item.
void CImageItem::AttachItem(IBrevic* record) {
  if (record == nullptr) return;
  if (HasLocation(record)) m_location = fieldOf(record, LocationKey()).toString();
  if (!hasField(record, kImageDataKey)) return;
  m_pPixels = ownedCopy(fieldOf(record, kImageDataKey));
  if (hasField(record, kImageInfoKey)) m_pInfo = ownedCopy(fieldOf(record, kImageInfoKey));
  // A header block that is missing or too short for both headers is replaced by one built from the
  // pixels, since later code reads header fields from it without checking the length.
  if (!m_pInfo || m_pInfo->ByteLength() < kFileHeaderSize + kInfoHeaderSize)
    m_pInfo = std::make_unique<CImageArray>(MakeBitmapInfo(*m_pPixels, nullptr));
  std::memcpy(m_header.data(), m_pInfo->data(), kFileHeaderSize);
}

// Needs m_header filled with the file header. Bytes 10 to 13 of a bitmap file give the offset of
// the pixels, which is also the length of everything before them: with a 40-byte info header and
// no colour table that is 14 + 40 = 54.
bool CImageItem::CreateInfoData() {
  const uint32_t length = ReadLittle32(m_header.data() + 10);
  if (ReadLittle16(m_header.data()) != kBitmapMark || length < kFileHeaderSize) return false;
  m_pInfo = std::make_unique<CImageArray>();
  const SAFEARRAYBOUND bound{length, 0};
  return m_pInfo->Create(1, &bound);
}

// Needs the header block to be filled already, because the array's shape is worked out from the
// info header in it.
bool CImageItem::CreateImageData() {
  if (!m_pInfo || m_pInfo->ByteLength() < kFileHeaderSize + kInfoHeaderSize) return false;
  int64_t bytesPerRow = 0;
  int64_t rows = 0;
  BitmapGeometry(InfoHeaderOf(m_pInfo->data()), bytesPerRow, rows);
  // The sizes are held in 64 bits, so one too large for an array bound is noticed before the casts
  // below could cut it.
  if (bytesPerRow < 0 || bytesPerRow > UINT32_MAX || rows > UINT32_MAX) return false;
  m_pPixels = std::make_unique<CImageArray>();
  const SAFEARRAYBOUND bounds[2] = {{static_cast<ULONG>(bytesPerRow), 0}, {static_cast<ULONG>(rows), 0}};
  return m_pPixels->Create(2, bounds);
}

com::ComPtr<IBrevic> CImageItem::ToRecord() const {
  com::ComPtr<IBrevic> record = CreateBrevic();
  WriteTo(record.get());
  return record;
}

void CImageItem::WriteTo(IBrevic* record) const {
  com::check(record->put_Info(com::ComVariant(kBitmapType)), IID_IBrevic);
  // A location takes the place of the image data: the record then refers to the file, and fields
  // left from an earlier image are removed so that they cannot contradict it.
  if (!m_location.empty()) {
    putField(record, LocationKey(), com::ComVariant(std::string_view(m_location)));
    for (std::string_view key : {kImageDataKey, kImageInfoKey, std::string_view("size")})
      com::check(record->Remove(com::ComBSTR(key)), IID_IBrevic);
    return;
  }
  if (m_pPixels) putField(record, kImageDataKey, m_pPixels->GetVariant());
  if (m_pInfo) putField(record, kImageInfoKey, m_pInfo->GetVariant());
}

com::ComVariant CImageItem::GetData() const {
  return m_pPixels ? m_pPixels->GetVariant() : com::ComVariant();
}

// Returns the name the image can be found under. Without a file name, an item that has a location
// is not written again; otherwise a temporary file is created and then filled.
CStdString CImageItem::Save(std::string_view fileName) {
  if (fileName.empty() && !m_location.empty()) return m_location;
  const CStdString name = fileName.empty() ? NewTempReference(-1) : CStdString(fileName);
  if (!PutImageToFile(com::ComVariant(std::string_view(name)), ToRecord().get())) {
    // Where the report returns instead of throwing, the throw below still ends the save.
    const HRESULT hr = ThrowErrorFile(CFileException::genericException, name);
    throw com::ComError(hr);
  }
  return name;
}

com::ComPtr<IBrevic> NewImageItem(IBrevic* image) {
  com::ComPtr<IBrevic> wrapper = CreateBrevic();
  com::check(wrapper->putref_subItem(com::ComBSTR(kImageKey), image), IID_IBrevic);
  return wrapper;
}

// Without copy the caller gets the wrapper's own image object, so changes to it show in the
// wrapper. A wrapper without an image gives null, not an error.
com::ComPtr<IBrevic> ReadImageItem(IBrevic* wrapper, bool copy) {
  if (wrapper == nullptr) return nullptr;
  com::ComPtr<IBrevic> image;
  if (FAILED(wrapper->get_subItem(com::ComBSTR(kImageKey), image.put())) || !image) return nullptr;
  if (!copy) return image;
  com::ComPtr<IBrevic> copied = CopyObject(image.get()).as<IBrevic>();
  // The copy gets its location from the wrapper's import location, not from the image it was
  // copied from.
  putField(copied.get(), LocationKey(), fieldOf(wrapper, kImportLocationKey));
  return copied;
}

bool PutImageToFile(const VARIANT& fileName, IBrevic* image) {
  if (image == nullptr) return false;
  CImageItem item;
  item.AttachItem(image);
  // A variant holding an object with IStream is the target itself; anything else is read as a file
  // name. For a stream the name stays empty.
  const com::ComPtr<IStream> stream =
      com::ComPtr<IUnknown>(ObjectFromVariant<IUnknown>(fileName)).as<IStream>();
  const std::string name = stream ? std::string() : com::ComVariant(fileName).toString();
  const std::vector<uint8_t> bytes = BitmapFileBytes(item, name);
  if (stream) {
    ULONG written = 0;
    // A stream may succeed and still take fewer bytes than offered, so the count is compared too.
    return SUCCEEDED(stream->Write(bytes.data(), static_cast<ULONG>(bytes.size()), &written)) &&
           written == bytes.size();
  }
  files::ReplaceFile(name, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
  return true;
}

com::ComPtr<IBrevic> GetImageFromFile(const VARIANT& fileName, bool copy) {
  const com::ComPtr<IStream> stream =
      com::ComPtr<IUnknown>(ObjectFromVariant<IUnknown>(fileName)).as<IStream>();
  std::vector<uint8_t> bytes;
  std::string name;
  if (stream) {
    bytes = com::readAllBytes(stream.get());
  } else {
    name = com::ComVariant(fileName).toString();
    // A file that cannot be read gives null without a report, while content that is no readable
    // bitmap is reported first.
    if (!readFileBytes(name, bytes)) return nullptr;
  }
  CImageItem item;
  if (!ReadBitmapBytes(item, bytes)) {
    ThrowErrorFile(CFileException::invalidFile, name.empty() ? std::string_view("stream") : name);
    return nullptr;
  }
  com::ComPtr<IBrevic> image = item.ToRecord();
  // Pixels and location are both in the record here. Once an item attached to it is written back,
  // only the location remains.
  if (copy && !name.empty()) putField(image.get(), LocationKey(), com::ComVariant(std::string_view(name)));
  return image;
}

com::ComPtr<IBrevics> ImportFile(const VARIANT& fileName, std::string_view format, IDispatch* connection) {
  const com::ComPtr<IDispatch> used = connection ? com::ComPtr<IDispatch>(connection) : CreateDataConnection();
  com::ComVariant count;
  const com::ComVariant arguments[] = {com::ComVariant(fileName), com::ComVariant(format)};
  // The connection is driven by member names through IDispatch, so any object with a matching
  // Import and Items will do. Import must run first, as Items then supplies what it brought in.
  com::check(InvokeMember(count, used.get(), com::ComVariant("Import"), arguments));
  if (count.toInt32() <= 0) return nullptr;
  com::ComVariant held;
  com::check(InvokeMember(held, used.get(), com::ComVariant("Items")));
  const com::ComPtr<IBrevics> items = ObjectFromVariant<IUnknown>(held).as<IBrevics>();
  com::ComPtr<IBrevics> result = CreateBrevics();
  // The caller gets a new collection instead of the one the connection holds.
  com::check(result->Append(items.get()), IID_IBrevics);
  return result;
}

CStdString ReferenceFolder() { return referenceFolder(); }

// Saves the current folder and scope before replacing them, so scopes can be nested. They must end
// in reverse order, as local variables do, or an outer value would be restored too early.
ScopedReferenceFolder::ScopedReferenceFolder(std::string_view folder)
    : previous_(referenceFolder()), outer_(innermostScope()) {
  referenceFolder() = CStdString(folder);
  innermostScope() = this;
}

ScopedReferenceFolder::~ScopedReferenceFolder() {
  referenceFolder() = previous_;
  innermostScope() = outer_;
}

// Must be called explicitly, as ending the scope keeps the files. Files that cannot be removed are
// passed over, and a second call finds an empty list.
void ScopedReferenceFolder::DiscardCreatedFiles() {
  std::error_code ignored;
  for (const std::string& path : created_) fs::remove(path, ignored);
  created_.clear();
}

namespace {

fs::path referenceBase() {
  const CStdString& folder = referenceFolder();
  return folder.empty() ? fs::temp_directory_path() : fs::path(std::string(folder));
}

}  // namespace

// The result depends on the kind. For a file /tmp/BAa1b2c3.bmp, kind 0 gives "&" and the full
// path, kind 1 gives "%BAa1b2c3", kind 2 gives "^BAa1b2c3", and other kinds give the plain path.
CStdString NewTempReference(int kind) {
  std::string pattern = (referenceBase() / "BAXXXXXX.bmp").string();
  // Replaces the six X in place and creates the file, which reserves the name. The 4 is the length
  // of ".bmp", which stays at the end.
  const int descriptor = ::mkstemps(pattern.data(), 4);
  if (descriptor < 0) {
    const HRESULT hr = ThrowErrorFile(CFileException::genericException, pattern);
    throw com::ComError(hr);
  }
  ::close(descriptor);
  const fs::path path(pattern);
  if (kind == 1 || kind == 2) {
    // These kinds need just a fresh name, so the file is removed again and not recorded in the
    // scope.
    fs::remove(path);
    return CStdString(kind == 1 ? "%" : "^") + path.stem().string();
  }
  // The innermost scope remembers the file, so DiscardCreatedFiles can remove it if the work
  // around it fails.
  if (ScopedReferenceFolder* scope = innermostScope()) scope->created_.push_back(path.string());
  return CStdString(kind == 0 ? "&" : "") + path.string();
}

CStdString ResolveReference(std::string_view name) {
  // Normalizing first cancels inner steps: "a/../b.bmp" becomes "b.bmp" and is accepted, while
  // "a/../../b.bmp" becomes "../b.bmp" and gives an empty result below. Empty and absolute names
  // give an empty result too.
  const fs::path relative = fs::path(std::string(name)).lexically_normal();
  if (name.empty() || relative.is_absolute() || relative.has_root_name()) return {};
  for (const fs::path& part : relative)
    if (part == "..") return {};
  return (referenceBase() / relative).string();
}
