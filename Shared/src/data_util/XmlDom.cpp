// The DOM objects over libxml2. Every node object keeps the state of its
// document alive; nodes taken out of the tree (created, cloned, removed) stay
// owned by that state until they are put back or the state goes.
#include <libxml/tree.h>
#include <libxml/xmlerror.h>
#include <libxml/xpath.h>
#include <libxml/xpathInternals.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "XmlParsing.h"
#include "com/com_bstr.h"
#include "com/com_variant.h"
#include "com/error.h"
#include "com/object.h"
#include "data_util/XmlDocuments.h"
#include "files/reading_file.h"
#include "files/replacing_file.h"

namespace {

constexpr const char* kXsltNamespace = "http://www.w3.org/1999/XSL/Transform";

// The pointer refers to the string's own buffer. A temporary may be passed only when the pointer
// is not used beyond that full expression.
const xmlChar* utf8(const std::string& text) { return reinterpret_cast<const xmlChar*>(text.c_str()); }
std::string text(const xmlChar* value) { return value ? reinterpret_cast<const char*>(value) : ""; }

// The caller owns the allocated string.
HRESULT putBstr(BSTR* out, std::string_view value) {
  if (!out) return E_POINTER;
  *out = com::allocBstr(value);
  return S_OK;
}

// Swallows libxml2's messages; select installs it and reports a failed query through the HRESULT
// instead.
void silent(void*, xmlErrorPtr) {}

// Owner of one libxml2 document and of the nodes currently outside its tree. Node objects and
// lists share it, so the last of them to go frees the document. A node without a parent must be
// listed in detached, or nobody frees it.
struct DocumentState {
  explicit DocumentState(xmlDocPtr document) : doc(document) {}
  ~DocumentState() {
    // Collect the roots first: freeing one may free nodes listed after it.
    std::vector<xmlNodePtr> roots;
    for (xmlNodePtr node : detached)
      if (node->parent == nullptr) roots.push_back(node);
    // Detached nodes go before the document because their strings may live in the document's
    // dictionary.
    for (xmlNodePtr node : roots) xmlFreeNode(node);
    xmlFreeDoc(doc);
  }
  DocumentState(const DocumentState&) = delete;
  DocumentState& operator=(const DocumentState&) = delete;

  xmlDocPtr doc;
  std::set<xmlNodePtr> detached;
  long errorLine = 0;
  std::string errorReason;
};
using StatePtr = std::shared_ptr<DocumentState>;

StatePtr newState() {
  xmlDocPtr doc = xmlNewDoc(BAD_CAST "1.0");
  if (!doc) throw std::bad_alloc();
  return std::make_shared<DocumentState>(doc);
}

// How one module's node objects reach the libxml2 node of another's: the
// library is shared by the whole process, the object classes are not.
struct IXmlNodeAccess : IUnknown {
  static constexpr IID iid = com::guid("C32C933C-8162-4262-85A5-C54EEDC9191E");
  using Base = IUnknown;
  // The pointer is borrowed and stays under the ownership of the document state.
  virtual xmlNodePtr rawNode() = 0;

protected:
  ~IXmlNodeAccess() = default;
};

xmlNodePtr rawNodeOf(IUnknown* object) {
  const auto access = com::ComPtr<IUnknown>(object).as<IXmlNodeAccess>();
  return access ? access->rawNode() : nullptr;
}

// Declared early because the list and the node base return wrapped nodes, while the classes wrap
// creates come later.
com::ComPtr<IXMLDOMNode> wrap(const StatePtr& state, xmlNodePtr node);

// A snapshot of the matches at query time: later changes to the tree do not alter its length. Node
// objects are made on request, one per get_item call.
class NodeList : public com::Object<com::WithoutTypeInfo<IXMLDOMNodeList>> {
public:
  NodeList(StatePtr state, std::vector<xmlNodePtr> nodes) : state_(std::move(state)), nodes_(std::move(nodes)) {}
  HRESULT GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
  HRESULT Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override {
    return E_NOTIMPL;
  }
  HRESULT get_length(LONG* length) override {
    if (!length) return E_POINTER;
    *length = static_cast<LONG>(nodes_.size());
    return S_OK;
  }
  HRESULT get_item(LONG index, IXMLDOMNode** node) override {
    if (!node) return E_POINTER;
    *node = nullptr;
    // An index outside the list is no failure: the node stays null and S_FALSE is returned, so
    // callers have to compare with S_OK.
    if (index < 0 || static_cast<std::size_t>(index) >= nodes_.size()) return S_FALSE;
    return com::guarded([&] {
      *node = wrap(state_, nodes_[static_cast<std::size_t>(index)]).detach();
      return S_OK;
    });
  }

private:
  StatePtr state_;
  std::vector<xmlNodePtr> nodes_;
};

// The members every node object shares; I is the node's own interface.
template <class I>
class NodeBase : public com::Object<com::WithoutTypeInfo<I>, IXmlNodeAccess> {
public:
  HRESULT GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
  HRESULT Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override {
    return E_NOTIMPL;
  }

  HRESULT get_xml(BSTR* xml) override {
    return com::guarded([&] {
      xmlBufferPtr buffer = xmlBufferCreate();
      if (!buffer) throw std::bad_alloc();
      // Level 0 and format 0 write the node as it stands, without added indentation.
      xmlNodeDump(buffer, state()->doc, node(), 0, 0);
      // Copied before the buffer is freed, since the content pointer belongs to the buffer.
      const std::string dumped = text(xmlBufferContent(buffer));
      xmlBufferFree(buffer);
      return putBstr(xml, dumped);
    });
  }
  // A cloned document receives a state of its own. The clone of another node stays in this state,
  // outside the tree, until it is inserted somewhere.
  HRESULT cloneNode(VARIANT_BOOL deep, IXMLDOMNode** clone) override {
    if (!clone) return E_POINTER;
    return com::guarded([&] {
      if (node()->type == XML_DOCUMENT_NODE) {
        xmlDocPtr copy = xmlCopyDoc(state()->doc, deep == VARIANT_FALSE ? 0 : 1);
        if (!copy) return E_OUTOFMEMORY;
        *clone = wrap(std::make_shared<DocumentState>(copy), reinterpret_cast<xmlNodePtr>(copy)).detach();
        return S_OK;
      }
      // In libxml2, 1 copies the whole subtree and 2 just the node with its attributes and
      // namespaces, so a shallow clone keeps its attributes.
      xmlNodePtr copy = xmlDocCopyNode(node(), state()->doc, deep == VARIANT_FALSE ? 2 : 1);
      if (!copy) return E_OUTOFMEMORY;
      state()->detached.insert(copy);
      *clone = wrap(state(), copy).detach();
      return S_OK;
    });
  }
  HRESULT get_nodeName(BSTR* name) override {
    const xmlNodePtr n = node();
    switch (n->type) {
      case XML_DOCUMENT_NODE: return putBstr(name, "#document");
      case XML_TEXT_NODE: return putBstr(name, "#text");
      case XML_COMMENT_NODE: return putBstr(name, "#comment");
      default: break;
    }
    // libxml2 holds prefix and local name apart; joined they give the name as written, such as
    // "xsl:template".
    std::string qualified = n->ns && n->ns->prefix ? text(n->ns->prefix) + ":" : "";
    return putBstr(name, qualified + text(n->name));
  }
  HRESULT get_text(BSTR* value) override {
    // For an element this is the text of all its descendants joined together. The string is
    // allocated by libxml2 and has to be released with xmlFree.
    xmlChar* content = xmlNodeGetContent(node());
    const std::string result = text(content);
    xmlFree(content);
    return putBstr(value, result);
  }
  // Replaces the whole content of an element. The old children move to the detached set instead of
  // being freed, because node objects may still refer to them.
  HRESULT put_text(BSTR value) override {
    const xmlNodePtr n = node();
    if (n->type != XML_ELEMENT_NODE) return E_FAIL;
    while (n->children) removeAndKeep(n->children);
    // The text is taken literally, so "a & b" needs no escaping by the caller; that happens when
    // the tree is written out.
    xmlNodePtr textNode = xmlNewDocText(state()->doc, utf8(com::toUtf8(value)));
    if (!textNode) return E_OUTOFMEMORY;
    xmlAddChild(n, textNode);
    return S_OK;
  }
  HRESULT get_parentNode(IXMLDOMNode** parent) override {
    if (!parent) return E_POINTER;
    *parent = nullptr;
    const xmlNodePtr up = node()->parent;
    // A document or a node outside the tree has no parent, which is reported as S_FALSE with a
    // null result.
    if (!up) return S_FALSE;
    return com::guarded([&] {
      *parent = wrap(state(), up).detach();
      return S_OK;
    });
  }
  HRESULT get_ownerDocument(IXMLDOMDocument** document) override;
  HRESULT appendChild(IXMLDOMNode* child, IXMLDOMNode** appended) override {
    return insertBefore(child, nullptr, appended);
  }
  // Moves a node of the same document and copies one from another document. After a copy the
  // caller's child still refers to the original, so further work on the inserted node should use
  // the returned object. A null reference appends at the end.
  HRESULT insertBefore(IXMLDOMNode* child, IXMLDOMNode* reference, IXMLDOMNode** inserted) override {
    if (inserted) *inserted = nullptr;
    xmlNodePtr raw = rawNodeOf(child);
    if (!raw || raw->type == XML_DOCUMENT_NODE) return E_INVALIDARG;
    const xmlNodePtr parent = node();
    const xmlNodePtr before = reference ? rawNodeOf(reference) : nullptr;
    // The reference must be a child of this node. It cannot be the inserted node itself, which is
    // unlinked below and would no longer mark a place.
    if (reference && (!before || before->parent != parent || before == raw)) return E_INVALIDARG;
    // The walk starts at the parent itself, so inserting a node into itself is refused as well.
    for (xmlNodePtr up = parent; up; up = up->parent)
      if (up == raw) return E_INVALIDARG;  // a node cannot hold its own ancestor
    return com::guarded([&] {
      if (raw->doc != state()->doc) {
        raw = xmlDocCopyNode(raw, state()->doc, 1);
        if (!raw) return E_OUTOFMEMORY;
      } else {
        xmlUnlinkNode(raw);
      }
      // Ownership passes from the detached set to the tree; for a node that was not listed, the
      // erase does nothing.
      state()->detached.erase(raw);
      if (!(before ? xmlAddPrevSibling(before, raw) : xmlAddChild(parent, raw))) return E_FAIL;
      if (inserted) *inserted = wrap(state(), raw).detach();
      return S_OK;
    });
  }
  HRESULT removeChild(IXMLDOMNode* child, IXMLDOMNode** removed) override {
    if (removed) *removed = nullptr;
    const xmlNodePtr raw = rawNodeOf(child);
    // Only a direct child qualifies; a deeper descendant is refused.
    if (!raw || raw->parent != node()) return E_INVALIDARG;
    return com::guarded([&] {
      removeAndKeep(raw);
      if (removed) *removed = wrap(state(), raw).detach();
      return S_OK;
    });
  }
  // Three outcomes: a failure code for a query that cannot be evaluated, S_FALSE with null for no
  // match, and S_OK with the first node found.
  HRESULT selectSingleNode(BSTR query, IXMLDOMNode** result) override {
    if (!result) return E_POINTER;
    *result = nullptr;
    std::vector<xmlNodePtr> nodes;
    const HRESULT hr = select(query, nodes);
    if (FAILED(hr)) return hr;
    if (nodes.empty()) return S_FALSE;
    return com::guarded([&] {
      *result = wrap(state(), nodes.front()).detach();
      return S_OK;
    });
  }
  // No match still gives a list, of length 0, so a null result goes with a failure code.
  HRESULT selectNodes(BSTR query, IXMLDOMNodeList** result) override {
    if (!result) return E_POINTER;
    *result = nullptr;
    std::vector<xmlNodePtr> nodes;
    const HRESULT hr = select(query, nodes);
    if (FAILED(hr)) return hr;
    return com::guarded([&] {
      *result = com::makeObject<NodeList>(state(), std::move(nodes)).detach();
      return S_OK;
    });
  }

protected:
  // Virtual because a Document can swap its state when it parses anew, while a tree node keeps the
  // one it was made with.
  virtual const StatePtr& state() const = 0;
  // The base class depends on I, so the name is found only through this.
  xmlNodePtr node() { return this->rawNode(); }

  // Freeing the node here would leave other node objects with a dangling pointer, and unlinking
  // alone would leave it without an owner.
  void removeAndKeep(xmlNodePtr raw) {
    xmlUnlinkNode(raw);
    state()->detached.insert(raw);
  }

  // Evaluates the query with this node as context: "item" looks among its children, "/item" starts
  // at the root of the document.
  HRESULT select(BSTR query, std::vector<xmlNodePtr>& nodes) {
    xmlXPathContextPtr context = xmlXPathNewContext(state()->doc);
    if (!context) return E_OUTOFMEMORY;
    context->error = &silent;
    // A fresh context knows no prefixes from the document. Besides the built-in xml prefix only
    // xsl is usable, and a query with another one fails.
    xmlXPathRegisterNs(context, BAD_CAST "xsl", BAD_CAST kXsltNamespace);
    context->node = node();
    xmlXPathObjectPtr found = xmlXPathEvalExpression(utf8(com::toUtf8(query)), context);
    HRESULT hr = S_OK;
    // A valid expression that yields no node set, such as count(item), is refused in the same way
    // as a syntax error.
    if (!found || found->type != XPATH_NODESET) {
      hr = com::reportError(E_FAIL, IXMLDOMNode::iid, "Invalid XPath expression: " + com::toUtf8(query));
    } else if (found->nodesetval) {
      // Namespace nodes are copies that die with the result: they are left out.
      for (int i = 0; i < found->nodesetval->nodeNr; ++i)
        if (found->nodesetval->nodeTab[i]->type != XML_NAMESPACE_DECL)
          nodes.push_back(found->nodesetval->nodeTab[i]);
    }
    // Frees the result set but not the tree nodes it pointed to. Null is accepted, which covers a
    // failed evaluation.
    xmlXPathFreeObject(found);
    xmlXPathFreeContext(context);
    return hr;
  }
};

// Elements and the other nodes of a tree.
template <class I>
class TreeNode : public NodeBase<I> {
public:
  // Holding the shared state keeps the document alive for as long as this object exists.
  TreeNode(StatePtr state, xmlNodePtr node) : state_(std::move(state)), node_(node) {}
  xmlNodePtr rawNode() override { return node_; }

protected:
  const StatePtr& state() const override { return state_; }

private:
  StatePtr state_;
  xmlNodePtr node_;
};

using PlainNode = TreeNode<IXMLDOMNode>;

// Created by wrap for element nodes only, which is why the attribute and namespace lists of the
// raw node can be read directly.
class Element : public TreeNode<IXMLDOMElement> {
public:
  using TreeNode::TreeNode;
  HRESULT getAttribute(BSTR name, VARIANT* value) override {
    if (!value) return E_POINTER;
    VariantInit(value);
    const xmlAttrPtr attribute = findAttribute(com::toUtf8(name));
    xmlChar* found = attribute ? xmlNodeGetContent(reinterpret_cast<xmlNodePtr>(attribute)) : nullptr;
    if (!found) {
      // A missing attribute gives VT_NULL and S_FALSE, while an attribute present with no text
      // gives an empty string and S_OK.
      value->vt = VT_NULL;
      return S_FALSE;
    }
    const std::string result = text(found);
    xmlFree(found);
    value->vt = VT_BSTR;
    value->bstrVal = com::allocBstr(std::string_view(result));
    return S_OK;
  }
  HRESULT setAttribute(BSTR name, VARIANT value) override {
    return com::guarded([&] {
      const std::string key = com::toUtf8(name);
      if (xmlValidateName(utf8(key), 0) != 0) return E_INVALIDARG;
      const std::string converted = com::ComVariant(value).toString();
      // libxml2 keeps namespace declarations apart from attributes, so these take another route.
      // The 6 is the length of "xmlns:", leaving "a" of "xmlns:a".
      if (key.starts_with("xmlns:")) return declareNamespace(key.substr(6), converted);
      // The old attribute is looked up by its name as written and taken out first, so the new
      // value ends up last in the attribute list.
      if (const xmlAttrPtr existing = findAttribute(key)) xmlRemoveProp(existing);
      return xmlSetProp(rawNode(), utf8(key), utf8(converted)) ? S_OK : E_FAIL;
    });
  }
  HRESULT removeAttribute(BSTR name) override {
    const xmlAttrPtr attribute = findAttribute(com::toUtf8(name));
    if (!attribute) return S_FALSE;
    xmlRemoveProp(attribute);
    return S_OK;
  }

private:
  // The attribute by its name as written: a prefixed name also matches an
  // attribute whose namespace is bound to that prefix.
  xmlAttrPtr findAttribute(const std::string& name) {
    const std::size_t colon = name.find(':');
    for (xmlAttrPtr a = rawNode()->properties; a; a = a->next) {
      const std::string local = text(a->name);
      if (a->ns && a->ns->prefix) {
        // For "xlink:href" the part before the colon is compared with the prefix and the rest with
        // the local name. A plain "href" does not match such an attribute.
        if (colon != std::string::npos && name.compare(0, colon, text(a->ns->prefix)) == 0 &&
            name.compare(colon + 1, std::string::npos, local) == 0)
          return a;
      } else if (local == name) {
        return a;
      }
    }
    return nullptr;
  }
  // Repeating a declaration with the same URI succeeds without a change; a different URI is
  // refused, since names may already be bound to the prefix. Only declarations on this element are
  // compared, not inherited ones.
  HRESULT declareNamespace(const std::string& prefix, const std::string& uri) {
    for (xmlNsPtr ns = rawNode()->nsDef; ns; ns = ns->next)
      if (ns->prefix && text(ns->prefix) == prefix) return uri == text(ns->href) ? S_OK : E_INVALIDARG;
    return xmlNewNs(rawNode(), utf8(uri), utf8(prefix)) ? S_OK : E_INVALIDARG;
  }
};

// Several Document objects can share one state, for example those from get_ownerDocument. Loading
// replaces the state of the object it is called on, and the others go on with the old tree.
class Document : public NodeBase<IXMLDOMDocument> {
public:
  Document() : state_(newState()) {}
  explicit Document(StatePtr state) : state_(std::move(state)) {}
  xmlNodePtr rawNode() override { return reinterpret_cast<xmlNodePtr>(state_->doc); }

  HRESULT createElement(BSTR name, IXMLDOMElement** element) override {
    if (!element) return E_POINTER;
    *element = nullptr;
    return com::guarded([&] {
      const std::string tag = com::toUtf8(name);
      if (xmlValidateName(utf8(tag), 0) != 0) return E_INVALIDARG;
      xmlNodePtr raw = xmlNewDocNode(state_->doc, nullptr, utf8(tag), nullptr);
      if (!raw) return E_OUTOFMEMORY;
      // The element has no parent until it is inserted, so the state has to own it from here on.
      state_->detached.insert(raw);
      // QueryInterface takes the caller's reference before the temporary wrapper lets go of its
      // own.
      return wrap(state_, raw).get()->QueryInterface(IID_IXMLDOMElement, reinterpret_cast<void**>(element));
    });
  }
  HRESULT get_documentElement(IXMLDOMElement** element) override {
    if (!element) return E_POINTER;
    *element = nullptr;
    xmlNodePtr root = xmlDocGetRootElement(state_->doc);
    // A new document, or one whose parse failed, has no root element.
    if (!root) return S_FALSE;
    return com::guarded([&] {
      return wrap(state_, root).get()->QueryInterface(IID_IXMLDOMElement, reinterpret_cast<void**>(element));
    });
  }
  HRESULT loadXML(BSTR value, VARIANT_BOOL* ok) override {
    return parse(ok, [&](XmlParseFailure& failure) {
      const std::string bytes = com::toUtf8(value);
      // The string has just been converted to UTF-8, so the encoding is named explicitly; a
      // declaration inside the text may speak of another one.
      return ParseXmlMemory(bytes, nullptr, "UTF-8", 0, failure);
    });
  }
  // A refused path leaves the current tree and its error details as they were, and returns a
  // failure code. Content that fails to parse empties the document instead and returns S_OK with
  // ok set to false.
  HRESULT load(BSTR path, VARIANT_BOOL* ok) override {
    const std::string file = com::toUtf8(path);
    // A named pipe would hold the parser for good: refused, not parsed.
    if (const HRESULT refused = com::guarded([&] { files::CheckRegularFile(file); }); FAILED(refused)) {
      if (ok) *ok = VARIANT_FALSE;
      return refused;
    }
    return parse(ok, [&](XmlParseFailure& failure) { return ParseXmlFile(file, failure); });
  }
  // The whole document is serialized in memory before the file is touched, so running out of
  // memory there leaves the existing file alone.
  HRESULT save(BSTR path) override {
    const std::string file = com::toUtf8(path);
    return com::guarded([&] {
      xmlChar* text = nullptr;
      int size = 0;
      xmlDocDumpMemoryEnc(state_->doc, &text, &size, "UTF-8");
      if (!text) throw std::bad_alloc();
      // Releases libxml2's buffer even when ReplaceFile throws.
      const std::unique_ptr<xmlChar, xmlFreeFunc> dumped(text, xmlFree);
      files::ReplaceFile(file, std::string_view(reinterpret_cast<const char*>(text), static_cast<std::size_t>(size)));
    });
  }
  HRESULT get_parseError(LONG* line, BSTR* reason) override {
    if (!line || !reason) return E_POINTER;
    *line = static_cast<LONG>(state_->errorLine);
    return putBstr(reason, state_->errorReason);
  }

protected:
  const StatePtr& state() const override { return state_; }

private:
  template <class Read>
  HRESULT parse(VARIANT_BOOL* ok, Read read) {
    if (!ok) return E_POINTER;
    *ok = VARIANT_FALSE;
    // A parse failure is not a failed call: the result is S_OK, ok is false and the document is
    // empty, with the reason kept for get_parseError.
    return com::guarded([&] {
      XmlParseFailure failure;
      xmlDocPtr parsed = read(failure);
      // Nodes handed out before keep the old state; the document starts anew.
      state_ = parsed ? std::make_shared<DocumentState>(parsed) : newState();
      // Written after the swap, so the details belong to the new state and not to the one just
      // given up.
      state_->errorLine = failure.line;
      state_->errorReason = std::move(failure.reason);
      *ok = parsed ? VARIANT_TRUE : VARIANT_FALSE;
      return S_OK;
    });
  }

  StatePtr state_;
};

// Defined down here because it needs the complete Document class. The object returned is a new one
// over the same state.
template <class I>
HRESULT NodeBase<I>::get_ownerDocument(IXMLDOMDocument** document) {
  if (!document) return E_POINTER;
  return com::guarded([&] {
    *document = com::makeObject<Document>(state()).detach();
    return S_OK;
  });
}

// Makes a new object on each call, so two objects for the same node differ as pointers; their raw
// nodes are what can be compared. Text, comments, attributes and other kinds become a PlainNode.
// For a document the node argument only selects the class, since the state already holds it.
com::ComPtr<IXMLDOMNode> wrap(const StatePtr& state, xmlNodePtr node) {
  if (node->type == XML_ELEMENT_NODE) return com::makeObject<Element>(state, node);
  if (node->type == XML_DOCUMENT_NODE) return com::makeObject<Document>(state);
  return com::makeObject<PlainNode>(state, node);
}

}  // namespace

// The document starts without a root element, until one is loaded or appended.
com::ComPtr<IXMLDOMDocument> NewXMLDocument() { return com::makeObject<Document>(); }
