#pragma once

#include <string>
#include <vector>

#include "vesk/model/items/VeskItem.h"

class DxfPlacement;

namespace vesk {

class DeviceContext;
class UnitConversion;
class RenderSink3D;

// One entity of a DXF file as the importer hands it over: the texts of its
// groups, "#N/A" for a group the entity does not have.
class DxfEntitySource {
public:
  virtual ~DxfEntitySource() = default;
  // The value of the group (an index of the group-code table).
  virtual std::string GroupValue(int group) const = 0;
  // The value of axis 1 (X), 2 (Y) or 3 (Z) of point p: codes 10 + p,
  // 20 + p, 30 + p.
  virtual std::string CoordinateValue(int axis, int point) const = 0;
  // Whether the entity has a coordinate of point p.
  virtual bool HasPoint(int point) const = 0;
};

// A vertex of an element, in world coordinates.
struct DxfVertex {
  float x = 0.0F;
  float y = 0.0F;
  float z = 0.0F;
  bool operator==(const DxfVertex&) const = default;
};

// One entity of an imported DXF drawing: its type text and layer as the file
// gave them, and its vertices. An ARC or CIRCLE keeps its centre in vertex 0
// and (radius, start angle, end angle) in vertex 1, angles in degrees; every
// other type keeps points. LINE, ARC and CIRCLE have a shape; a LINE with
// fewer than two vertices, and an ARC or CIRCLE without its second entry,
// has none: it draws nothing, hits nothing and has an empty box.
//
// Device points are those of the current document's frame in the view plane
// (0 plan, 1 side, 2 end).
class DxfElement : public VeskItem {
public:
  static const RuntimeClass classInfo;
  // Characters of the short name.
  static constexpr std::size_t shortNameWidth = 44;
  // Points an entity of a file can give: codes 10 to 19.
  static constexpr int maxSourcePoints = 10;

  // An element of the entity type `code`, without vertices, named
  // "<type>_0".
  explicit DxfElement(int code = 0);
  // The element of an imported entity: its type and layer, every point it
  // has (a missing coordinate takes the frame's default, "#N/A" reads as 0),
  // and for an ARC or CIRCLE the radius and angles (0, 0, 360 when missing).
  // A value that is no finite number in single precision is refused with
  // VeskException.
  explicit DxfElement(const DxfEntitySource& source);
  const RuntimeClass& GetRuntimeClass() const override { return classInfo; }

  // Entity type, layer, the short name in 45 bytes, the vertices as floats,
  // then the item part; the tracker is set up after reading.
  void Serialize(Archive& ar) override;

  const std::string& GetEntityTypeText() const { return entityType_; }
  const std::string& GetLayer() const { return layer_; }
  // The code of the type text; 0 for a type the table does not hold.
  int GetEntityType() const { return entityCode_; }
  std::string GetTypeName() const override { return entityType_ + "_"; }
  const std::vector<DxfVertex>& GetVertices() const { return vertices_; }
  // The vertices that are points: all of them, but only the centre of an
  // ARC or CIRCLE.
  int GetVertexCount() const;
  bool HasShape() const;
  // An ARC or CIRCLE: radius, start and end angle (degrees); (0, 0, 360) for
  // one without its second entry.
  DxfVertex ArcParameters() const;

  // The item's position set to a point of the element and returned: vertex
  // i; for an ARC or CIRCLE with `onCircle` the point at i x 15 degrees on
  // the circle, and without it for i 1 and 2 the start and the end point
  // (only X and Y change, Z is the centre's). An index beyond the vertices
  // leaves the position as it is.
  Location& GetVertex(int i, bool onCircle);
  // The position stored as vertex i; the vertices grow by zero vertices to
  // reach it.
  void StoreVertex(int i);
  // Vertex i takes the device point in the plane; its third coordinate stays.
  void MoveVertex(int i, DevicePoint point, int plane);
  bool HasVertex(double x, double y, double z) const;
  // Converts a length unit: every point by the conversion, rounded as it
  // rounds; an arc's radius by its factor, unrounded; angles stay.
  void ScaleBy(const UnitConversion& conversion);
  // Moves, scales and turns the element as an INSERT places its block:
  // points, radius and angles (a mirroring placement swaps an arc's ends).
  void Place(const DxfPlacement& placement);

  // The first vertex moves to the point; the others follow it.
  void SetPosition(DevicePoint point, int plane) override;
  // Every point moves by the offset; of an ARC or CIRCLE only the centre.
  void MoveBy(DevicePoint offset, int plane) override;
  bool HitTest(int x, int y, int plane, const DeviceContext* dc) override;
  // A LINE from its first vertex (left, top) to its second (right, bottom),
  // not normalised; an ARC or CIRCLE its arc box (GetArcMin to GetArcMax).
  // Empty when the element is hidden or has no shape.
  Rect GetBoundingRect(int plane) override;
  // Draws the tracker, its resize-outside style following `on`; a located
  // element counts its mark down and shows on, with red handles, while the
  // mark lasts.
  void Highlight(DeviceContext& dc, int plane, bool on) override;
  void DrawAt(DeviceContext& dc, int x, int y, int plane) override;

  // The shape in black, shifted by `shift` device units.
  void DrawShape(DeviceContext& dc, int plane, DevicePoint shift = {});
  // The corners of an arc's box in world coordinates: the centre widened by
  // the radius along each direction the arc reaches; Z is the centre's.
  Location GetArcMin() const;
  Location GetArcMax() const;
  // The tracker's handle at the device point: -1 for none, and for its
  // middle (8) when the element's outline is not hit there.
  int HitTestHandles(const DeviceContext& dc, int x, int y, int plane);
  // Whether the outline of a shown LINE, ARC or CIRCLE touches the rectangle.
  bool IsInRect(const Rect& rect, int plane);
  // The text dump: the type and layer line, the column line, one line per
  // vertex.
  std::string WriteText() const;
  // In three dimensions: a LINE as lines, any other type as a polygon of its
  // points (an ARC or CIRCLE only its centre); white, or red while the
  // located mark lasts, which counts it down.
  void Render3D(RenderSink3D& sink);

private:
  // The type text and its code, found once.
  void SetEntityType(std::string text);
  bool IsArc() const;
  // The arc box's corner on the side of `sign` (-1 minimum, 1 maximum).
  Location ArcCorner(double sign) const;
  // The arc as a polyline of device points: its start, every multiple of 15
  // degrees inside it, its end.
  std::vector<DevicePoint> ArcPolyline(int plane);
  // Distance in world units of a device point from the curve, within the
  // plane; none when the point's direction from the centre lies outside the
  // arc.
  bool DistanceToArc(int x, int y, int plane, double& distance);
  void InitName();
  void ResetTracker();

  std::string entityType_;
  int entityCode_ = 0;
  std::string layer_;
  std::vector<DxfVertex> vertices_;
};

}  // namespace vesk
