#pragma once

#include "com/com_variant.h"
#include "data_util/XmlNode.h"
#include "shared/stdstring.h"

// One field value and one XML value element: the value's text in the
// element, its type name (TypedValues.h) in the attribute "dt:dt".
//
// Writing (direction 0) returns the text written, or the name of the bitmap
// file an image went to; the value may change in place:
// - VT_EMPTY is written as an empty string;
// - into an element of "Type" "Bitmap", an image record is written as its
//   "location", or as "&" and the name of a new bitmap file it is saved to;
// - a byte array of two dimensions (bytes per row, rows) is saved as an
//   8-bit grey bitmap and written as "&" and the file's name; one of one
//   dimension is written as "bin.hex";
// - bitmap files are written to the reference folder (ImageItem.h) and named
//   relative to it;
// - a type without a text form throws com::ComError (DISP_E_BADVARTYPE)
//   and leaves the element untouched.
// Reading (direction 1) converts the element's text by its "dt:dt" (the text
// itself without one) and returns the value's text, or empty for images:
// - "Bitmap" elements give an image record: from the bitmap file that a text
//   "&name" refers to, else a record whose "location" is the text;
// - other text "&name" that refers to a readable bitmap file gives its pixel
//   array; any other text stays text.
// A reference is a name relative to the reference folder; one that leaves the
// folder refers to nothing. Other directions do nothing.
inline constexpr int EXCHANGE_WRITE = 0;
inline constexpr int EXCHANGE_READ = 1;
CStdString ExchangeValueNode(com::ComVariant& value, IXMLDOMElement* element, int direction);
