/*
 * Derives a MIME type from the content of a buffer alone. The first matching signature in table
 * order wins; without one, the absence of unusual control characters decides between plain text
 * and a general binary type.
 */
#include <algorithm>
#include <string_view>

#include "data_util/TextFiles.h"

namespace {

// The bytes are a string_view because some signatures contain zeros: built without its explicit
// length, "MM\0*" would shrink to "MM".
struct Signature {
  std::string_view leadingBytes;
  const char* mimeType;
};

// Leading bytes of the formats the system meets, most specific first.
constexpr Signature kSignatures[] = {
    {"BM", "image/bmp"},
    {"\x89PNG\r\n\x1a\n", "image/png"},
    {"GIF87a", "image/gif"},
    {"GIF89a", "image/gif"},
    {"\xFF\xD8\xFF", "image/jpeg"},
    {std::string_view("II*\0", 4), "image/tiff"},
    {std::string_view("MM\0*", 4), "image/tiff"},
    {"%PDF-", "application/pdf"},
    {std::string_view("PK\x03\x04", 4), "application/zip"},
    {std::string_view("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8), "application/x-ole-storage"},
    {"<?xml", "text/xml"},
};

bool looksLikeText(std::string_view bytes) {
  return std::none_of(bytes.begin(), bytes.end(), [](char c) {
    // Without the unsigned cast, bytes from 0x80 up could be negative and count as control
    // characters.
    const auto byte = static_cast<unsigned char>(c);
    return byte < 0x20 && byte != '\t' && byte != '\n' && byte != '\r' && byte != '\f';
  });
}

}  // namespace

CStdString MimeTypeOf(const void* buffer, std::size_t size) {
  if (buffer == nullptr || size == 0) return {};
  const std::string_view bytes(static_cast<const char*>(buffer), size);
  for (const Signature& signature : kSignatures)
    if (bytes.starts_with(signature.leadingBytes)) return signature.mimeType;
  return looksLikeText(bytes) ? "text/plain" : "application/octet-stream";
}
