/*
 * Reads and edits the fields of items behind the COM interface IBrevic and finds the objects that
 * an observation names as its ends. The helpers in vornserver_util wrap the raw calls: they refuse
 * a null item and check the returned HRESULT, and the functions after them build on that.
 * Coordinates and statuses are identified by their position in small key tables. CoordinateIndex
 * and StatusIndex count these positions from 0, whereas CoordinateValue counts from 1.
 */
#include "vornserver_util/ItemFields.h"
#include "vornserver_util/ItemRecord.h"


#include <algorithm>
#include <array>
#include <limits>
#include <vector>

#include "com/com_bstr.h"
#include "com/com_variant.h"
#include "com/error.h"
#include "data_util/BrevicObjects.h"
#include "ostrel/IProject.h"
#include "shared/ItemTypes.h"
#include "shared/util_safearray.h"
#include "shared/util_text.h"
#include "shared/util_variant.h"

namespace {

// The order matters: the position plus one is the number that CoordinateValue takes.
constexpr std::array<std::string_view, 6> coordinateKeys = {"X1",    "X2",    "X3",
                                                            "X1rot", "X2rot", "X3rot"};
constexpr std::array<std::string_view, 6> statusKeys = {"statX1",    "statX2",    "statX3",
                                                        "statX1rot", "statX2rot", "statX3rot"};
// The position of a text is the status number StatusFromValue gives for it, so "FLT" means 1.
constexpr std::array<std::string_view, 3> statusTexts = {"FIX", "FLT", "UNK"};
constexpr std::size_t fixedNameWidth = 9;

// Keys must match exactly, case included; -1 stands for an unknown key.
template <std::size_t N>
int indexOf(const std::array<std::string_view, N>& keys, std::string_view key) {
  const auto found = std::find(keys.begin(), keys.end(), key);
  return found == keys.end() ? -1 : static_cast<int>(found - keys.begin());
}

// The name cut to the field, then padded.
CStdString fixedField(std::string_view name) {
  CStdString field(CutName(name));
  // CutName returns no more than fixedNameWidth bytes, otherwise this subtraction would wrap
  // around. "abc" gets six blanks.
  field.append(fixedNameWidth - field.size(), ' ');
  return field;
}

}  // namespace

namespace vornserver_util {

// Hands the pointer back so that the check can stand right inside a call.
IBrevic* checked(IBrevic* item) {
  if (item == nullptr) com::throwComError(E_POINTER, IID_IBrevic);
  return item;
}

// The temporary BSTR lives until the inner call has returned.
bool hasField(IBrevic* item, std::string_view key) { return hasField(item, com::ComBSTR(key).get()); }

bool hasField(IBrevic* item, BSTR key) {
  LONG exists = 0;
  com::check(checked(item)->ExistsField(key, &exists), IID_IBrevic);
  return exists != 0;
}

const ItemKeys& itemKeys() {
  // Built at first use and then shared, so the common keys need no new conversion for each lookup.
  static const ItemKeys keys;
  return keys;
}

com::ComVariant fieldOf(IBrevic* item, std::string_view key) { return fieldOf(item, com::ComBSTR(key).get()); }

com::ComVariant fieldOf(IBrevic* item, BSTR key) {
  com::ComVariant value;
  com::check(checked(item)->get_Field(key, value.put()), IID_IBrevic);
  // The call can succeed and still deliver an error as the value, which is raised here as well.
  if (value.vt == VT_ERROR) com::throwComError(value.scode, IID_IBrevic);
  return value;
}

std::vector<CStdString> keysOf(IBrevic* item) {
  // Declared before the array access, which only borrows the array; being destroyed in reverse
  // order, the access is gone before its array.
  com::ComVariant keys;
  com::check(checked(item)->Keys(keys.put()), IID_IBrevic);
  CSafeArrayAccess access(keys);
  std::vector<CStdString> names;
  for (long i = 0; i < access.GetCount(); ++i) names.emplace_back(VariantText(access.GetAt(i)));
  return names;
}

com::ComPtr<IBrevic> subItemOf(IBrevic* item, std::string_view key) { return subItemOf(item, com::ComBSTR(key).get()); }

com::ComPtr<IBrevic> subItemOf(IBrevic* item, BSTR key) {
  com::ComPtr<IBrevic> sub;
  com::check(checked(item)->get_subItem(key, sub.put()), IID_IBrevic);
  return sub;
}

}  // namespace vornserver_util

using vornserver_util::fieldOf;
using vornserver_util::hasField;
using vornserver_util::keysOf;

// Cuts to nine bytes without splitting a UTF-8 character. With eight plain letters and a two-byte
// character, byte 9 is a continuation byte, so the cut moves back to 8.
std::string_view CutName(std::string_view name) {
  std::size_t length = std::min(name.size(), fixedNameWidth);
  if (length < name.size())
    while (length > 0 && (static_cast<unsigned char>(name[length]) & 0xC0) == 0x80) --length;
  return name.substr(0, length);
}

// One name fills 9 bytes; two names with the blank between them fill 19.
void FixedName(CStdString& text, std::string_view first, std::optional<std::string_view> second) {
  text = fixedField(first);
  if (!second) return;
  text += ' ';
  text += fixedField(*second);
}

// The name is tested first, so an item that has a name counts as an object even if it also has a
// source and a target.
int ItemKind(IBrevic* item) {
  const vornserver_util::ItemKeys& keys = vornserver_util::itemKeys();
  if (hasField(item, keys.name.get())) return ITEM_KIND_OBJECT;
  if (hasField(item, keys.source.get()) && hasField(item, keys.target.get())) return ITEM_KIND_LINK;
  return ITEM_KIND_NONE;
}

// End 1 is the source and 2 the target; other numbers give the item's own name.
CStdString ItemEndName(IBrevic* item, int end) {
  const vornserver_util::ItemKeys& keys = vornserver_util::itemKeys();
  const BSTR key = end == 1 ? keys.source.get() : end == 2 ? keys.target.get() : keys.name.get();
  return VariantText(fieldOf(item, key));
}

// Goes from the type and index to the observation, reads the name at the wanted end and looks that
// name up among the project's objects. The index is passed to the collection unchanged.
com::ComPtr<IBrevic> EndObject(IProject* project, int typeId, long index, int end) {
  const int type = TypeIndexFromStringId(typeId);
  if (project == nullptr) com::throwComError(E_POINTER, IID_IProject);
  // Type indexes 2 to 7 are accepted.
  if (type <= 1 || type > 7) com::throwComError(E_INVALIDARG, IID_IProject);
  com::ComPtr<IBrevics> items;
  com::check(project->Items(type, items.put()), IID_IProject);
  // A successful call may still leave the collection empty-handed, so the pointer is tested
  // separately.
  if (!items) com::throwComError(E_INVALIDARG, IID_IProject);
  com::ComPtr<IDispatch> element;
  com::check(items->Item(index, element.put()), IID_IBrevics);
  const auto observation = element.as<IBrevic>();
  if (!observation) com::throwComError(E_NOINTERFACE, IID_IBrevic);
  com::ComPtr<IBrevic> objects;
  com::check(project->Objects(objects.put()), IID_IProject);
  com::ComPtr<IBrevic> object;
  com::check(objects->get_subItem(com::ComBSTR(ItemEndName(observation.get(), end)), object.put()),
             IID_IBrevic);
  return object;
}

com::ComPtr<IBrevic> SourceObject(IProject* project, int typeId, long index) {
  return EndObject(project, typeId, index, 1);
}

com::ComPtr<IBrevic> TargetObject(IProject* project, int typeId, long index) {
  return EndObject(project, typeId, index, 2);
}

double CoordinateValue(int c, IBrevic* item) {
  // Accepts 1 to 6: 1 reads "X1" and 4 reads "X1rot".
  if (c < 1 || c > static_cast<int>(coordinateKeys.size()))
    com::throwComError(E_INVALIDARG, IID_IBrevic);
  return fieldOf(item, coordinateKeys[static_cast<std::size_t>(c - 1)]).toDouble();
}

// Without objects the result is 0, not one of the limits used as starting values. A single element
// that is no IBrevic makes the whole call fail.
double ExtremeCoordinate(int c, IBrevic* objects, bool maximum) {
  LONG size = 0;
  com::check(vornserver_util::checked(objects)->get_Size(&size), IID_IBrevic);
  if (size == 0) return 0.0;
  // Starts at the opposite end of the range, so that the first ordinary coordinate replaces it.
  double extreme = maximum ? -std::numeric_limits<double>::max() : std::numeric_limits<double>::max();
  for (LONG i = 0; i < size; ++i) {
    com::ComVariant value;
    com::check(objects->get_ValueAt(i, value.put()), IID_IBrevic);
    const auto object = ObjectFromVariant<IUnknown>(value).as<IBrevic>();
    if (!object) com::throwComError(DISP_E_TYPEMISMATCH, IID_IBrevic);
    const double x = CoordinateValue(c, object.get());
    maximum ? KeepMax(extreme, x) : KeepMin(extreme, x);
  }
  return extreme;
}

int CoordinateIndex(std::string_view key) { return indexOf(coordinateKeys, key); }

int StatusIndex(std::string_view key) { return indexOf(statusKeys, key); }

// Text has to be one of statusTexts; other types are converted to a short, whose range is not
// checked. On false the status keeps its old value.
bool StatusFromValue(const VARIANT& value, SHORT& status) {
  if (value.vt == VT_BSTR) {
    const int index = indexOf(statusTexts, com::ComVariant(value).toString());
    if (index < 0) return false;
    status = static_cast<SHORT>(index);
    return true;
  }
  com::ComVariant asShort;
  if (FAILED(VariantChangeType(asShort.put(), &value, 0, VT_I2))) return false;
  status = asShort.iVal;
  return true;
}

// Replaces status texts by their numbers and removes fields whose status is ITEM_STATUS_UNKNOWN.
// Values that cannot be read as a status stay as they are, and so do known statuses that are not
// text.
void ConvertStatusFields(IBrevic* item) {
  // Loops over a copied list of names, so removing fields on the way does not disturb it.
  for (const CStdString& key : keysOf(item)) {
    if (StatusIndex(key) < 0) continue;
    const com::ComVariant value = fieldOf(item, key);
    SHORT status = 0;
    if (!StatusFromValue(value, status)) continue;
    const com::ComBSTR name(key);
    if (status == ITEM_STATUS_UNKNOWN)
      com::check(item->Remove(name), IID_IBrevic);
    else if (value.vt == VT_BSTR)
      com::check(item->put_Field(name, com::ComVariant(static_cast<int16_t>(status))), IID_IBrevic);
  }
}

CStdString toCString(BSTR text) { return text ? CStdString(com::toUtf8(text)) : CStdString(); }

CStdString toCString(const VARIANT& value) {
  // An optional argument left out of a COM call arrives as VT_ERROR and becomes empty text here.
  if (value.vt == VT_ERROR) return {};
  return VariantText(value);
}
