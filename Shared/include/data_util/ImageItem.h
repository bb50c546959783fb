#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "brevic/IBrevic.h"
#include "com/com_variant.h"
#include "com/ptr.h"
#include "data_util/BitmapInfo.h"
#include "data_util/ImageArray.h"
#include "shared/stdstring.h"

// An image held in memory, and the records that carry images: a record with
// Info "Bitmap" holding "~ImageData" (the pixel array, bytes per row by rows)
// and "~ImageInfo" (the header block), or only "location", the file the
// image stands for.

inline constexpr std::string_view kImageDataKey = "~ImageData";
inline constexpr std::string_view kImageInfoKey = "~ImageInfo";

class CImageItem {
public:
  CImageItem() = default;
  // The image of the bitmap file when it can be read; empty otherwise.
  CImageItem(std::string_view location, bool copy);
  // A copy of the pixel array (a byte array of two dimensions) with a copy
  // of `headerBlock` sized to it, or the grey header block without one.
  explicit CImageItem(const VARIANT& pixels, const VARIANT* headerBlock = nullptr);
  CImageItem(const CImageItem&) = delete;
  CImageItem& operator=(const CImageItem&) = delete;

  // Takes "location" and copies of the arrays of an image record; nothing
  // for a null record.
  void AttachItem(IBrevic* record);
  // The header block of bfOffBits bytes, after the file header was read.
  bool CreateInfoData();
  // The pixel array by the geometry of the header block.
  bool CreateImageData();

  // A new image record.
  com::ComPtr<IBrevic> ToRecord() const;
  // Info "Bitmap"; with a location "location" only, else the arrays.
  void WriteTo(IBrevic* record) const;
  // The pixel array; VT_EMPTY without one.
  com::ComVariant GetData() const;
  // The file holding the image: the location when no name is given and the
  // image has one (nothing written); otherwise the image is written to the
  // name, or to a new temporary name when none is given. Throws a file
  // error when it cannot be written.
  CStdString Save(std::string_view fileName);

  std::array<uint8_t, kFileHeaderSize> m_header{};
  CImageArray* info() const { return m_pInfo.get(); }
  CImageArray* pixels() const { return m_pPixels.get(); }
  const CStdString& location() const { return m_location; }

private:
  std::unique_ptr<CImageArray> m_pInfo;
  std::unique_ptr<CImageArray> m_pPixels;
  CStdString m_location;
};

// A wrapper record holding the image under "Image".
com::ComPtr<IBrevic> NewImageItem(IBrevic* image);
// The wrapper's image record itself, or with `copy` a deep copy whose
// "location" is the wrapper's "~importLocation".
com::ComPtr<IBrevic> ReadImageItem(IBrevic* wrapper, bool copy);

// Writes the image record as a bitmap file to `fileName`, a file name or a
// stream (VT_UNKNOWN). False when the stream takes it not; a file that cannot
// be written throws files::FileError and is left as it was.
bool PutImageToFile(const VARIANT& fileName, IBrevic* image);
// The image record of a bitmap file or stream; null when there is none or
// the bytes are no bitmap (a file error is reported then).
com::ComPtr<IBrevic> GetImageFromFile(const VARIANT& fileName, bool copy);

// Imports `fileName` (a file name, pattern or stream) in the data format
// through `connection`, or a new data connection when it is null: a new
// collection holding the connection's records after the import, or null when
// it read none. The connection's failures throw com::ComError.
com::ComPtr<IBrevics> ImportFile(const VARIANT& fileName, std::string_view format,
                                 IDispatch* connection = nullptr);

// The folder that holds the bitmap files value texts refer to; empty means
// the system's temporary folder. One setting per process.
CStdString ReferenceFolder();
// Sets the folder while it lives, and keeps the names of the bitmap files
// NewTempReference makes meanwhile, so that a failed save can remove them.
class ScopedReferenceFolder {
public:
  explicit ScopedReferenceFolder(std::string_view folder);
  ~ScopedReferenceFolder();
  ScopedReferenceFolder(const ScopedReferenceFolder&) = delete;
  ScopedReferenceFolder& operator=(const ScopedReferenceFolder&) = delete;
  // Removes the files made while this was the innermost scope.
  void DiscardCreatedFiles();

private:
  friend CStdString NewTempReference(int kind);
  CStdString previous_;
  ScopedReferenceFolder* outer_;
  std::vector<std::string> created_;
};
// A new unique name in the reference folder (prefix "BA"):
//   0  "&" and the full path of a new ".bmp" file
//   1  "%" and the bare name, 2 "^" and the bare name (no file is left)
//   other  the full path of a new ".bmp" file
// The ".bmp" file is created empty, so that no other caller gets its name.
CStdString NewTempReference(int kind);
// The file a reference text (after its "&") names: a relative name inside the
// reference folder. Empty for an absolute name or one that leaves the folder.
CStdString ResolveReference(std::string_view name);
