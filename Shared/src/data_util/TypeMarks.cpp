/*
 * Reads, writes and compares the type mark of an object: the Info value of a record or collection,
 * or the Type attribute of an XML element. GetTypeOf and SetTypeOf hide that difference, and
 * CopyType, IsOfType and ValueKind build on them. The text of a mark is looked up in the constant
 * table kKinds, which gives a kind number and the names of its members. Apart from this, the code
 * keeps a replaceable list of element role names, shared by the whole process, and counts or
 * removes nodes chosen by XPath.
 */
#include "data_util/TypeMarks.h"

#include <array>
#include <string>

#include "com/com_bstr.h"
#include "com/error.h"
#include "data_util/BrevicObjects.h"
#include "data_util/FieldAccess.h"
#include "data_util/VariantHelpers.h"

namespace {

// count tells how many of the four member slots are in use; the rest are empty views.
struct ValueKindRow {
  int kind;
  std::string_view type;
  std::array<std::string_view, 4> members;
  int count;
};

// The last row has no type text, so it is found by its kind number but not through ValueKindOf. A
// new row needs a count that matches its names, because lookups trust count and not the array
// size.
constexpr std::array<ValueKindRow, 6> kKinds{{
    {VALUE_KIND_POINT, kPointType, {"X", "Y"}, 2},
    {VALUE_KIND_SIZE, kSizeType, {"width", "height"}, 2},
    {VALUE_KIND_RECT, kRectType, {"left", "top", "right", "bottom"}, 4},
    {VALUE_KIND_BITMAP, kBitmapType, {}, 0},
    {VALUE_KIND_CENTER, "Center", {"X", "Y"}, 2},
    {VALUE_KIND_CORNERS, {}, {"top_left", "bottom_right", "size"}, 3},
}};

const ValueKindRow* kindRow(int kind) {
  for (const ValueKindRow& row : kKinds)
    if (row.kind == kind) return &row;
  return nullptr;
}

constexpr std::array<std::string_view, 4> kDefaultRoleNames{"Brevic", "Brevics", "Value", "Key"};

// Built on first use, so it is ready even for calls made during static initialisation. Callers get
// the list itself, and a change made through it shows in later lookups.
std::array<std::string, 4>& roleNames() {
  static std::array<std::string, 4> names{
      std::string(kDefaultRoleNames[0]), std::string(kDefaultRoleNames[1]), std::string(kDefaultRoleNames[2]),
      std::string(kDefaultRoleNames[3])};
  return names;
}

}  // namespace

com::ComPtr<IXMLDOMElement> ElementFromNode(IUnknown* node) { return ElementFromObject(node); }

// A null element or an empty name gives an empty variant, while MSXML reports a missing attribute
// as VT_NULL; callers have to take both as no value.
com::ComVariant GetNodeAttribute(IXMLDOMElement* element, std::string_view name) {
  com::ComVariant value;
  if (element == nullptr || name.empty()) return value;
  com::check(element->getAttribute(com::ComBSTR(name), value.put()), IID_IXMLDOMElement);
  return value;
}

CStdString GetNodeAttributeText(IXMLDOMElement* element, std::string_view name) {
  const com::ComVariant value = GetNodeAttribute(element, name);
  return IsStringVariant(value) ? CStdString(value.toString()) : CStdString();
}

void SetNodeAttribute(IXMLDOMElement* element, std::string_view name, const VARIANT& value) {
  if (element == nullptr || name.empty()) return;
  com::check(element->setAttribute(com::ComBSTR(name), value), IID_IXMLDOMElement);
}

void RemoveNodeAttribute(IXMLDOMElement* element, std::string_view name) {
  if (element == nullptr || name.empty()) return;
  com::check(element->removeAttribute(com::ComBSTR(name)), IID_IXMLDOMElement);
}

// Only strings can match, and case counts: a numeric 5 does not equal the text "5".
bool IsEqualText(const VARIANT& value, std::string_view text) {
  return IsStringVariant(value) && com::ComVariant(value).toString() == text;
}

com::ComVariant GetTypeOf(IUnknown* object) {
  com::ComPtr<IBrevic> record;
  com::ComPtr<IBrevics> collection;
  com::ComPtr<IXMLDOMNode> node;
  com::ComVariant type;
  switch (DispatchKind(object, &record, &collection, &node)) {
    case KIND_RECORD:
      com::check(record->get_Info(type.put()), IID_IBrevic);
      break;
    case KIND_COLLECTION:
      com::check(collection->get_Info(type.put()), IID_IBrevics);
      break;
    case KIND_NODE:
      type = GetNodeAttribute(ElementFromNode(node.get()).get(), "Type");
      break;
    default:
      break;
  }
  return type;
}

void SetTypeOf(IUnknown* object, const VARIANT& type) {
  // No type means no change, so CopyType from an unmarked source keeps the target's mark instead
  // of clearing it.
  if (type.vt == VT_EMPTY || type.vt == VT_NULL) return;
  com::ComPtr<IBrevic> record;
  com::ComPtr<IBrevics> collection;
  com::ComPtr<IXMLDOMNode> node;
  switch (DispatchKind(object, &record, &collection, &node)) {
    case KIND_RECORD:
      com::check(record->put_Info(type), IID_IBrevic);
      break;
    case KIND_COLLECTION:
      com::check(collection->put_Info(type), IID_IBrevics);
      break;
    case KIND_NODE:
      SetNodeAttribute(ElementFromNode(node.get()).get(), "Type", type);
      break;
    default:
      break;
  }
}

void CopyType(IUnknown* from, IUnknown* to) { SetTypeOf(to, GetTypeOf(from)); }

bool IsOfType(IUnknown* object, std::string_view text) { return IsEqualText(GetTypeOf(object), text); }

bool IsInfoEqual(IBrevic* record, std::string_view text) {
  if (record == nullptr) return false;
  com::ComVariant info;
  com::check(record->get_Info(info.put()), IID_IBrevic);
  return IsEqualText(info, text);
}

int ValueKindOf(std::string_view typeText) {
  // Rows without type text are skipped, or an empty text would match the corners row.
  for (const ValueKindRow& row : kKinds)
    if (!row.type.empty() && row.type == typeText) return row.kind;
  return VALUE_KIND_NONE;
}

int ValueKind(IUnknown* object) {
  const com::ComVariant type = GetTypeOf(object);
  if (type.vt == VT_EMPTY || type.vt == VT_NULL || !IsStringVariant(type)) return VALUE_KIND_NONE;
  return ValueKindOf(type.toString());
}

int CountOfMembers(int kind) {
  const ValueKindRow* row = kindRow(kind);
  return row ? row->count : 0;
}

int CountOfMembers(std::string_view typeText) { return CountOfMembers(ValueKindOf(typeText)); }

// An index outside the kind's count gives an empty view: index 2 is "right" for the rectangle kind
// but out of range for the point kind. The names are views of string literals, so they stay valid.
std::string_view MemberName(int kind, int index) {
  const ValueKindRow* row = kindRow(kind);
  if (row == nullptr || index < 0 || index >= row->count) return {};
  return row->members[static_cast<std::size_t>(index)];
}

std::string_view MemberName(std::string_view typeText, int index) {
  return MemberName(ValueKindOf(typeText), index);
}

std::string_view PointMemberName(int index) { return MemberName(kPointType, index); }
std::string_view SizeMemberName(int index) { return MemberName(kSizeType, index); }
std::string_view RectMemberName(int index) { return MemberName(kRectType, index); }

// An unknown type has a count of 0 and ends in -1, just like an unknown key. In the rectangle type
// "bottom" gives 3.
int MemberIndex(std::string_view typeText, std::string_view key) {
  const int kind = ValueKindOf(typeText);
  for (int i = 0; i < CountOfMembers(kind); ++i)
    if (MemberName(kind, i) == key) return i;
  return -1;
}

int ElementRoleOf(std::string_view name) {
  const auto& names = roleNames();
  for (std::size_t role = 0; role < names.size(); ++role)
    if (names[role] == name) return static_cast<int>(role);
  return -1;
}

// A role of -1, which ElementRoleOf gives for an unknown name, turns into a huge index here, and
// at() throws std::out_of_range.
CStdString ElementRoleName(int role) { return roleNames().at(static_cast<std::size_t>(role)); }

// Roles are filled from 0 up. Two names replace roles 0 and 1 and leave 2 and 3 as they were;
// names beyond the fourth are ignored.
void SetElementRoleNames(std::initializer_list<std::string_view> names) {
  std::size_t role = 0;
  for (std::string_view name : names) {
    if (role == roleNames().size()) break;
    roleNames()[role++] = std::string(name);
  }
}

void ResetElementRoleNames() {
  for (std::size_t role = 0; role < kDefaultRoleNames.size(); ++role)
    roleNames()[role] = std::string(kDefaultRoleNames[role]);
}

long CountSelected(IXMLDOMNode* node, std::string_view xpath) {
  if (node == nullptr) return 0;
  com::ComPtr<IXMLDOMNodeList> nodes;
  com::check(node->selectNodes(com::ComBSTR(xpath), nodes.put()), IID_IXMLDOMNode);
  LONG count = 0;
  com::check(nodes->get_length(&count), IID_IXMLDOMNodeList);
  return count;
}

void RemoveSelected(IXMLDOMNode* node, std::string_view xpath) {
  if (node == nullptr) return;
  com::ComPtr<IXMLDOMNodeList> nodes;
  com::check(node->selectNodes(com::ComBSTR(xpath), nodes.put()), IID_IXMLDOMNode);
  LONG count = 0;
  com::check(nodes->get_length(&count), IID_IXMLDOMNodeList);
  // The index runs on while nodes leave the document, so this relies on the selected list keeping
  // its length.
  for (LONG i = 0; i < count; ++i) {
    com::ComPtr<IXMLDOMNode> selected;
    com::ComPtr<IXMLDOMNode> parent;
    com::check(nodes->get_item(i, selected.put()), IID_IXMLDOMNodeList);
    // get_parentNode answers S_FALSE when there is no parent, which a mere success test would let
    // through. Attributes have no parent node, so an XPath that selects attributes removes
    // nothing.
    if (selected && selected->get_parentNode(parent.put()) == S_OK && parent)
      com::check(parent->removeChild(selected.get(), nullptr), IID_IXMLDOMNode);
  }
}

com::ComPtr<IBrevic> EnsureBrevic(IBrevic* record) {
  return record ? com::ComPtr<IBrevic>(record) : CreateBrevic();
}

bool IsReservedKey(std::string_view key) { return key == "problems" || key == LocationKey(); }
