#pragma once

#include <atomic>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string_view>
#include <vector>

namespace vesk {

class VeskObject;

// The kinds the objects' predicates ask about (IsPoint, IsObservation ...):
// a class has a kind when it or one of its bases carries the kind's name.
enum class ClassKind : unsigned {
  playGround,
  measurement,
  veskItem,
  dxfElement,
  object,
  station,
  point,
  scaleBar,
  observation,
  distance,
  direction,
  triplet,
  relation,
  directionDistance,
  heightDifference,
};

// The class name of each kind, in the order of ClassKind.
inline constexpr std::string_view classKindNames[] = {
    "PlayGround", "Measurement", "VeskItem", "DxfElement",        "Object",
    "Station",    "Point",       "ScaleBar", "Observation",       "Distance",
    "Direction",  "Triplet",     "Relation", "DirectionDistance", "HeightDifference",
};

constexpr std::uint32_t KindBit(ClassKind kind) { return std::uint32_t{1} << static_cast<unsigned>(kind); }

// The bit of the kind a class of this name stands for; 0 for any other name.
constexpr std::uint32_t KindBitOfName(std::string_view name) {
  for (std::uint32_t k = 0; k < std::size(classKindNames); ++k)
    if (classKindNames[k] == name) return std::uint32_t{1} << k;
  return 0;
}

// The run-time description of a model class: its name (also its name in
// archives), its base class, the schema its objects are stored under and how
// an archive creates one. Each class defines one as its static `classInfo`.
struct RuntimeClass {
  // Classes that are never stored as objects of their own.
  static constexpr unsigned notStored = 0xFFFF;

  std::string_view name;
  const RuntimeClass* base = nullptr;
  unsigned schema = notStored;
  // Null for classes an archive must not create.
  std::unique_ptr<VeskObject> (*create)() = nullptr;
  // The kind bit of this class's own name, worked out from the name when the
  // record is made (at compile time for the static records).
  std::uint32_t ownKindBit = KindBitOfName(name);

  // The kind bits of this class and its bases, with `kindsKnown`, once they
  // are gathered; 0 before. Gathered when first asked, not when the record
  // is made: a base's record may be made later, in another file. Every
  // thread gathers the same bits.
  mutable std::atomic<std::uint32_t> gatheredKinds{0};
  static constexpr std::uint32_t kindsKnown = std::uint32_t{1} << 31;
  static_assert(std::size(classKindNames) < 31);

  bool IsDerivedFrom(const RuntimeClass& other) const;
  // The kind bits of this class and all its bases: a kind test is one look
  // instead of a walk of the bases (a picture asks for every sighting's).
  std::uint32_t Kinds() const {
    const std::uint32_t kinds = gatheredKinds.load(std::memory_order_relaxed);
    return kinds & kindsKnown ? kinds : GatherKinds();
  }
  // Whether this class or one of its bases carries the kind's name.
  bool HasKind(ClassKind kind) const { return (Kinds() & KindBit(kind)) != 0; }
  std::uint32_t GatherKinds() const;
};

// Creates a default-constructed T for an archive.
template <class T>
std::unique_ptr<VeskObject> CreateObject() {
  return std::make_unique<T>();
}

// The classes an archive may create while it reads, found by name.
class ClassCatalog {
public:
  ClassCatalog(std::initializer_list<const RuntimeClass*> classes) : classes_(classes) {}
  // Null for a name that is not in the catalog.
  const RuntimeClass* Find(std::string_view name) const;

private:
  std::vector<const RuntimeClass*> classes_;
};

}  // namespace vesk
