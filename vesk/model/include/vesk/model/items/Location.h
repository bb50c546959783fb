#pragma once

#include <cstdint>
#include <memory>

#include "vesk/model/items/Geometry.h"

namespace vesk {

class Archive;
class DeviceContext;
class PlayGround;
class PointerHolder;

// The world position of an item: three coordinates with a per-axis state, and
// the mapping to and from device points of a view plane through a coordinate
// frame (0 plan X/Y, 1 side X/Z, 2 end Y/Z).
class Location {
public:
  // Component states.
  static constexpr int stateFixed = 0;
  static constexpr int stateWeighted = 1;
  static constexpr int stateUnknown = 2;

  // No owner: the current document's default coordinates.
  Location();
  // Owned by `owner` (the frame itself is the reference): the plane's two
  // components take `h` and `v`, the third is 0.
  Location(PlayGround& owner, double h, double v, int plane);
  // The values and a reference to the same frame.
  Location(const Location& other);
  ~Location();
  // Copies the coordinates, states and both rows, never the owner.
  Location& operator=(const Location& other);

  // With an owner, the reference names it by object id and the coordinates
  // become its defaults; without, the reference is dropped and the current
  // document's defaults are taken. States and rows are reset either way.
  void SetOwner(PlayGround* owner);
  // which 0: the current document's frame; otherwise the owner's frame (the
  // current document's when there is no owner). Null when there is none.
  PlayGround* GetPlayGround(int which) const;

  // Device point of the position in `plane`; (0, 0) when there is no frame.
  DevicePoint ToDevice(int plane, int which) const;
  // The same, by the mapping the context holds when it is the frame's.
  DevicePoint ToDevice(const DeviceContext& dc, int plane, int which) const;
  // Sets the plane's two components from a device point, each rounded to 3
  // decimals; a plane other than 0-2 (or no frame) changes nothing.
  void SetFromDevice(int x, int y, int plane, int which);
  void MoveByDevice(int dx, int dy, int plane, int which);

  // The plane's horizontal component: x in planes 0 and 1, y in 2, z in a
  // negative plane. The vertical: y in 0, z in 1 and 2, x otherwise.
  // Inline: a picture reads them for every point it maps.
  double& HorzComponent(int plane) { return Horz(*this, plane); }
  double HorzComponent(int plane) const { return Horz(*this, plane); }
  double& VertComponent(int plane) { return Vert(*this, plane); }
  double VertComponent(int plane) const { return Vert(*this, plane); }
  // Axis 0 x, 1 y, 2 z; other axes set nothing and read 0.
  void SetComponent(int axis, double value);
  double GetComponent(int axis) const;
  // Each rounded to 3 decimals.
  void SetXYZ(double newX, double newY, double newZ);
  // The plane's components, unrounded.
  void SetPlaneComponents(int h, int v, int plane);
  // Copies the components (0-2 coordinates, 3-5 states) that the source's
  // selection row marks; whether any was copied.
  bool CopySelected(const Location& source);
  // Widens an extent (min x, y, z, max x, y, z) by the point; whether it
  // changed.
  bool ExtendExtent(double extent[6]) const;

  // A red cross and the coordinate text "( h ; v )" of the position, drawn
  // through the current document's frame.
  void DrawLabel(DeviceContext& dc, int plane) const;
  // The frame's tick labels: the horizontal (vertical) component at 3
  // decimals, starting a quarter of its width left of the position and
  // `yOffset` above it (right of it by `xOffset`, about its height), placed
  // through the owner's frame (the current document's without an owner).
  void DrawHorzTickLabel(DeviceContext& dc, int plane, int yOffset) const;
  void DrawVertTickLabel(DeviceContext& dc, int plane, int xOffset) const;

  // X, Y, Z, the owner reference (always null in stored items) and, from
  // version 13, the three states.
  void Serialize(Archive& ar);

  double x = 0.0;
  double y = 0.0;
  double z = 0.0;
  int state[3] = {stateUnknown, stateUnknown, stateUnknown};
  // Marks of the six components x, y, z, state x, state y, state z; copied,
  // never stored or read by the model. Bytes: every item holds a location and
  // an object two, hundreds of thousands of them in a large network.
  std::uint8_t markRow[6] = {};
  // Which components CopySelected copies.
  std::uint8_t selectRow[6] = {1, 1, 1, 1, 1, 1};

private:
  template <class Self>
  static auto Horz(Self& self, int plane) -> decltype((self.x)) {
    if (plane < 0) return self.z;
    return plane == 2 ? self.y : self.x;
  }
  template <class Self>
  static auto Vert(Self& self, int plane) -> decltype((self.x)) {
    if (plane == 0) return self.y;
    return plane == 1 || plane == 2 ? self.z : self.x;
  }
  void ResetStatesAndRows();
  // The text in the block's text font at 0.8 of its size and its text colour,
  // placed by `place` from the position's device point and the text's extent.
  template <class Place>
  void DrawTickLabel(DeviceContext& dc, int plane, double value, Place place) const;

  // At most one is set: a holder naming the owner by id (owned) or the owner
  // frame itself (not owned).
  std::unique_ptr<PointerHolder> ownerHolder_;
  PlayGround* ownerFrame_ = nullptr;
};

}  // namespace vesk
