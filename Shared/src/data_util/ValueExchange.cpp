/*
 * Carries one value between a VARIANT and an XML element, with the data type in the dt:dt
 * attribute and the value as the element's text. ExchangeValueNode picks writeValue or readValue;
 * both may replace the caller's value and return a text for it. Images do not go into the XML
 * themselves: the text holds a location or a '&' reference naming a file, which reading turns back
 * into an image where it can.
 */
#include "data_util/ValueExchange.h"

#include <filesystem>

#include "com/com_bstr.h"
#include "com/error.h"
#include "data_util/BrevicObjects.h"
#include "data_util/FieldAccess.h"
#include "data_util/ImageItem.h"
#include "data_util/TypeMarks.h"
#include "data_util/TypedValues.h"
#include "data_util/VariantHelpers.h"

namespace {

constexpr char kReferenceMark = '&';

// The name a reference text uses for a file of the reference folder.
CStdString referenceTo(const CStdString& path) {
  return CStdString(std::string(1, kReferenceMark)) +
         std::filesystem::path(std::string(path)).filename().string();
}

// For a string, text is filled even when the answer is false; for other values it is left alone.
bool isReference(const VARIANT& value, CStdString& text) {
  if (!IsStringVariant(value)) return false;
  text = com::ComVariant(value).toString();
  return !text.empty() && text.front() == kReferenceMark;
}

// The image of the bitmap file a reference names; null when it names none.
com::ComPtr<IBrevic> referencedImage(const CStdString& reference) {
  const CStdString path = ResolveReference(std::string_view(reference).substr(1));
  if (path.empty()) return nullptr;
  // A file that cannot be loaded counts as no image, so readValue can fall back on the text
  // instead of failing.
  try {
    return GetImageFromFile(com::ComVariant(std::string_view(path)), false);
  } catch (const com::ComError&) {
    return nullptr;
  }
}

// The element may be null, and then only the text is worked out. An image in value is replaced by
// the string that stands for it, which is why those branches switch row to the string row.
CStdString writeValue(com::ComVariant& value, IXMLDOMElement* element) {
  if (value.vt == VT_EMPTY) value = com::ComVariant("");
  CStdString result;
  int row = DataTypeIndex(value.vt);
  if (IsEqualText(GetNodeAttribute(element, "Type"), kBitmapType)) {
    if (const auto image = ObjectFromVariant<IUnknown>(value).as<IBrevic>()) {
      // An image that knows its location is written as that location; one without is first saved
      // to a new temporary file and written as a reference to it.
      if (HasLocation(image.get())) {
        com::ComVariant location;
        com::check(image->get_Field(com::ComBSTR(LocationKey()), location.put()), IID_IBrevic);
        value = location;
      } else {
        const CStdString path = NewTempReference(-1);
        CImageItem item;
        item.AttachItem(image.get());
        item.Save(path);
        value = com::ComVariant(std::string_view(referenceTo(path)));
      }
      row = kStringRow;
    }
  } else if (value.vt == (VT_ARRAY | VT_UI1) && value.parray && SafeArrayGetDim(value.parray) == 2) {
    CImageItem item(value);
    // result keeps the path that Save returns, and the caller gets it back, while the element
    // receives just the short reference.
    result = item.Save(std::string_view());
    value = com::ComVariant(std::string_view(referenceTo(result)));
    row = kStringRow;
  } else if (value.vt == (VT_ARRAY | VT_UI1) && (!value.parray || SafeArrayGetDim(value.parray) != 1)) {
    // The type lookup found the bin.hex row for these arrays too, but that form needs exactly one
    // dimension.
    row = -1;
  }
  if (row < 0)
    throw com::ComError(DISP_E_BADVARTYPE, GUID_NULL,
                        "A value of type " + std::to_string(value.vt) + " has no XML form");
  // Converted before the element is touched, so a value that cannot be converted leaves the
  // element unchanged.
  const CStdString text = TypedValueText(value, row);
  if (element) {
    SetNodeAttribute(element, "dt:dt", com::ComVariant(DataTypeNameOfRow(row)));
    com::check(element->put_text(com::ComBSTR(std::string_view(text))), IID_IXMLDOMElement);
  }
  return result.empty() ? text : result;
}

CStdString readValue(com::ComVariant& value, IXMLDOMElement* element) {
  com::ComBSTR text;
  com::check(element->get_text(text.put()), IID_IXMLDOMElement);
  const std::string content = com::toUtf8(text);
  const com::ComVariant typeName = GetNodeAttribute(element, "dt:dt");
  value =
      IsStringVariant(typeName) ? TypedValueOfText(content, typeName.toString()) : com::ComVariant(content);
  CStdString reference;
  if (IsEqualText(GetNodeAttribute(element, "Type"), kBitmapType) && IsStringVariant(value)) {
    com::ComPtr<IBrevic> image = isReference(value, reference) ? referencedImage(reference) : nullptr;
    // A text that leads to no image is kept as the location of a new record, so the caller still
    // gets a record for a bitmap element.
    if (!image) {
      image = CreateBrevic();
      com::check(image->put_Field(com::ComBSTR(LocationKey()), value), IID_IBrevic);
    }
    value = VariantFromObject(image.get());
    return {};
  }
  // Outside bitmap elements a reference becomes the image's data. If no image is found, the value
  // stays the plain string and is returned below.
  if (isReference(value, reference)) {
    if (const auto image = referencedImage(reference)) {
      CImageItem item;
      item.AttachItem(image.get());
      value = item.GetData();
      return {};
    }
  }
  if (value.vt == VT_NULL) return {};
  return (value.vt & VT_ARRAY) ? CStdString(content) : CStdString(value.toString());
}

}  // namespace

// Writing works without an element, but reading needs one; without it, or with another direction,
// value stays unchanged and the text is empty.
CStdString ExchangeValueNode(com::ComVariant& value, IXMLDOMElement* element, int direction) {
  if (direction == EXCHANGE_WRITE) return writeValue(value, element);
  if (direction == EXCHANGE_READ && element) return readValue(value, element);
  return {};
}
