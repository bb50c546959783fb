#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "vesk/model/items/ComponentList.h"
#include "vesk/model/items/Measurement.h"
#include "vesk/model/items/VeskItem.h"
#include "vesk/model/painting/Colour.h"
#include "vesk/model/painting/DeviceContext.h"

namespace vesk {

// A line between the two device points of an observation's ends.
struct DeviceLine {
  DevicePoint from;
  DevicePoint to;
};

// A measurement between two items of the network (from a station to a point,
// a scale bar or another station), with its measured components. The ends are
// borrowed; the components are owned.
class Observation : public VeskItem {
 public:
  static const RuntimeClass classInfo;
  using ComponentList = vesk::ComponentList;

  Observation() = default;
  Observation(VeskItem* from, VeskItem* to) : from(from), to(to) {}
  Observation(const Observation&) = delete;
  Observation& operator=(const Observation&) = delete;
  const RuntimeClass& GetRuntimeClass() const override { return classInfo; }

  VeskItem* GetSource() const { return from; }
  VeskItem* GetTarget() const { return to; }
  // While the observation is in a network its ends change only here, so that
  // the network refiles it.
  void SetEndItems(VeskItem* source, VeskItem* target);
  void SetEnds(VeskItem* source, VeskItem* target, int sourceMark, int targetMark);

  ComponentList& GetComponentList() { return components; }
  const ComponentList& GetComponentList() const { return components; }
  // The first component of the kind; kind 0 the first of all. Null for none.
  Measurement* GetComponent(int kind) const;
  // Kind 0 moves every component of the source behind this one's; any other
  // kind the source's first component of that kind. The document hears of it
  // with the positions the moved components had in the source.
  void MoveComponents(Observation& source, int kind);
  // The source's components at the ascending positions move behind this
  // one's, in that order (a move done again).
  void RetakeComponents(Observation& source, const std::vector<std::size_t>& positions);
  // This one's last components, one per position, go back into the source at
  // the ascending positions they had there (a move undone).
  void ReturnComponents(Observation& source, const std::vector<std::size_t>& positions);
  // Whether a distance or height-difference component holds a model of its
  // own; those models' lengths times `factor` (angles keep theirs).
  bool HasLengthModels() const;
  void ApplyToStdDevModels(double factor);
  // The values of distance and height-difference components times `factor`
  // (a change of the length unit).
  void ScaleLengthValues(double factor);
  // Ends, marks, epoch, parallel number, the components' values and models
  // (kind by kind) and the item's long name, flags and locate mark.
  void AssignBase(const Observation& source);

  // Values from the end coordinates: kind 1 distance, 2 horizontal angle, 3
  // vertical (zenith) angle, 4 height difference (angles in gon, seen from a
  // source station with its rotations); kind 0 the first component's kind.
  double ComputeValue(int kind) const;
  double ComputeDistance() const;
  double ComputeHeightDifference() const;
  double ComputeHorizontalAngle() const;
  double ComputeVerticalAngle() const;
  // Every component's value becomes the one its ends give now: an
  // observation made between two objects, with no reading of its own,
  // stands for what its ends show.
  void TakeValuesFromEnds();
  // The point halfway between the ends' positions (the observation's own
  // position while an end is missing), where a relation's relative ellipse
  // is drawn.
  Location GetMidLocation() const;

  // The device points of the ends, moved sideways by the parallel number so
  // that observations between the same items are drawn side by side.
  DeviceLine GetDeviceLine(int plane, const DeviceContext& dc) const;
  void Draw(DeviceContext& dc, int plane, int penStyle);
  // Width 1 in the colour of the class; black in the class's line style when
  // the document prints in black and white.
  Pen CreatePen(const DeviceContext& dc, int style) const;
  virtual Colour GetColour() const { return 0; }
  virtual int GetLineStyle() const { return PS_SOLID; }
  // The type name of the class, as lists and legends show it.
  virtual std::string KindText() const { return {}; }
  bool HitTest(int x, int y, int plane, const DeviceContext* dc) override;
  bool IsInRect(const Rect& r, int plane);
  // The shown flag and both ends shown.
  bool IsShown() const override;
  // The 16 x 15 legend symbol centred on (x, y).
  void DrawAt(DeviceContext& dc, int x, int y, int plane) override;
  // The symbol in a square of the label's height, then the label; x moves on.
  void DrawLegendEntry(DeviceContext& dc, int& x, int y, const std::string& text);
  // A line of 1/24 of the device's width, then the kind text; x moves on.
  void DrawLegendLine(DeviceContext& dc, int& x, int y);

  // Same ends and class (a direction-distance compares its bound ones).
  virtual bool IsDuplicateOf(const Observation& other) const;
  // Same ends in either direction.
  bool HasSameEnds(const Observation& other) const;
  // A direction and a distance with the same ends in the same direction.
  bool IsComplementOf(const Observation& other) const;

  // "source", "target", then the component the type id addresses; returns
  // 1 when a component was written, 0 otherwise.
  int ExportToItem(IBrevic* item, const ParameterBlock& block, int typeId) override;
  // Refused (false, nothing changed) when an end is not in the network; a
  // field that does not convert throws com::ComError and changes nothing.
  // A Direction record (a direction filed whole) gives both angles.
  bool ImportFromItem(IBrevic* item, Network* network, int typeId) override;
  // Ends, parallel number, marks, epoch, one record per component, the item
  // part; older files as their version holds them.
  void Serialize(Archive& ar) override;
  // The names of the ends joined by " -> ".
  std::string GetDisplayName(int mode) const override;

  // Whether the components are the kinds the class holds, each once, in any
  // order: what a file may hold of the class.
  virtual bool HoldsItsComponents() const;
  // Ends set and the class's component count, as files of `fileVersion`
  // require; a failure is reported, never thrown.
  virtual bool CheckConsistencyAt(unsigned fileVersion) const;
  bool CheckConsistency() const override;

  VeskItem* from = nullptr;
  VeskItem* to = nullptr;
  int fromMark = -1;
  int toMark = -1;
  // Low word: 1-based position among the observations joining the same two
  // items; high word: their count. 0: not numbered.
  std::uint32_t parallelNumber = 0;
  int epochIndex = 0;

 protected:
  // The kinds of component the class holds, in the order it makes them.
  virtual std::span<const int> ComponentKinds() const { return {}; }
  // Takes the ends of `source` and, in place of its own components, the
  // source's of the kinds (0: all of them).
  void TakeComponentsOf(Observation& source, std::span<const int> kinds);
  // A class's assignment: its components of the kinds made sure of, then
  // AssignBase, then with `check` the consistency check.
  void AssignWithComponents(const Observation& source, std::span<const int> kinds, bool check);
  // Adds a component of each kind that is missing.
  void EnsureComponents(std::span<const int> kinds);
  // A direction or triplet starts at a station: ends from a point to a station
  // are swapped, and between two non-stations it cannot exist (61284).
  void OrientFromStation(const std::string& className);
  // Ends set (from version 5) and `required` components (from version 5, or
  // always).
  bool CheckEndsAndCount(unsigned fileVersion, std::size_t required, bool countAlways) const;
  // The legend symbol drawn into the box; nothing for the base class.
  virtual void DrawLegendSymbol(DeviceContext& dc, const Rect& box) const;

  ComponentList components;
};

}  // namespace vesk
