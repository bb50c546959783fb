/*
 * Carries a bitmap between a file and the image record below the file's record. Prepare does the
 * reading, so Read has nothing left to do; for export OpenExportOutput must run before Write, as
 * it fills the bytes that Write puts out.
 */
#include "HandleBitmap.h"

#include "ConnectionState.h"
#include "com/com_bstr.h"
#include "com/error.h"
#include "corvane/IDataConnection.h"
#include "data_util/BitmapFile.h"
#include "data_util/BrevicObjects.h"
#include "data_util/DataErrors.h"
#include "data_util/ImageItem.h"
#include "data_util_strings.h"
#include "shared/atlwfile.h"

namespace corvane {
namespace {

constexpr std::string_view kImageKey = "Image";
constexpr std::size_t kChunk = 1 << 16;

}  // namespace

bool HandleBitmap::Prepare() {
  std::vector<uint8_t> bytes;
  // A read shorter than a chunk ends the loop. A file of exactly 65536 bytes takes a second read
  // that gets 0, and the resize after it cuts the unused room off again.
  for (std::size_t got = kChunk; got == kChunk;) {
    const std::size_t at = bytes.size();
    bytes.resize(at + kChunk);
    got = ReadBytes(bytes.data() + at, kChunk);
    bytes.resize(at + got);
  }
  CImageItem xbm;
  if (!ReadBitmapBytes(xbm, bytes)) {
    RemoveItem();
    throw CFileException(CFileException::invalidFile, -1, State().fileName);
  }
  xbm.WriteTo(NewChildItem(Item(), kImageKey).get());
  return true;
}

bool HandleBitmap::Import() {
  Scan();
  return false;
}

bool HandleBitmap::OpenExportOutput() {
  com::ComPtr<IBrevic> image;
  if (!Item() || FAILED(Item()->get_subItem(com::ComBSTR(kImageKey), image.put())) || !image)
    throw com::ComError(DISP_E_EXCEPTION, IID_IDataConnection,
                        DataText(data_util::IDS_FIELD_NOTFOUND, {kImageKey}));
  CImageItem xbm;
  xbm.AttachItem(image.get());
  if (!xbm.info() || !xbm.pixels()) throw CFileException(CFileException::invalidFile, -1, State().fileName);
  // Built before the target is opened, so that an exception here leaves the target unopened.
  bytes_ = BitmapFileBytes(xbm, State().fileName);
  return OpenOutput(State().fileName);
}

bool HandleBitmap::Write() {
  WriteBytes(bytes_.data(), bytes_.size());
  return false;
}

}  // namespace corvane
