#pragma once

#include <map>
#include <string_view>

#include "com/com_variant.h"
#include "com/ptr.h"
#include "data_util/XmlNode.h"
#include "data_util/XslProcessor.h"
#include "shared/stdstring.h"

// The select, extract, modify and transform stylesheets (IDR_SELECT,
// IDR_EXTRACT, IDR_MODIFY, IDR_TRANSFORM), each compiled on first use with
// the templates folder, and the steps built on them.
class DocumentProcessor {
public:
  // Compiles the stylesheet `id` at once (0: none).
  explicit DocumentProcessor(int id = 0);

  // The extract stylesheet's "info" of the first element: 0 its name, 1 its
  // Id, 2 its Type, 3 its Key; empty when the run fails.
  CStdString ExtractInfo(IXMLDOMNode* document, short item);
  // 1 "Brevic", 2 "Brevics", -1 "table", -2 "DIV", 0 any other first element.
  int ElementKind(IXMLDOMNode* document);
  // Transforms the document in place; null when the transform fails.
  com::ComPtr<IXMLDOMDocument> TransformDepth(IXMLDOMDocument* document, short depth,
                                             std::string_view id);
  // A new document of the carriers whose Id is `id` (the whole input for an
  // empty id); null when the run fails.
  com::ComPtr<IXMLDOMDocument> SelectById(IXMLDOMNode* document, const VARIANT& id);
  // The document as a new record (kind 1) or collection (2), or the document
  // itself (-1, -2); empty for other documents or a failed transform. With
  // `transform` the document is first transformed: with an id (not VT_ERROR
  // nor empty) only that carrier, at `depth`; without one all of it, at 0.
  com::ComVariant Process(IXMLDOMDocument* document, bool transform, short depth,
                          const VARIANT& id);

private:
  XslProcessor& Processor(int id);

  std::map<int, XslProcessorPtr> processors_;
};

// Writes a record, collection or XML node as an XML file. Without
// `nameGiven` the name is settled with the save dialog; a given name without
// folder is settled that way too. Bitmap files of image records are written
// into the file's folder. A file that cannot be written is reported as a file
// error with its reason (WriteTextFile) and throws com::ComError.
void SaveObjectToFile(const VARIANT& object, std::string_view fileName, bool nameGiven);
// Reads an XML file as a record or collection (or, for a table or DIV
// document, the document). A file that does not exist gives a new empty
// record when the name was given, else an empty value. A file that cannot
// be read or is no XML document is reported as a data error naming it, the
// line and why, and throws com::ComError.
com::ComVariant LoadObjectFromFile(std::string_view fileName, bool nameGiven);
// Writes the record or collection into a new document and transforms it with
// the processor; null when the transform fails.
com::ComPtr<IXMLDOMDocument> ProcessDocument(IUnknown* object, XslProcessor& stylesheet);
