/*
 * Saves a record or collection as XML and reads it back, by way of a DOM node, a file or a stream.
 * Saving builds a document in documentOf, and reading ends in readWhole once the text or value has
 * been accepted as XML. The file functions also keep a ScopedReferenceFolder for the XML file's
 * folder alive during the conversion. Each public function that converts catches ComError, traces
 * it and returns an HRESULT instead.
 */
#include "XmlPersistence.h"

#include <filesystem>

#include "com/com_bstr.h"
#include "com/com_variant.h"
#include "com/error.h"
#include "data_util/BrevicObjects.h"
#include "data_util/BrevicXml.h"
#include "data_util/ImageItem.h"
#include "data_util/TextFiles.h"
#include "data_util/TreeCopy.h"
#include "data_util/TypeMarks.h"
#include "data_util/XmlDocuments.h"
#include "files/reading_file.h"
#include "shared/util_trace.h"

namespace fs = std::filesystem;

namespace brevic {
namespace {

void traceFailure(const com::ComError& error) { DebugOutput(std::string(error.what()) + "\n"); }

// Made absolute first, because the parent of a bare name such as "a.xml" would be an empty path.
CStdString folderOf(std::string_view path) {
  return fs::absolute(fs::path(std::string(path))).parent_path().string();
}

com::ComPtr<IXMLDOMDocument> documentOf(IUnknown* self) {
  const auto document = NewXMLDocument();
  _WriteXMLNodeFromBrevic(document.get(), self, nullptr, std::nullopt, true);
  return document;
}

// Reads into a fresh object first, so that XML that fails halfway leaves
// `self` as it was.
void readWhole(IUnknown* self, IXMLDOMNode* node, CStdString& storageKey) {
  com::ComPtr<IBrevic> record;
  com::ComPtr<IBrevics> collection;
  const int kind = DispatchKind(self, &record, &collection);
  CStdString key;
  if (kind == KIND_RECORD) {
    const auto fresh = CreateBrevic();
    ReadBrevicFromXML(node, fresh.get(), &key);
    CopyType(fresh.get(), self);
    CopyKeys(fresh.get(), record.get(), true);
  } else if (kind == KIND_COLLECTION) {
    const auto fresh = CreateBrevics();
    ReadBrevicFromXML(node, fresh.get(), &key);
    CopyType(fresh.get(), self);
    com::check(collection->Append(fresh.get()), IID_IBrevics);
  }
  // Assigned last, so that an exception above leaves the caller's key as it was. An object that is
  // neither record nor collection reads nothing and gets an empty key.
  storageKey = key;
}

// A text that is no XML document, or one refused as too large when expanded
// or too deeply nested, fails the read with a message naming its source.
HRESULT refuseText(IXMLDOMDocument* document, std::string_view source) {
  return com::reportError(E_FAIL, GUID_NULL, ParseErrorMessage(document, source));
}

}  // namespace

HRESULT GetNodeOf(IUnknown* self, VARIANT* pVal) {
  if (!pVal) return E_POINTER;
  // Done before anything can fail, so the caller may clear the variant after an error too.
  VariantInit(pVal);
  try {
    const com::ComPtr<IUnknown> document = documentOf(self).as<IUnknown>();
    // VariantCopy takes a reference for the caller, which keeps the document alive after the local
    // pointers are gone.
    return VariantCopy(pVal, &static_cast<const VARIANT&>(com::ComVariant(document.get())));
  } catch (const com::ComError& error) {
    traceFailure(error);
    return error.hr();
  }
}

HRESULT PutNodeInto(IUnknown* self, const VARIANT& value, CStdString& storageKey) {
  const auto object = ObjectFromVariant<IUnknown>(value);
  com::ComPtr<IXMLDOMNode> node;
  if (!object || DispatchKind(object.get(), nullptr, nullptr, &node) != KIND_NODE) return E_INVALIDARG;
  try {
    readWhole(self, node.get(), storageKey);
    return S_OK;
  } catch (const com::ComError& error) {
    traceFailure(error);
    return E_INVALIDARG;
  }
}

bool IsXmlFileName(std::string_view path) {
  const std::string extension = fs::path(std::string(path)).extension().string();
  // Setting bit 0x20 turns an ASCII capital into its small letter: 'X' is 0x58 and becomes 0x78. A
  // file named just ".xml" gives false, since std::filesystem sees no extension in it.
  return extension.size() == 4 && extension[0] == '.' && (extension[1] | 0x20) == 'x' &&
         (extension[2] | 0x20) == 'm' && (extension[3] | 0x20) == 'l';
}

HRESULT SaveXmlFile(IUnknown* self, std::string_view path) {
  // Has to exist before documentOf runs, which can create files beside the XML, and has to outlast
  // the save, so that those files can be discarded when either step fails.
  ScopedReferenceFolder folder(folderOf(path));
  com::ComPtr<IXMLDOMDocument> document;
  try {
    document = documentOf(self);
  } catch (const com::ComError& error) {
    traceFailure(error);
    folder.DiscardCreatedFiles();
    return S_FALSE;
  } catch (...) {
    // Exceptions other than ComError go on to the caller, but the files created so far are removed
    // first.
    folder.DiscardCreatedFiles();
    throw;
  }
  // The document's save leaves the file whole or as it was, and says why.
  const HRESULT hr = document->save(com::ComBSTR(path));
  if (FAILED(hr)) folder.DiscardCreatedFiles();
  return hr;
}

HRESULT LoadXmlFile(IUnknown* self, std::string_view path, CStdString& storageKey) {
  // Refused, not read: a named pipe would never end.
  std::error_code missing;
  // Stands outside the try block so that its exception reaches the caller instead of becoming
  // S_FALSE. A path that does not exist skips the check and is left to ReadTextFile.
  if (fs::exists(std::string(path), missing)) files::CheckRegularFile(std::string(path));
  try {
    CStdString text;
    if (!ReadTextFile(text, path)) return S_FALSE;
    const auto document = NewXMLDocument();
    if (!LoadXML(document.get(), text, path)) return refuseText(document.get(), path);
    const ScopedReferenceFolder folder(folderOf(path));
    readWhole(self, document.get(), storageKey);
    return S_OK;
  } catch (const com::ComError& error) {
    traceFailure(error);
    return S_FALSE;
  }
}

HRESULT SaveXmlStream(IUnknown* self, IStream* stream) {
  try {
    com::ComBSTR xml;
    com::check(documentOf(self)->get_xml(xml.put()), IID_IXMLDOMNode);
    const std::string text = xml.str();
    ULONG written = 0;
    const HRESULT hr = stream->Write(text.data(), static_cast<ULONG>(text.size()), &written);
    // A stream may take fewer bytes than asked for and still report success; such a short write is
    // returned as STG_E_MEDIUMFULL.
    return FAILED(hr) ? hr : written == text.size() ? S_OK : STG_E_MEDIUMFULL;
  } catch (const com::ComError& error) {
    traceFailure(error);
    return S_FALSE;
  }
}

// Sets no reference folder, unlike LoadXmlFile, as a stream has no path; `source` goes only to the
// parser and the error message.
HRESULT LoadXmlStream(IUnknown* self, IStream* stream, std::string_view source) {
  try {
    const std::vector<uint8_t> bytes = com::readAllBytes(stream);
    const auto document = NewXMLDocument();
    if (!LoadXML(document.get(), std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()),
                 source))
      return refuseText(document.get(), source);
    CStdString ignoredKey;
    readWhole(self, document.get(), ignoredKey);
    return S_OK;
  } catch (const com::ComError& error) {
    traceFailure(error);
    return S_FALSE;
  }
}

}  // namespace brevic
