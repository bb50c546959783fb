/*
 * Turns trees of records and collections into XML elements and back. For writing, Writer recurses
 * through the objects and builds a detached element, which joins the parent only once it is
 * complete, so an exception on the way leaves the parent unchanged. For reading, readInto and
 * readChild call each other: one walks the children of an element, the other creates the matching
 * object, has it filled and then stores it in its parent. Plain values and bitmaps pass through
 * ExchangeValueNode in both directions.
 */
#include "data_util/BrevicXml.h"

#include <vector>

#include "com/com_bstr.h"
#include "com/error.h"
#include "data_util/BrevicObjects.h"
#include "data_util/FieldAccess.h"
#include "data_util/TreeCopy.h"
#include "data_util/TypeMarks.h"
#include "data_util/TypedValues.h"
#include "data_util/ValueExchange.h"

namespace {

constexpr std::string_view kKeyAttribute = "Key";
// A collection stores its items without keys, so a record read into one keeps its element's key in
// this field.
constexpr std::string_view kOwnKeyField = "~Key";
// Deeper nesting than this in a file is skipped rather than followed.
constexpr int kMaxReadDepth = 256;

bool isElementOrDocument(IXMLDOMNode* node) {
  return node && (com::ComPtr<IXMLDOMNode>(node).as<IXMLDOMElement>() ||
                  com::ComPtr<IXMLDOMNode>(node).as<IXMLDOMDocument>());
}

com::ComPtr<IXMLDOMElement> newElement(IXMLDOMDocument* document, int role) {
  com::ComPtr<IXMLDOMElement> element;
  com::check(document->createElement(com::ComBSTR(std::string_view(ElementRoleName(role))), element.put()),
             IID_IXMLDOMDocument);
  return element;
}

void append(IXMLDOMNode* parent, IXMLDOMNode* child) {
  com::check(parent->appendChild(child, nullptr), IID_IXMLDOMNode);
}

class Writer {
public:
  explicit Writer(IXMLDOMDocument* document) : document_(document) {}

  // The element of the object, not yet appended; null for other objects.
  com::ComPtr<IXMLDOMElement> write(IUnknown* object, std::optional<std::string_view> key, bool declare) {
    com::ComPtr<IBrevic> record;
    com::ComPtr<IBrevics> collection;
    const int kind = DispatchKind(object, &record, &collection);
    if (kind != KIND_RECORD && kind != KIND_COLLECTION) return nullptr;
    const com::ComPtr<IUnknown> identity = com::ComPtr<IUnknown>(object).as<IUnknown>();
    // Compares COM identities, since two interface pointers to one object can differ. Only the
    // path from the root is checked: A holding B holding A stops at the second A, while an object
    // shared by two siblings is simply written twice.
    for (IUnknown* ancestor : ancestors_)
      if (ancestor == identity.get())
        throw com::ComError(E_INVALIDARG, GUID_NULL, "A record that holds itself has no XML form");
    const auto element = newElement(document_, kind == KIND_RECORD ? ROLE_RECORD : ROLE_COLLECTION);
    if (key) SetNodeAttribute(element.get(), kKeyAttribute, com::ComVariant(*key));
    if (declare) SetNodeAttribute(element.get(), "xmlns:dt", com::ComVariant(kDataTypesNamespace));
    CopyType(object, element.get());
    // A bitmap is written as one value, not field by field. It returns before the push below, so
    // push and pop stay paired.
    if (ValueKind(object) == VALUE_KIND_BITMAP) {
      com::ComVariant image = VariantFromObject(object);
      ExchangeValueNode(image, element.get(), EXCHANGE_WRITE);
      return element;
    }
    ancestors_.push_back(identity.get());
    if (record)
      writeFields(record.get(), element.get());
    else
      writeItems(collection.get(), element.get());
    ancestors_.pop_back();
    return element;
  }

private:
  void writeItems(IBrevics* collection, IXMLDOMElement* element) {
    LONG count = 0;
    com::check(collection->get_Count(&count), IID_IBrevics);
    for (LONG i = 0; i < count; ++i) {
      com::ComPtr<IDispatch> item;
      com::check(collection->Item(i, item.put()), IID_IBrevics);
      // Items without an XML form are skipped, so the element can have fewer children than the
      // collection has items. Each item declares the namespace itself, unlike the fields of a
      // record.
      if (const auto child = write(item.get(), std::nullopt, true)) append(element, child.get());
    }
  }

  void writeFields(IBrevic* record, IXMLDOMElement* element) {
    ForEachField(record, [&](const com::ComBSTR& keyText, com::ComVariant& value) {
      const std::string key = com::toUtf8(keyText);
      const auto object = ObjectFromVariant<IUnknown>(value);
      const int kind = object ? DispatchKind(object.get()) : KIND_NONE;
      if (kind == KIND_RECORD || kind == KIND_COLLECTION) {
        // The kind was tested just above, so write returns an element here and needs no null
        // check.
        append(element, write(object.get(), key, false).get());
      } else if (value.vt == VT_UNKNOWN) {
        // Other objects (XML nodes, streams) have no place in the form.
      } else if (key == kOwnKeyField) {
        // Becomes an attribute of the record's own element instead of a child, the reverse of what
        // readChild does for items of a collection.
        SetNodeAttribute(element, kKeyAttribute, com::ComVariant(value.toString()));
      } else {
        const auto valueElement = newElement(document_, ROLE_VALUE);
        SetNodeAttribute(valueElement.get(), kKeyAttribute, com::ComVariant(std::string_view(key)));
        ExchangeValueNode(value, valueElement.get(), EXCHANGE_WRITE);
        append(element, valueElement.get());
      }
    });
  }

  // Neither member owns what it points to. The caller keeps the document alive, and each ancestor
  // is held by the write call that pushed it.
  IXMLDOMDocument* document_;
  std::vector<IUnknown*> ancestors_;
};

// A document stands for its root element. The result is null for a node that is neither document
// nor element, and the caller then reads nothing.
com::ComPtr<IXMLDOMElement> elementOfNode(IXMLDOMNode* node) {
  if (const auto document = com::ComPtr<IXMLDOMNode>(node).as<IXMLDOMDocument>()) {
    com::ComPtr<IXMLDOMElement> root;
    com::check(document->get_documentElement(root.put()), IID_IXMLDOMDocument);
    return root;
  }
  return com::ComPtr<IXMLDOMNode>(node).as<IXMLDOMElement>();
}

void readInto(IXMLDOMElement* element, IUnknown* target, CStdString* key, int depth);

// Exactly one of record and collection is set, because readInto goes on only with a target of one
// of these kinds. The branches below rely on it when they use collection after testing only
// record.
void readChild(IXMLDOMElement* child, IBrevic* record, IBrevics* collection, int depth) {
  com::ComBSTR nodeName;
  com::check(child->get_nodeName(nodeName.put()), IID_IXMLDOMNode);
  int role = ElementRoleOf(com::toUtf8(nodeName));
  if (role < 0 || role == ROLE_KEY) return;
  const com::ComVariant keyAttribute = GetNodeAttribute(child, kKeyAttribute);
  const bool keyed = keyAttribute.vt == VT_BSTR;
  CStdString key = keyed ? CStdString(keyAttribute.toString()) : CStdString();
  // A leading & marks a plain value whatever the element's name says: the key "&Size" is stored as
  // the field "Size".
  if (!key.empty() && key.front() == '&') {
    key.erase(0, 1);
    role = ROLE_VALUE;
  }
  // Values do not nest, so they are still read at the depth limit, where records and collections
  // are dropped.
  if (role != ROLE_VALUE && depth >= kMaxReadDepth) return;
  const com::ComBSTR keyText{std::string_view(key)};
  switch (role) {
    case ROLE_RECORD: {
      if (record && !keyed) return;  // nowhere to store it
      const com::ComPtr<IBrevic> item = CreateBrevic();
      // The item is filled before it is stored, so an exception while reading it leaves no
      // half-read item in the parent.
      readInto(child, item.get(), nullptr, depth + 1);
      if (record) {
        com::check(record->putref_subItem(keyText, item.get()), IID_IBrevic);
      } else {
        if (!key.empty())
          com::check(item->put_Field(com::ComBSTR(kOwnKeyField), com::ComVariant(std::string_view(key))),
                     IID_IBrevic);
        com::check(collection->Add(item.get()), IID_IBrevics);
      }
      break;
    }
    case ROLE_COLLECTION: {
      const com::ComPtr<IBrevics> inner = CreateBrevics();
      readInto(child, inner.get(), nullptr, depth + 1);
      // Unlike a record, a collection without a Key attribute is still stored in a parent record,
      // under the empty key.
      if (record)
        com::check(record->putref_subCollection(keyText, inner.get()), IID_IBrevic);
      else
        com::check(collection->Add(inner.get()), IID_IBrevics);
      break;
    }
    case ROLE_VALUE: {
      // A collection has no named fields, so a value directly inside one is ignored.
      if (!record) return;
      com::ComVariant value;
      ExchangeValueNode(value, child, EXCHANGE_READ);
      com::check(record->put_Field(keyText, value), IID_IBrevic);
      break;
    }
    default:
      break;
  }
}

void readInto(IXMLDOMElement* element, IUnknown* target, CStdString* key, int depth) {
  com::ComPtr<IBrevic> record;
  com::ComPtr<IBrevics> collection;
  const int kind = DispatchKind(target, &record, &collection);
  if (kind != KIND_RECORD && kind != KIND_COLLECTION) return;
  // Only the outermost call asks for the key; readChild has already read it for nested elements
  // and passes null.
  if (key) *key = GetNodeAttributeText(element, kKeyAttribute);
  CopyType(element, target);
  if (ValueKind(element) == VALUE_KIND_BITMAP) {
    if (!record) return;
    com::ComVariant image;
    ExchangeValueNode(image, element, EXCHANGE_READ);
    // The exchange yields a separate object, but the caller holds target, so the contents are
    // copied over into it instead of replacing it.
    CopyKeys(ObjectFromVariant<IUnknown>(image).as<IBrevic>().get(), record.get(), true);
    return;
  }
  com::ComPtr<IXMLDOMNodeList> children;
  // The pattern matches child elements only, which leaves out text and comments.
  com::check(element->selectNodes(com::ComBSTR("*"), children.put()), IID_IXMLDOMNode);
  LONG count = 0;
  com::check(children->get_length(&count), IID_IXMLDOMNodeList);
  for (LONG i = 0; i < count; ++i) {
    com::ComPtr<IXMLDOMNode> child;
    com::check(children->get_item(i, child.put()), IID_IXMLDOMNodeList);
    if (const auto childElement = child.as<IXMLDOMElement>())
      readChild(childElement.get(), record.get(), collection.get(), depth);
  }
}

}  // namespace

// Does nothing when the document is null, when the parent is neither element nor document, or when
// the object has no XML form. Without a parent the element goes into the document itself, which
// can take just one root element.
void _WriteXMLNodeFromBrevic(IXMLDOMDocument* document, IUnknown* object, IXMLDOMNode* parent,
                             std::optional<std::string_view> key, bool declareNamespace) {
  if (document == nullptr) return;
  IXMLDOMNode* into = parent ? parent : document;
  if (!isElementOrDocument(into)) return;
  // A new Writer for each call starts with an empty ancestor list, even if an earlier call ended
  // in an exception.
  Writer writer(document);
  if (const auto element = writer.write(object, key, declareNamespace)) append(into, element.get());
}

// Fills target in place. A node that is null or of another kind leaves both target and key as they
// were.
void ReadBrevicFromXML(IXMLDOMNode* node, IUnknown* target, CStdString* key) {
  if (!isElementOrDocument(node)) return;
  if (const auto element = elementOfNode(node)) readInto(element.get(), target, key, 0);
}
