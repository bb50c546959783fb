/*
 * Reads and writes ellipses, objects, stations and scale bars, with one Serialize for both
 * directions, so the order of the statements is the file format. Version tests decide which fields
 * a file holds and in what layout. Stations and scale bars exchange the common object part first
 * and then their own fields. An object is checked before it is stored and after it is read, and a
 * defect ends the operation with an ArchiveError.
 */
#include <string>

#include "vesk/model/calculation/ErrorEllipses.h"
#include "vesk/model/file_format/Archive.h"
#include "vesk/model/items/Object.h"
#include "vesk/model/items/ScaleBar.h"
#include "vesk/model/items/Station.h"

namespace vesk {
namespace {

constexpr std::size_t nameField = 9;
constexpr int componentCount = 6;

// Files before version 8 pack the six states two bits each, inverted.
int UnpackedState(int packedStates, int component) {
  const int bits = (packedStates >> (2 * component)) & 3;
  // Stored 2, 1 and 0 become states 0, 1 and 2. Stored 3 gives -1, which the modulus turns into 3,
  // a state that CheckObject then rejects. A packed value of 9 has 1 in the bits of component 0
  // and 2 in those of component 1, so their states are 1 and 0.
  return ((2 - bits) % 4 + 4) % 4;
}

void ExchangeTriple(Archive& ar, double (&values)[3]) { ExchangeAll(ar, values[0], values[1], values[2]); }

// What a file may hold of an object, and the model makes: a short name,
// states fixed, weighted or unknown, present flags 0 or 1. Null when it holds.
const char* ObjectDefect(const Object& object) {
  if (object.GetShortName().empty()) return "an object without a short name";
  for (const Location* location : {&object.position, &object.rotation})
    for (const int state : location->state)
      if (state < Location::stateFixed || state > Location::stateUnknown) return "an object with an unknown state";
  for (const int present : object.componentPresent)
    if (present != 0 && present != 1) return "an object with a malformed present flag";
  return nullptr;
}

// The cause comes from the caller, since the same defect means an object that cannot be stored or
// a file that is malformed.
void CheckObject(const Object& object, ArchiveError::Cause cause) {
  if (const char* defect = ObjectDefect(object))
    throw ArchiveError(cause, std::string(defect) + ": " + object.GetShortName());
}

void ExchangeName(Archive& ar, ShortName& name) {
  if (ar.IsStoring())
    ar.WriteFixedText(name.Text(), nameField);
  else
    name.Set(ar.ReadFixedText(nameField));
}

}  // namespace

void ErrorEllipses::Serialize(Archive& ar) {
  const unsigned v = ar.GetFileVersion();
  ExchangeTriple(ar, major);
  ExchangeTriple(ar, minor);
  ExchangeTriple(ar, phi);
  if (ar.HasField(v > 7)) ExchangeTriple(ar, sx);
  if (ar.HasField(v > 13)) Exchange(ar, reserved);
}

void Object::Serialize(Archive& ar) {
  const unsigned v = ar.GetFileVersion();
  // Checked before any field is written, so a defective object puts nothing of itself into the
  // archive.
  if (ar.IsStoring()) CheckObject(*this, ArchiveError::Cause::notStorable);
  position.Serialize(ar);
  // For a file without rotations the object keeps those it has, which are 0 in a new one.
  if (ar.HasField(v > 12)) rotation.Serialize(ar);
  ExchangeName(ar, shortName_);
  ExchangeName(ar, abbreviation);
  Exchange(ar, symbolStyle);
  ellipses.Serialize(ar);
  if (ar.HasField(v >= 8)) {
    for (int i = 0; i < componentCount; ++i) Exchange(ar, FixStateRef(i));
  } else {
    // The packed form is only read; there is no code to write it.
    packedStates = ar.ReadInt();
    for (int i = 0; i < componentCount; ++i) FixStateRef(i) = UnpackedState(packedStates, i);
  }
  ExchangeAll(ar, lumpIndex, primaryFlag);
  ExchangeAll(ar, maskBitmap, markedBitmap, imageBitmap, fixedMarkedBitmap, fixedImageBitmap);
  // Files before version 2 hold top before left and bottom before right.
  if (ar.HasField(v >= 2))
    ExchangeAll(ar, symbolRect.left, symbolRect.top, symbolRect.right, symbolRect.bottom);
  else
    ExchangeAll(ar, symbolRect.top, symbolRect.left, symbolRect.bottom, symbolRect.right);
  SerializeFixedLogFont(ar, labelFont);
  Exchange(ar, labelColour);
  // Without these flags in the file a new object keeps its defaults, with all six components
  // present.
  if (ar.HasField(v > 13))
    for (int& present : componentPresent) Exchange(ar, present);
  VeskItem::Serialize(ar);
  if (ar.IsStoring()) return;
  CheckObject(*this, ArchiveError::Cause::badFormat);
  // In files before version 8 the long name may be empty. The short name stands in for it, and the
  // check just above has made sure there is one.
  if (v < 8 && name.empty()) name = shortName_.Text();
}

void Station::Serialize(Archive& ar) {
  Object::Serialize(ar);
  ExchangeTriple(ar, reserved);
  ExchangeTriple(ar, reservedTail);
  if (ar.IsStoring()) {
    ar.WriteObject(reservedReference);
    return;
  }
  // Nothing uses the reference, and an object it names may not outlive the
  // archive: it is read and not kept.
  ar.ReadObject(&Object::classInfo);
  reservedReference = nullptr;
}

void ScaleBar::Serialize(Archive& ar) {
  Object::Serialize(ar);
  if (ar.HasField(ar.GetFileVersion() >= 2)) {
    ExchangeAll(ar, horizontalAngle, verticalAngle, length, reserved);
    return;
  }
  // Before version 2 the length comes first, and one more integer stands before the last field. It
  // must be read to stay in step with the file, though its value is dropped.
  length = ar.ReadDouble();
  horizontalAngle = ar.ReadInt();
  verticalAngle = ar.ReadInt();
  ar.ReadInt();
  reserved = ar.ReadDouble();
}

}  // namespace vesk
