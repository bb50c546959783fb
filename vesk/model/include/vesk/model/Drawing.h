#pragma once

#include <memory>
#include <vector>

#include "vesk/model/VeskObject.h"

namespace vesk {

class CVeskDoc;
class VeskItem;

// The document's imported DXF elements, which the drawing owns. It stays
// empty until DXF elements exist.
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

  const std::vector<VeskItem*>& GetElements() const { return elements_; }
  bool IsEmpty() const { return elements_.empty(); }
  // Takes the element; the document hears of it. Null for no element.
  VeskItem* AddElement(std::unique_ptr<VeskItem> element);
  // Hands the element to the document; false when it is not in the drawing.
  bool RemoveElement(VeskItem* element);

private:
  CVeskDoc* document_;
  std::vector<VeskItem*> elements_;  // owned
};

}  // namespace vesk
