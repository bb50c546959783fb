#pragma once

#include <optional>
#include <string_view>

#include "com/com_variant.h"
#include "data_util/XmlNode.h"
#include "shared/stdstring.h"

// The XML form of records and collections. A record is an element "Brevic",
// a collection an element "Brevics" (the role names of TypeMarks.h); both
// carry the object's Info as "Type" unless it is empty or null, and their key
// in the parent record as "Key". A record's fields follow in key order: a
// record or collection (held as VT_UNKNOWN or VT_DISPATCH) as a nested
// element keyed by the field key, "~Key" as the element's own "Key", any
// other value as an element "Value" with "Key", "dt:dt" and the text
// (ValueExchange.h). A collection's items follow in order, each declaring the
// data-type namespace and keyed only by its "~Key". An image record is
// written as one value.
//
// Both throw com::ComError for a failure of the DOM or the objects, and for a
// value without an XML form; the writer then appends nothing.

// A record or collection that holds itself has no XML form.
// Appends the form of `object` (a record or collection) as the last child of
// `parent`, the document itself when null. A key is written when given;
// `declareNamespace` declares the data-type namespace on the element.
// Nothing for an object of another kind or a parent that is neither element
// nor document.
void _WriteXMLNodeFromBrevic(IXMLDOMDocument* document, IUnknown* object, IXMLDOMNode* parent,
                             std::optional<std::string_view> key, bool declareNamespace);
// Fills the record or collection `target` from an element (a document stands
// for its root element), adding fields and appending items. `key` (may be
// null) receives the element's "Key". Depth is limited; deeper elements are
// skipped.
void ReadBrevicFromXML(IXMLDOMNode* node, IUnknown* target, CStdString* key = nullptr);
