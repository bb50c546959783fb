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
  // The bits (KindBit) of every kind the object has: several kinds asked
  // with one look at its class.
  std::uint32_t Kinds() const { return GetRuntimeClass().Kinds(); }

  bool IsPlayGround() const { return IsKind(ClassKind::playGround); }
  bool IsMeasurement() const { return IsKind(ClassKind::measurement); }
  bool IsVeskItem() const { return IsKind(ClassKind::veskItem); }
  bool IsDxfElement() const { return IsKind(ClassKind::dxfElement); }
  bool IsObject() const { return IsKind(ClassKind::object); }
  bool IsStation() const { return IsKind(ClassKind::station); }
  bool IsPoint() const { return IsKind(ClassKind::point); }
  bool IsScaleBar() const { return IsKind(ClassKind::scaleBar); }
  bool IsObservation() const { return IsKind(ClassKind::observation); }
  bool IsDistance() const { return IsKind(ClassKind::distance); }
  bool IsDirection() const { return IsKind(ClassKind::direction); }
  bool IsTriplet() const { return IsKind(ClassKind::triplet); }
  bool IsRelation() const { return IsKind(ClassKind::relation); }
  bool IsDirectionDistance() const { return IsKind(ClassKind::directionDistance); }
  bool IsHeightDifference() const { return IsKind(ClassKind::heightDifference); }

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
  bool IsKind(ClassKind kind) const { return GetRuntimeClass().HasKind(kind); }
  // Takes over `id` (0: none), dropping a mapping of the previous id to this.
  void AdoptObjectId(std::uint32_t id);

  std::uint32_t objectId_ = 0;
};

// A failed model check: a trace line naming the check and where it failed.
// Nothing else happens; processing goes on.
void ReportFailedCheck(const char* check, const char* file, int line);

}  // namespace vesk
