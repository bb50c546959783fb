#pragma once

#include "com/bstr.h"
#include "com/hresult.h"
#include "com/stream.h"
#include "com/unknown.h"
#include "com/variant.h"
#include "shared/stdstring.h"

namespace brevic {

// The XML persistence of a record or collection `self` (Brevic XML form).
// `storageKey` is the class's storage key: reading replaces it by the
// element's "Key".

// The object as a new XML document (VT_UNKNOWN).
HRESULT GetNodeOf(IUnknown* self, VARIANT* pVal);
// Reads the object from an XML node; E_INVALIDARG, nothing changed, for any
// other value or for XML that does not read (an unknown type, a bad value).
HRESULT PutNodeInto(IUnknown* self, const VARIANT& value, CStdString& storageKey);
// Whether the file name ends in ".xml", whatever the case.
bool IsXmlFileName(std::string_view path);
// Writes the object as a UTF-8 XML file; bitmap files of its byte arrays and
// images go beside it. S_FALSE, the file untouched, when the object has no
// XML form; a file that cannot be written fails with error information
// naming it and the system's reason (com::hresultOf), the file untouched.
HRESULT SaveXmlFile(IUnknown* self, std::string_view path);
// Reads the object from an XML file; nothing changed, E_FAIL with a message
// naming the file when its text is no XML document or is refused (see
// XmlParsing.h), S_FALSE when it cannot be read or does not read.
// What exists but is no regular file (a named pipe) throws files::FileError.
HRESULT LoadXmlFile(IUnknown* self, std::string_view path, CStdString& storageKey);

// Writes the object's XML text (UTF-8) into a stream from its position;
// S_FALSE when the object has no XML form, else the stream's failure.
HRESULT SaveXmlStream(IUnknown* self, IStream* stream);
// Reads the object from the XML text of a whole stream, leaving the class's
// storage key alone; nothing changed, E_FAIL with a message naming `source`
// when the text is no XML document or is refused, S_FALSE when it does not
// read.
HRESULT LoadXmlStream(IUnknown* self, IStream* stream, std::string_view source);

}  // namespace brevic
