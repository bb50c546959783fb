/*
 * Moves records, collections and XML nodes between memory, files and stylesheets. Process
 * optionally runs the select and transform stylesheets, then asks the extract stylesheet for the
 * kind of the result and builds the matching object from it. Loading a file goes through Process
 * without a transformation; saving writes a record or collection to XML first, or takes a node as
 * it stands. Processors are created on demand and kept per DocumentProcessor, so parameters are
 * set again before each run.
 */
#include "data_util/DocumentProcessor.h"

#include "com/com_bstr.h"
#include "com/error.h"
#include "data_util/BrevicObjects.h"
#include "data_util/BrevicXml.h"
#include "data_util/DataErrors.h"
#include "data_util/DataFormats.h"
#include "data_util/Environment.h"
#include "data_util/ImageItem.h"
#include "data_util/TextFiles.h"
#include "data_util/XmlDocuments.h"
#include "shared/util_dialog.h"
#include "shared/util_path.h"

namespace {

bool IsStylesheetSlot(int id) { return id >= IDR_MODIFY && id <= IDR_SELECT; }

com::ComVariant NumberVariant(short value) {
  com::ComVariant number;
  number.vt = VT_I2;
  number.iVal = value;
  return number;
}

// Automation passes an omitted optional argument as VT_ERROR, so that counts as not given, just
// like VT_EMPTY.
bool IsGiven(const VARIANT& value) { return value.vt != VT_ERROR && value.vt != VT_EMPTY; }

// The file name to use: given with a folder, or settled with the dialog of
// `mode` (0 save, 1 open); empty when the user cancels.
CStdString SettleFileName(std::string_view fileName, bool nameGiven, int mode) {
  CStdString folder, file;
  if (nameGiven) {
    SplitFolderFile(CStdString(fileName).c_str(), folder, file);
    // A given name skips the dialog only if it has a folder: "data/a.xml" is used as it is, while
    // "a.xml" still goes to FullPath.
    if (!folder.empty()) return CStdString(fileName);
  }
  return FullPath(fileName, mode, FilterFromExtension("xml") + FilterFromExtension("htm"));
}

}  // namespace

DocumentProcessor::DocumentProcessor(int id) {
  // Creates the processor for a stylesheet id up front; with another id nothing is prepared and
  // processors appear on first use.
  if (IsStylesheetSlot(id)) Processor(id);
}

XslProcessor& DocumentProcessor::Processor(int id) {
  XslProcessorPtr& slot = processors_[id];
  if (!slot) slot = NewProcessor(id, TemplateFolder());
  return *slot;
}

CStdString DocumentProcessor::ExtractInfo(IXMLDOMNode* document, short item) {
  XslProcessor& extract = Processor(IDR_EXTRACT);
  AddProcessorParam(extract, "command", com::ComVariant("info"));
  AddProcessorParam(extract, "tableItem", NumberVariant(item));
  return RunProcessor(extract, document) ? CStdString(extract.Output()) : CStdString();
}

// Positive kinds are read into objects and negative ones stay XML documents; 0 means unknown, also
// when the extract run fails and gives an empty name. The comparison is case-sensitive.
int DocumentProcessor::ElementKind(IXMLDOMNode* document) {
  const CStdString name = ExtractInfo(document, 0);
  if (name == "Brevic") return 1;
  if (name == "Brevics") return 2;
  if (name == "table") return -1;
  if (name == "DIV") return -2;
  return 0;
}

com::ComPtr<IXMLDOMDocument> DocumentProcessor::TransformDepth(IXMLDOMDocument* document, short depth,
                                                              std::string_view id) {
  XslProcessor& transform = Processor(IDR_TRANSFORM);
  AddProcessorParam(transform, "depth", NumberVariant(depth));
  AddProcessorParam(transform, "id", com::ComVariant(std::string(id).c_str()));
  return TransformNode(document, transform, nullptr, "ProcessDocument");
}

com::ComPtr<IXMLDOMDocument> DocumentProcessor::SelectById(IXMLDOMNode* document, const VARIANT& id) {
  XslProcessor& select = Processor(IDR_SELECT);
  // The id is set even when none is given, since the kept processor may have served an earlier
  // call with another id.
  AddProcessorParam(select, "id", IsGiven(id) ? id : com::ComVariant(""));
  const auto output = NewXMLDocument();
  return TransformNode(document, select, output.get(), "Select");
}

// With an id, the part is selected first and then transformed to the given depth; without one the
// whole document is transformed with depth 0 and the depth argument has no effect. An empty
// variant comes back when a step yields no document or the kind is unknown.
com::ComVariant DocumentProcessor::Process(IXMLDOMDocument* document, bool transform, short depth,
                                           const VARIANT& id) {
  com::ComPtr<IXMLDOMDocument> current(document);
  if (transform) {
    if (IsGiven(id)) {
      current = SelectById(current.get(), id);
      if (current) current = TransformDepth(current.get(), depth, "");
    } else {
      current = TransformDepth(current.get(), 0, "");
    }
    if (!current) return {};
  }
  switch (ElementKind(current.get())) {
    case 1: {
      const auto record = CreateBrevic();
      ReadBrevicFromXML(current.get(), record.get());
      return VariantFromObject(record.get());
    }
    case 2: {
      const auto collection = CreateBrevics();
      ReadBrevicFromXML(current.get(), collection.get());
      return VariantFromObject(collection.get());
    }
    case -1:
    case -2:
      return VariantFromObject(current.get());
    default:
      return {};
  }
}

void SaveObjectToFile(const VARIANT& object, std::string_view fileName, bool nameGiven) {
  const auto unknown = ObjectFromVariant<IUnknown>(object);
  if (!unknown) return;
  // The path must be settled before the XML is built, because writing the record needs the target
  // folder for its bitmaps.
  const CStdString path = SettleFileName(fileName, nameGiven, 0);
  if (path.empty()) return;
  CStdString folder, file;
  SplitFolderFile(path.c_str(), folder, file);
  const auto document = NewXMLDocument();
  com::ComPtr<IXMLDOMNode> node;
  {
    // Bitmap files of image records get their names in the file's folder;
    // the folder is reset however the writing ends.
    const ScopedReferenceFolder bitmaps(folder);
    switch (DispatchKind(unknown.get(), nullptr, nullptr, &node)) {
      case KIND_RECORD:
      case KIND_COLLECTION:
        _WriteXMLNodeFromBrevic(document.get(), unknown.get(), nullptr, std::nullopt, true);
        // A record or collection is saved as the whole new document. A node keeps the pointer
        // DispatchKind supplied, and other objects are left unsaved without a report.
        node = document;
        break;
      case KIND_NODE:
        break;
      default:
        return;
    }
  }
  com::ComBSTR xml;
  com::check(node->get_xml(xml.put()), IID_IXMLDOMNode);
  // The servers' form reports and returns; the failure must not pass for a save.
  if (!WriteTextFile(xml.str(), path)) throw com::ComError(DISP_E_EXCEPTION);
}

com::ComVariant LoadObjectFromFile(std::string_view fileName, bool nameGiven) {
  const CStdString path = SettleFileName(fileName, nameGiven, 1);
  // With a given name, a missing file or an empty path yields a new empty record; without one the
  // result is an empty variant, which tells the caller that nothing was loaded.
  if (path.empty() || !FileExists(path)) return nameGiven ? VariantFromObject(CreateBrevic().get()) : com::ComVariant();
  com::ComPtr<IXMLDOMDocument> document;
  if (!LoadXMLFile(document, path)) {
    // A damaged file is no new record: the servers' form reports and returns.
    ThrowDataError(DATA_ERROR_FILE, ParseErrorMessage(document.get(), path));
    throw com::ComError(DISP_E_EXCEPTION);
  }
  // The file's content is taken as it is, so depth and id play no part here.
  return DocumentProcessor().Process(document.get(), false, 0, com::ComVariant());
}

// Applies a caller's stylesheet to an object by way of a temporary XML document. The caller sets
// the stylesheet's parameters beforehand.
com::ComPtr<IXMLDOMDocument> ProcessDocument(IUnknown* object, XslProcessor& stylesheet) {
  const auto document = NewXMLDocument();
  _WriteXMLNodeFromBrevic(document.get(), object, nullptr, std::nullopt, true);
  return TransformNode(document.get(), stylesheet, nullptr, "ProcessDocument");
}
