#pragma once

#include "com/bstr.h"
#include "com/dispatch.h"
#include "com/guid.h"

// The XML DOM node as the record helpers see it: its text and a clone. The
// XML documents of the data layer implement it.
struct IXMLDOMNode : IDispatch {
  static constexpr IID iid = com::guid("A961F438-EFBB-4A0D-B79D-3E94E92F9A8C");
  using Base = IDispatch;
  // The node and its descendants as XML text.
  virtual HRESULT get_xml(BSTR* xml) = 0;
  // A copy of the node, with its descendants when `deep` is VARIANT_TRUE.
  virtual HRESULT cloneNode(VARIANT_BOOL deep, IXMLDOMNode** clone) = 0;

protected:
  ~IXMLDOMNode() = default;
};

struct IXMLDOMElement : IXMLDOMNode {
  static constexpr IID iid = com::guid("4E441A8B-AF65-478F-8B65-BB11926C1927");
  using Base = IXMLDOMNode;

protected:
  ~IXMLDOMElement() = default;
};

inline constexpr const IID& IID_IXMLDOMNode = IXMLDOMNode::iid;
inline constexpr const IID& IID_IXMLDOMElement = IXMLDOMElement::iid;
