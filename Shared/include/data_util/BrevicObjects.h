#pragma once

#include <string_view>

#include "brevic/IBrevic.h"
#include "com/com_variant.h"
#include "com/ptr.h"
#include "data_util/XmlNode.h"

// Telling records, collections and XML nodes apart, creating them, and
// carrying them in variants. Failures of the objects' methods and of the class
// factory are thrown as com::ComError.

namespace data_util {
inline constexpr CLSID CLSID_BrevicViewer = com::guid("0D7E694F-7488-4048-AD63-F84D05AFB316");
inline constexpr CLSID CLSID_DataConnection = com::guid("B7F2673A-28F4-4596-808A-B268E3500930");
}  // namespace data_util

// The kind of an object, asked in this order: 1 a record, 2 a collection, 3 an
// XML DOM node; 0 for null or none of them (null asks nothing). The pointer
// of the matching interface goes to its out argument when one is given.
// A query failing otherwise than with E_NOINTERFACE throws.
inline constexpr int KIND_NONE = 0;
inline constexpr int KIND_RECORD = 1;
inline constexpr int KIND_COLLECTION = 2;
inline constexpr int KIND_NODE = 3;
int DispatchKind(IUnknown* object, com::ComPtr<IBrevic>* record = nullptr,
                 com::ComPtr<IBrevics>* collection = nullptr,
                 com::ComPtr<IXMLDOMNode>* node = nullptr);
// The object as an XML element, or null.
com::ComPtr<IXMLDOMElement> ElementFromObject(IUnknown* object);

// New empty objects, created by class id through the class registry. The
// records' and collections' class factories are looked up on first use and
// kept for the life of the process.
com::ComPtr<IBrevic> CreateBrevic();
com::ComPtr<IBrevics> CreateBrevics();
com::ComPtr<IDispatch> CreateDataConnection();

// A new record stored in `parent` under `key` (replacing what the key held);
// with an empty key the record is not stored. Null when `parent` is null.
com::ComPtr<IBrevic> NewChildItem(IBrevic* parent, std::string_view key);
// A new collection stored in `parent` under `key`, replacing what it held.
// Null when `parent` is null.
com::ComPtr<IBrevics> NewSubCollection(IBrevic* parent, std::string_view key);
// A new record appended to `collection`; null when it is null.
com::ComPtr<IBrevic> AppendNewItem(IBrevics* collection);
// Whether `record` holds a record under `key`. When it does not and `create`
// is set, a new record replaces the value and the answer is true.
bool HasSubItem(IBrevic* record, std::string_view key, bool create);

// VT_UNKNOWN holding the object's identity with a reference of its own.
com::ComVariant VariantFromObject(IUnknown* object);
// The object a VT_UNKNOWN or VT_DISPATCH variant (or a reference to one)
// carries, asked for I (IUnknown or IDispatch); null for other variants and
// for objects that do not answer I.
template <class I>
com::ComPtr<I> ObjectFromVariant(const VARIANT& value);
extern template com::ComPtr<IUnknown> ObjectFromVariant<IUnknown>(const VARIANT&);
extern template com::ComPtr<IDispatch> ObjectFromVariant<IDispatch>(const VARIANT&);
