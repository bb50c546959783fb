#pragma once

#include <string>
#include <string_view>

#include "com/com_variant.h"
#include "data_util/XmlNode.h"

// The value types of the XML form: each VARIANT type a field may hold is named
// by a data-type name of the XML-Data Reduced namespace (bound to the prefix
// "dt"), and has one text form:
//   struct, list   VT_NULL, no text
//   i4, i2, ui1    decimal integer
//   r8, r4         shortest decimal that reads back to the same number, the
//                  exponent marked "E" ("1.5", "1E-20")
//   fixed.14.4     VT_CY, decimal with at most 4 fraction digits
//   Boolean        "1" or "0"
//   datetime       ISO 8601 "YYYY-MM-DDTHH:MM:SS"
//   string         the text itself
//   bin.hex        a byte array, two lower-case hexadecimal digits a byte
//   "" (empty)     VT_UNKNOWN, no text
// A type or name listed twice resolves to its first row.

inline constexpr std::string_view kDataTypesNamespace = "urn:schemas-microsoft-com:datatypes";

// The row of the VARIANT type (only its 16 bits are compared); -1 when it has none.
int DataTypeIndex(VARTYPE type);
// The row of the name, compared exactly; -1 when it has none.
int DataTypeIndexOfName(std::string_view name);
// The VARIANT type and the name of a row (0 to 12).
VARTYPE DataTypeOfRow(int row);
std::string_view DataTypeNameOfRow(int row);
inline constexpr int kStringRow = 9;
inline constexpr int kBinHexRow = 11;

// The text form of the value in the type of `row`. The value is converted to
// that type first; a value that does not convert throws com::ComError.
std::string TypedValueText(const VARIANT& value, int row);
// The value the text stands for in the type of `row` (a name without a row
// is refused); text that is not of that form throws com::ComError
// (DISP_E_TYPEMISMATCH, DISP_E_OVERFLOW).
com::ComVariant TypedValueOfText(std::string_view text, std::string_view typeName);

// The type an element declares by its "dt:type" attribute, "string" when it
// has none: `row` receives its row and the answer is that row's VARIANT type,
// VT_NULL when the name has no row.
VARTYPE GetNodeDataType(IXMLDOMNode* node, int& row);
