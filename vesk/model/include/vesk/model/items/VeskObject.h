#pragma once

#include <cstddef>
#include <cstdint>

#include "vesk/model/file_format/RuntimeClass.h"

namespace vesk {

class Archive;

// The root of every model object: a process-unique object id, assigned on
// demand and kept in the object id registry so that undo records and snapshots
// can name live objects by number, the kind predicates and type ids, and the
// consistency check.
//
// Copies start without an id: an id names one object, never its copy.
class VeskObject {
public:
  static const RuntimeClass classInfo;

  VeskObject() = default;
  VeskObject(const VeskObject&) {}
  VeskObject& operator=(const VeskObject&) { return *this; }
  // Removes the registry's mapping of this object's id, if it still maps here.
  virtual ~VeskObject();

  // Model objects come from the model's object pool (ObjectPool.h).
  static void* operator new(std::size_t size);
  static void operator delete(void* block, std::size_t size);

  virtual const RuntimeClass& GetRuntimeClass() const { return classInfo; }
  // The object id part: the id as a dword, only while the current document's
  // action mode is 2; nothing in any other mode. Reading a non-zero id takes
  // it over and registers the object under it.
  virtual void Serialize(Archive& ar);
  // The class invariants; a failure is a diagnostic report and changes nothing.
  virtual bool AssertValid() const { return true; }
  // The model's validity check: the class invariants of drawing elements,
  // objects and frames; observation classes check their end items and
  // component counts instead. Reports, never throws.
  virtual bool CheckConsistency() const;

  bool IsKindOf(const RuntimeClass& rtc) const { return GetRuntimeClass().IsDerivedFrom(rtc); }

  bool IsPlayGround() const { return IsKind("PlayGround"); }
  bool IsMeasurement() const { return IsKind("Measurement"); }
  bool IsVeskItem() const { return IsKind("VeskItem"); }
  bool IsDxfElement() const { return IsKind("DxfElement"); }
  bool IsObject() const { return IsKind("Object"); }
  bool IsStation() const { return IsKind("Station"); }
  bool IsPoint() const { return IsKind("Point"); }
  bool IsScaleBar() const { return IsKind("ScaleBar"); }
  bool IsObservation() const { return IsKind("Observation"); }
  bool IsDistance() const { return IsKind("Distance"); }
  bool IsDirection() const { return IsKind("Direction"); }
  bool IsTriplet() const { return IsKind("Triplet"); }
  bool IsRelation() const { return IsKind("Relation"); }
  bool IsDirectionDistance() const { return IsKind("DirectionDistance"); }
  bool IsHeightDifference() const { return IsKind("HeightDifference"); }

  // The string-table id of the object's item type (132-143); 0 for relations,
  // direction-distances, drawing elements, frames and anything else.
  int GetTypeId() const;

  // The object id, assigned and registered on the first call; never 0.
  std::uint32_t GetObjectId();
  // The id as it stands, without assigning one: 0 when the object has none.
  std::uint32_t CurrentObjectId() const { return objectId_; }

  // Context pointer of the caller (the network's current data file while an
  // import or export runs); not owned, not stored.
  void* owner = nullptr;

private:
  bool IsKind(const char* className) const { return GetRuntimeClass().IsDerivedFrom(className); }
  // Takes over `id` (0: none), dropping a mapping of the previous id to this.
  void AdoptObjectId(std::uint32_t id);

  std::uint32_t objectId_ = 0;
};

// A failed model check: a trace line naming the check and where it failed.
// Nothing else happens; processing goes on.
void ReportFailedCheck(const char* check, const char* file, int line);

}  // namespace vesk
