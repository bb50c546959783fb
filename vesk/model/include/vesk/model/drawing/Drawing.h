#pragma once

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "vesk/model/drawing/DxfNumbering.h"
#include "vesk/model/items/Geometry.h"
#include "vesk/model/items/VeskObject.h"

namespace vesk {

class CVeskDoc;
class DeviceContext;
class DxfElement;
class RenderSink3D;
class VeskItem;

// The document's imported DXF elements, which the drawing owns.
class Drawing : public VeskObject {
public:
  static const RuntimeClass classInfo;

  explicit Drawing(CVeskDoc* document = nullptr);
  ~Drawing() override;
  Drawing(const Drawing&) = delete;
  Drawing& operator=(const Drawing&) = delete;
  const RuntimeClass& GetRuntimeClass() const override { return classInfo; }
  CVeskDoc* GetDocument() const { return document_; }

  // The element list; a drawing is read fresh, and only drawing elements,
  // each once, are taken.
  void Serialize(Archive& ar) override;

  // Every element is a DxfElement.
  const std::vector<VeskItem*>& GetElements() const { return elements_; }
  bool IsEmpty() const { return elements_.empty(); }
  // Takes a DxfElement; the document hears of it. With a numbering that has
  // a list for the element's type name, the element takes its next number;
  // otherwise a name another element of its entity type carries is settled
  // as AddObjectsResolvingConflicts does (asking when `ask`). An element
  // without a long name takes its short name. Null, with the element gone,
  // for no element, one of another class or one dropped by the user;
  // ConflictCancelled and VeskException pass on.
  VeskItem* AddElement(std::unique_ptr<VeskItem> element, bool ask = false, DxfNumberSets* numbering = nullptr);
  // Hands the element to the document; false when it is not in the drawing.
  bool RemoveElement(VeskItem* element);
  // The element goes to the end of the list, so it is drawn last; false when
  // it is not in the drawing.
  bool MoveToEnd(VeskItem& element);

  // The elements of an entity-type code, kept until the next call.
  const std::vector<VeskItem*>& SelectByType(int code);
  // The first element whose display name (by `mode`) is `name`, among the
  // elements of the entity type `typeName` (all of them for an empty one).
  VeskItem* FindElement(std::string_view typeName, std::string_view name, int mode) const;
  // A copy of the list; the elements stay the drawing's.
  std::vector<VeskItem*> GetElementArray() const { return elements_; }

  // The shape of every shown element; with `within` (logical units) only
  // of those whose outline may reach into it.
  void Draw(DeviceContext& dc, int plane, const std::optional<Rect>& within = std::nullopt) const;
  // The highlight of every element whose located mark is still on.
  void DrawMarked(DeviceContext& dc, int plane) const;
  // Every element in three dimensions, turned by `degrees` about the axis
  // when that is not 0; the model-view matrix is kept.
  void Render3D(RenderSink3D& sink, float degrees = 0.0F,
                const std::array<float, 3>& axis = {0.0F, 0.0F, 1.0F}) const;
  // World box (min x, y, z, max x, y, z) of every point of the elements and
  // of the boxes of arcs: mode 0 starts from an empty box, 1 from the stored
  // boundary, others from `extent` as it is. Whether anything widened it;
  // false without elements.
  bool GetExtent(std::array<double, 6>& extent, int mode) const;
  // Every element's text dump into the file, replaced whole; false, with a
  // message, when it cannot be written.
  bool WriteElementTexts(const std::string& fileName) const;

private:
  CVeskDoc* document_;
  std::vector<VeskItem*> elements_;   // owned
  std::vector<VeskItem*> selection_;  // of SelectByType
};

}  // namespace vesk
