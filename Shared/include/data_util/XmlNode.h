#pragma once

#include "com/bstr.h"
#include "com/dispatch.h"
#include "com/guid.h"

// The XML DOM of the data layer: documents, nodes and node lists as objects of
// the COM-like layer. XPath queries run with the prefix "xsl" bound to the
// XSLT 1.0 namespace. Late binding is not offered (Invoke gives E_NOTIMPL).
// Methods that find nothing give S_FALSE and a null pointer.

struct IXMLDOMNodeList;
struct IXMLDOMDocument;

struct IXMLDOMNode : IDispatch {
  static constexpr IID iid = com::guid("A961F438-EFBB-4A0D-B79D-3E94E92F9A8C");
  using Base = IDispatch;
  // The node and its descendants as XML text.
  virtual HRESULT get_xml(BSTR* xml) = 0;
  // A copy of the node, with its descendants when `deep` is VARIANT_TRUE; the
  // copy belongs to the same document and has no parent.
  virtual HRESULT cloneNode(VARIANT_BOOL deep, IXMLDOMNode** clone) = 0;
  virtual HRESULT get_nodeName(BSTR* name) = 0;
  // The text of the node and its descendants.
  virtual HRESULT get_text(BSTR* text) = 0;
  // Replaces the node's children by one text (taken literally, no markup).
  virtual HRESULT put_text(BSTR text) = 0;
  virtual HRESULT get_parentNode(IXMLDOMNode** parent) = 0;
  virtual HRESULT get_ownerDocument(IXMLDOMDocument** document) = 0;
  // Appends `child` as the last child (a node of another document is copied
  // in first); `appended` (may be null) receives the node appended.
  virtual HRESULT appendChild(IXMLDOMNode* child, IXMLDOMNode** appended) = 0;
  // As appendChild, but before `reference`, a child of this node (appends
  // when null); E_INVALIDARG when `reference` is no child of this node.
  virtual HRESULT insertBefore(IXMLDOMNode* child, IXMLDOMNode* reference, IXMLDOMNode** inserted) = 0;
  // E_INVALIDARG when `child` is no child of this node.
  virtual HRESULT removeChild(IXMLDOMNode* child, IXMLDOMNode** removed) = 0;
  // The first node the XPath expression selects from this node; E_FAIL for an
  // expression that does not parse or selects no nodes.
  virtual HRESULT selectSingleNode(BSTR query, IXMLDOMNode** node) = 0;
  virtual HRESULT selectNodes(BSTR query, IXMLDOMNodeList** nodes) = 0;

protected:
  ~IXMLDOMNode() = default;
};

struct IXMLDOMElement : IXMLDOMNode {
  static constexpr IID iid = com::guid("4E441A8B-AF65-478F-8B65-BB11926C1927");
  using Base = IXMLDOMNode;
  // VT_BSTR, or VT_NULL (and S_FALSE) when the element has no such attribute.
  // A name "prefix:name" is matched as written, whether or not the prefix is
  // bound to a namespace.
  virtual HRESULT getAttribute(BSTR name, VARIANT* value) = 0;
  // The value converted to text; E_INVALIDARG for a name XML does not allow.
  // "xmlns:prefix" declares the namespace of the prefix on the element.
  virtual HRESULT setAttribute(BSTR name, VARIANT value) = 0;
  // S_FALSE when the element has no such attribute.
  virtual HRESULT removeAttribute(BSTR name) = 0;

protected:
  ~IXMLDOMElement() = default;
};

struct IXMLDOMNodeList : IDispatch {
  static constexpr IID iid = com::guid("8E19FCEC-1565-49A1-A7F3-9D858422CB7C");
  using Base = IDispatch;
  virtual HRESULT get_length(LONG* length) = 0;
  // Null and S_FALSE outside 0..length-1.
  virtual HRESULT get_item(LONG index, IXMLDOMNode** node) = 0;

protected:
  ~IXMLDOMNodeList() = default;
};

struct IXMLDOMDocument : IXMLDOMNode {
  static constexpr IID iid = com::guid("BB5572C7-BD2A-4ED9-83FE-B033D6670DA7");
  using Base = IXMLDOMNode;
  // A new element without parent; E_INVALIDARG for a name XML does not allow.
  virtual HRESULT createElement(BSTR name, IXMLDOMElement** element) = 0;
  virtual HRESULT get_documentElement(IXMLDOMElement** element) = 0;
  // Parse the text or the file into the document, replacing what it held.
  // `ok` says whether it parsed; on failure the document is empty and
  // get_parseError tells why. No network access, no external entities.
  virtual HRESULT loadXML(BSTR text, VARIANT_BOOL* ok) = 0;
  virtual HRESULT load(BSTR path, VARIANT_BOOL* ok) = 0;
  // Writes the document to the file in UTF-8; E_FAIL when it cannot be written.
  virtual HRESULT save(BSTR path) = 0;
  // The line (from 1) and the parser's reason of the last failed load.
  virtual HRESULT get_parseError(LONG* line, BSTR* reason) = 0;

protected:
  ~IXMLDOMDocument() = default;
};

inline constexpr const IID& IID_IXMLDOMNode = IXMLDOMNode::iid;
inline constexpr const IID& IID_IXMLDOMElement = IXMLDOMElement::iid;
inline constexpr const IID& IID_IXMLDOMNodeList = IXMLDOMNodeList::iid;
inline constexpr const IID& IID_IXMLDOMDocument = IXMLDOMDocument::iid;
