/*
 * Keeps what the model's objects have in common: position and rotation with a state per component,
 * names, bitmaps, label settings and flags for the components present. Components are numbered 0
 * to 5, first the three coordinates and then the three rotations, and the accessors split that
 * index between the two locations. Import and export walk the components by that number and
 * convert rotations between the model's gon and the radians of records. Derived classes supply
 * their names and bitmaps through SetClassDefaults.
 */
#include "vesk/model/items/Object.h"

#include <array>
#include <cmath>
#include <numbers>

#include "ItemFields.h"
#include "com/com_bstr.h"
#include "com/com_variant.h"
#include "data_util/FieldAccess.h"
#include "data_util/FieldBatch.h"
#include "vesk/model/host/ApplicationResources.h"

namespace vesk {
namespace {

constexpr const char* coordinateKeys[6] = {"X1", "X2", "X3", "X1rot", "X2rot", "X3rot"};
constexpr const char* stateKeys[6] = {"statX1",    "statX2",    "statX3",
                                      "statX1rot", "statX2rot", "statX3rot"};

// A calculation writes every object: the keys it writes are made once.
using RecordKeys = std::array<com::ComBSTR, 6>;
RecordKeys KeysOf(const char* const (&names)[6]) {
  RecordKeys keys;
  for (std::size_t i = 0; i < keys.size(); ++i) keys[i] = com::ComBSTR(names[i]);
  return keys;
}
const RecordKeys& CoordinateRecordKeys() {
  static const RecordKeys keys = KeysOf(coordinateKeys);
  return keys;
}
const RecordKeys& StateRecordKeys() {
  static const RecordKeys keys = KeysOf(stateKeys);
  return keys;
}

bool IsComponent(int component) { return component >= 0 && component < 6; }

// Records carry rotations (components 3-5) in radians, the model gon.
double RecordUnitsPerModelUnit(int component) {
  // Multiply to write and divide to read: 100 gon goes out as about 1.5708 radians, and dividing
  // by the same factor gives 100 again. Coordinates pass unchanged with the factor 1.
  return component >= 3 ? std::numbers::pi / 200.0 : 1.0;
}

}  // namespace

const RuntimeClass Object::classInfo{"Object", &VeskItem::classInfo};

Object::Object() : VeskItem(nameWidth) {
  // A new object stands level and unturned: the frame's default coordinates
  // are lengths, which read as angles would lay an instrument on its side.
  rotation.x = rotation.y = rotation.z = 0.0;
  // Named with its class because overrides of derived classes cannot run before their own part is
  // built. The derived constructors apply their defaults afterwards.
  Object::SetDefaults();
}

bool Object::AssertValid() const {
  if (!shortName_.Text().empty()) return true;
  ReportFailedCheck("an object without a short name", __FILE__, __LINE__);
  return false;
}

void Object::SetDefaults() {
  primaryFlag = 0;
  lumpIndex = 0;
  symbolStyle = 0x80;
  labelFont = LogFont{};
  labelColour = 0;
  // Every component counts as present until an import finds its field missing.
  for (int& present : componentPresent) present = 1;
}

// The short name is the type name with a 0 added, so a new object already has the short name
// AssertValid asks for. Marked and unmarked bitmaps start out the same. A class without a bitmap
// for fixed objects passes 0.
void Object::SetClassDefaults(const ClassDefaults& defaults) {
  shortName_.Set(GetTypeName() + "0");
  abbreviation.Set(defaults.abbreviation);
  maskBitmap = defaults.maskBitmap;
  markedBitmap = imageBitmap = defaults.imageBitmap;
  fixedMarkedBitmap = fixedImageBitmap = defaults.fixedImageBitmap;
  SetSymbolBitmap(maskBitmap);
  addCursor = defaults.cursor;
}

// The defaults come first so that the source's values overwrite them; in the other order they
// would wipe out the copy. The symbol style and the cursor are not copied.
void Object::Assign(const Object& source) {
  SetDefaults();
  position = source.position;
  rotation = source.rotation;
  std::copy(std::begin(source.componentPresent), std::end(source.componentPresent),
            componentPresent);
  ChangeShortName(source.shortName_.Text());
  abbreviation = source.abbreviation;
  lumpIndex = source.lumpIndex;
  primaryFlag = source.primaryFlag;
  ellipses = source.ellipses;
  symbolRect = source.symbolRect;
  labelFont = source.labelFont;
  labelColour = source.labelColour;
  maskBitmap = source.maskBitmap;
  markedBitmap = source.markedBitmap;
  imageBitmap = source.imageBitmap;
  fixedMarkedBitmap = source.fixedMarkedBitmap;
  fixedImageBitmap = source.fixedImageBitmap;
  name = source.name;
  flags = source.flags;
  locateMark = source.locateMark;
}

// Gives write access by component number, so component 4 is rotation.state[1]. For a number
// outside 0 to 5 the caller gets a shared dummy, and a write to it changes no object.
int& Object::FixStateRef(int component) {
  static int dummy = Location::stateUnknown;
  if (component >= 0 && component < 3) return GetLocation().state[component];
  if (component >= 3 && component < 6) return rotation.state[component - 3];
  return dummy;
}

int Object::GetComponentFlag(int component) const {
  return IsComponent(component) ? componentPresent[component] : 0;
}

void Object::SetComponentFlag(int component, int value) {
  if (IsComponent(component)) componentPresent[component] = value;
}

// The state itself is the index, so the names must stay in the order of the state values. An
// absent component, or a state outside 0 to 2, gives an empty text.
std::string Object::GetComponentStateName(int component) {
  static const char* const names[] = {"Fix", "Wgt", "Unk"};
  if (!GetComponentFlag(component)) return {};
  const int state = FixStateRef(component);
  return state >= 0 && state < 3 ? names[state] : "";
}

// Only the three position states count. An object with free rotations can still be fully fixed
// here.
bool Object::IsFullyFixed() const {
  for (const int state : position.state)
    if (state != Location::stateFixed) return false;
  return true;
}

// A number outside 0 to 5 reads as 0.0, and SetCoordinate ignores it.
double Object::GetCoordinate(int component) const {
  if (component >= 0 && component < 3) return position.GetComponent(component);
  if (component >= 3 && component < 6) return rotation.GetComponent(component - 3);
  return 0.0;
}

void Object::SetCoordinate(int component, double value) {
  if (component >= 0 && component < 3) GetLocation().SetComponent(component, value);
  if (component >= 3 && component < 6) rotation.SetComponent(component - 3, value);
}

// All three coordinates must be present, while missing rotations do not hide an object.
bool Object::IsShown() const {
  return VeskItem::IsShown() && componentPresent[0] && componentPresent[1] && componentPresent[2];
}

bool Object::ImportFromItem(IBrevic* item, Network*, int) {
  LONG hasName = 0;
  // An item without a name field is refused before anything is read from it.
  if (!item || FAILED(item->ExistsField(com::ComBSTR("name"), &hasName)) || !hasName) return false;
  // A field that does not convert throws in this first pass, before anything
  // changed.
  const std::string itemName = GetFieldText(item, "name");
  for (int i = 0; i < ComponentCount(); ++i) {
    double coordinate = 0.0;
    int state = 0;
    GetFieldDouble(item, coordinateKeys[i], coordinate);
    GetFieldShort(item, stateKeys[i], state);
  }
  // The one name field fills both the long and the short name.
  SetName(itemName, nameLong | nameShort);
  for (int i = 0; i < ComponentCount(); ++i) {
    // Components from ComponentCount() upwards are not touched and keep their old coordinates,
    // states and present flags.
    ReadCoordinateFromItem(i, item);
    ReadStatFromItem(i, item);
  }
  return true;
}

// Writes the short name and then a coordinate and a state for each component up to
// ComponentCount(), even one flagged as not present, and returns that count.
int Object::ExportToItem(IBrevic* item, const ParameterBlock&, int) {
  static const com::ComBSTR nameKey("name");
  FieldBatch fields(item);
  fields.add(nameKey.get(), com::ComVariant(GetName(nameShort)));
  for (int i = 0; i < ComponentCount(); ++i) {
    WriteCoordinateToItem(i, fields);
    WriteStatToItem(i, fields);
  }
  fields.store();
  return ComponentCount();
}

// A missing field clears the present flag but leaves the old coordinate in place. An X3rot of
// 1.5708 is stored as about 100 gon.
void Object::ReadCoordinateFromItem(int component, IBrevic* item) {
  if (!IsComponent(component)) return;
  double value = 0.0;
  componentPresent[component] = GetFieldDouble(item, coordinateKeys[component], value) ? 1 : 0;
  if (componentPresent[component])
    SetCoordinate(component, value / RecordUnitsPerModelUnit(component));
}

void Object::ReadStatFromItem(int component, IBrevic* item) {
  if (!IsComponent(component)) return;
  // Starts as unknown, so a component does not keep its earlier state when the record brings none.
  int state = Location::stateUnknown;
  GetFieldShort(item, stateKeys[component], state);
  FixStateRef(component) = state;
}

void Object::WriteCoordinateToItem(int component, FieldBatch& fields) const {
  if (IsComponent(component))
    fields.add(CoordinateRecordKeys()[static_cast<std::size_t>(component)].get(),
               com::ComVariant(GetCoordinate(component) * RecordUnitsPerModelUnit(component)));
}

void Object::WriteStatToItem(int component, FieldBatch& fields) const {
  if (!IsComponent(component)) return;
  // FixStateRef is not const, so the split between position and rotation is repeated here. The
  // state goes out as a 16-bit integer, to match the short that ReadStatFromItem asks for.
  const int state = component < 3 ? position.state[component] : rotation.state[component - 3];
  fields.add(StateRecordKeys()[static_cast<std::size_t>(component)].get(),
             com::ComVariant(static_cast<int16_t>(state)));
}

}  // namespace vesk
