#pragma once

#include <memory>
#include <string>

#include "vesk/model/calculation/ErrorEllipses.h"
#include "vesk/model/items/Observation.h"

namespace vesk {

// The legend symbols of the observation classes.
enum class LegendSymbol { distance, direction, heightDifference, triplet, relation };
// The symbol drawn into the box, as the observation classes draw theirs.
void DrawLegendSymbol(DeviceContext& dc, LegendSymbol symbol, const Rect& box);

// A horizontal and a vertical angle (components of kinds 2 and 3).
class Direction : public Observation {
 public:
  static const RuntimeClass classInfo;

  Direction();
  // From a station; a point-to-station pair is turned round, a pair without
  // station throws VeskException 61284.
  Direction(VeskItem* source, VeskItem* target);
  Direction(const Direction& source) : Direction() { *this = source; }
  Direction& operator=(const Direction& source);
  // A direction with the ends of `source`, taking its angle components.
  static std::unique_ptr<Direction> TakingComponentsOf(Observation& source);
  const RuntimeClass& GetRuntimeClass() const override { return classInfo; }

  // "Direction".
  static std::string ClassTypeName();
  std::string KindText() const override { return ClassTypeName(); }
  Colour GetColour() const override;
  int GetLineStyle() const override { return PS_DASH; }
  bool CheckConsistencyAt(unsigned fileVersion) const override;
  // Files before version 5 follow the observation part with both angles'
  // values and standard deviations.
  void Serialize(Archive& ar) override;

 protected:
  std::span<const int> ComponentKinds() const override;
  void DrawLegendSymbol(DeviceContext& dc, const Rect& box) const override;
};

// A direction to a scale bar, as old files hold it.
class DirectionScaleBar : public Direction {
 public:
  static const RuntimeClass classInfo;
  const RuntimeClass& GetRuntimeClass() const override { return classInfo; }
};

// A distance (component of kind 1).
class Distance : public Observation {
 public:
  static const RuntimeClass classInfo;

  Distance();
  Distance(VeskItem* source, VeskItem* target);
  Distance(const Distance& source) : Distance() { *this = source; }
  Distance& operator=(const Distance& source);
  // A distance with the ends of `source`, taking its distance component.
  static std::unique_ptr<Distance> TakingComponentsOf(Observation& source);
  const RuntimeClass& GetRuntimeClass() const override { return classInfo; }

  // "Distance".
  static std::string ClassTypeName();
  std::string KindText() const override { return ClassTypeName(); }
  Colour GetColour() const override;
  int GetLineStyle() const override { return PS_DOT; }
  bool CheckConsistencyAt(unsigned fileVersion) const override;
  // Files before version 5 follow the observation part with value and
  // standard deviation.
  void Serialize(Archive& ar) override;

 protected:
  std::span<const int> ComponentKinds() const override;
  void DrawLegendSymbol(DeviceContext& dc, const Rect& box) const override;
};

// A height difference (component of kind 4).
class HeightDifference : public Observation {
 public:
  static const RuntimeClass classInfo;

  HeightDifference();
  HeightDifference(VeskItem* source, VeskItem* target);
  HeightDifference(const HeightDifference& source) : HeightDifference() { *this = source; }
  HeightDifference& operator=(const HeightDifference& source);
  const RuntimeClass& GetRuntimeClass() const override { return classInfo; }

  // "Height Difference".
  static std::string ClassTypeName();
  std::string KindText() const override { return ClassTypeName(); }
  Colour GetColour() const override;
  bool CheckConsistencyAt(unsigned fileVersion) const override;
  // Files before version 5 follow the observation part with standard
  // deviation and value, in this order.
  void Serialize(Archive& ar) override;

 protected:
  std::span<const int> ComponentKinds() const override;
  void DrawLegendSymbol(DeviceContext& dc, const Rect& box) const override;
};

class DirectionDistance;

// A distance with both angles (components of kinds 1, 2, 3).
class Triplet : public Observation {
 public:
  static const RuntimeClass classInfo;

  Triplet();
  // From a station, as a Direction.
  Triplet(VeskItem* source, VeskItem* target);
  // The components of the bound distance, then of the bound direction.
  explicit Triplet(DirectionDistance& source);
  // Takes the ends of the direction and the components of both.
  Triplet(Direction& direction, Distance& distance);
  Triplet(const Triplet& source) : Triplet() { *this = source; }
  Triplet& operator=(const Triplet& source);
  const RuntimeClass& GetRuntimeClass() const override { return classInfo; }

  // "Triplet".
  static std::string ClassTypeName();
  std::string KindText() const override { return ClassTypeName(); }
  // By which of its kinds the view shows.
  Colour GetColour() const override;
  int GetLineStyle() const override { return PS_DASHDOT; }
  bool CheckConsistencyAt(unsigned fileVersion) const override;

 protected:
  std::span<const int> ComponentKinds() const override;
  void DrawLegendSymbol(DeviceContext& dc, const Rect& box) const override;
};

// Two objects whose relative error ellipse the adjustment computes; no
// measured component.
class Relation : public Observation {
 public:
  static const RuntimeClass classInfo;

  Relation() = default;
  Relation(VeskItem* source, VeskItem* target) : Observation(source, target) {}
  // The relative ellipse is not copied.
  Relation(const Relation& source) : Relation() { *this = source; }
  Relation& operator=(const Relation& source);
  const RuntimeClass& GetRuntimeClass() const override { return classInfo; }

  // "Relation".
  static std::string ClassTypeName();
  std::string KindText() const override { return ClassTypeName(); }
  Colour GetColour() const override;
  int GetLineStyle() const override { return PS_DASHDOTDOT; }
  bool CheckConsistencyAt(unsigned fileVersion) const override;
  // The observation part, then the relative ellipse.
  void Serialize(Archive& ar) override;

  ErrorEllipses relativeEllipse;

 protected:
  void DrawLegendSymbol(DeviceContext& dc, const Rect& box) const override;
};

// A direction and a distance bound together, as old files hold them; the
// network turns each into a Triplet. Owns both bound observations; a copy
// owns copies of them.
class DirectionDistance : public Observation {
 public:
  static const RuntimeClass classInfo;

  DirectionDistance() = default;
  // Takes both; the ends are the direction's.
  DirectionDistance(std::unique_ptr<Direction> direction, std::unique_ptr<Distance> distance);
  DirectionDistance(const DirectionDistance& source) : DirectionDistance() { *this = source; }
  DirectionDistance& operator=(const DirectionDistance& source);
  const RuntimeClass& GetRuntimeClass() const override { return classInfo; }

  Direction* GetDirection() const { return direction_.get(); }
  Distance* GetDistance() const { return distance_.get(); }
  // Whether the observation is the bound direction or the bound distance.
  bool Contains(const Observation* observation) const;

  std::string KindText() const override;
  Colour GetColour() const override;
  int GetLineStyle() const override { return PS_DASHDOT; }
  bool IsDuplicateOf(const Observation& other) const override;
  // No components of its own, and both bound parts with theirs.
  bool HoldsItsComponents() const override;
  bool CheckConsistencyAt(unsigned fileVersion) const override;
  // The observation part, then the bound direction and distance, each owned;
  // files before version 5 take the direction's ends.
  void Serialize(Archive& ar) override;

 protected:
  void DrawLegendSymbol(DeviceContext& dc, const Rect& box) const override;

 private:
  std::unique_ptr<Distance> distance_;
  std::unique_ptr<Direction> direction_;
};

}  // namespace vesk
