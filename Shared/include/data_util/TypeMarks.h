#pragma once

#include <initializer_list>
#include <string_view>

#include "brevic/IBrevic.h"
#include "com/com_variant.h"
#include "com/ptr.h"
#include "data_util/XmlNode.h"
#include "shared/stdstring.h"

// Attributes of XML elements, the type mark every record, collection and
// element carries (a record's or collection's Info, an element's "Type"
// attribute), the compound value kinds a type mark names, and the element
// names of the record grammar. Failures of the DOM and of the objects throw
// com::ComError.

// The object as an XML element; null for anything else.
com::ComPtr<IXMLDOMElement> ElementFromNode(IUnknown* node);

// The attribute as the DOM gives it (VT_NULL when the element lacks it);
// VT_EMPTY for a null element or an empty name.
com::ComVariant GetNodeAttribute(IXMLDOMElement* element, std::string_view name);
// The attribute's text; empty when it is missing or no text.
CStdString GetNodeAttributeText(IXMLDOMElement* element, std::string_view name);
// Nothing for a null element or an empty name.
void SetNodeAttribute(IXMLDOMElement* element, std::string_view name, const VARIANT& value);
void RemoveNodeAttribute(IXMLDOMElement* element, std::string_view name);

// Whether the value is text equal to `text`.
bool IsEqualText(const VARIANT& value, std::string_view text);
// The type mark of a record, collection or element; VT_EMPTY for other objects.
com::ComVariant GetTypeOf(IUnknown* object);
// Sets the type mark unless `type` is VT_EMPTY or VT_NULL.
void SetTypeOf(IUnknown* object, const VARIANT& type);
void CopyType(IUnknown* from, IUnknown* to);
bool IsOfType(IUnknown* object, std::string_view text);
bool IsInfoEqual(IBrevic* record, std::string_view text);

// Compound value kinds and their members, in order:
//   1 "Point" X, Y   2 "Size" width, height   3 "Rect" left, top, right, bottom
//   4 "Bitmap" (an image record, no members)   5 "Center" X, Y
//   30 (by number only) top_left, bottom_right, size
// Every other type text is kind 0.
inline constexpr int VALUE_KIND_NONE = 0;
inline constexpr int VALUE_KIND_POINT = 1;
inline constexpr int VALUE_KIND_SIZE = 2;
inline constexpr int VALUE_KIND_RECT = 3;
inline constexpr int VALUE_KIND_BITMAP = 4;
inline constexpr int VALUE_KIND_CENTER = 5;
inline constexpr int VALUE_KIND_CORNERS = 30;
inline constexpr std::string_view kPointType = "Point";
inline constexpr std::string_view kSizeType = "Size";
inline constexpr std::string_view kRectType = "Rect";
inline constexpr std::string_view kBitmapType = "Bitmap";

int ValueKindOf(std::string_view typeText);
// Kind 0 when the object has no type mark.
int ValueKind(IUnknown* object);
int CountOfMembers(int kind);
int CountOfMembers(std::string_view typeText);
// The member's name; empty for an unknown kind or an index out of range.
std::string_view MemberName(int kind, int index);
std::string_view MemberName(std::string_view typeText, int index);
std::string_view PointMemberName(int index);
std::string_view SizeMemberName(int index);
std::string_view RectMemberName(int index);
// The index of the member named `key` exactly; -1 when there is none.
int MemberIndex(std::string_view typeText, std::string_view key);

// The element names of the record grammar by role: 0 a record ("Brevic"),
// 1 a collection ("Brevics"), 2 a field value ("Value"), 3 the key ("Key").
inline constexpr int ROLE_RECORD = 0;
inline constexpr int ROLE_COLLECTION = 1;
inline constexpr int ROLE_VALUE = 2;
inline constexpr int ROLE_KEY = 3;
// The role of the first name equal to `name`; -1 for none.
int ElementRoleOf(std::string_view name);
CStdString ElementRoleName(int role);
// Replaces the first names in order (at most four).
void SetElementRoleNames(std::initializer_list<std::string_view> names);
void ResetElementRoleNames();

// The number of nodes the XPath expression selects from the node; 0 for null.
long CountSelected(IXMLDOMNode* node, std::string_view xpath);
// Removes the nodes the expression selects from their parents.
void RemoveSelected(IXMLDOMNode* node, std::string_view xpath);
// The record, or a new one when it is null.
com::ComPtr<IBrevic> EnsureBrevic(IBrevic* record);
// "problems" and "location".
bool IsReservedKey(std::string_view key);
