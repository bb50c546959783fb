/*
 * Holds the elements of a drawing in an ordered list that owns them and serves as the drawing
 * order. AddElement and RemoveElement change the list first and tell the document afterwards, if
 * there is one. The other methods walk the list to select, find, paint, measure or write elements,
 * leaving the geometry to DxfElement.
 */
#include "vesk/model/drawing/Drawing.h"

#include <algorithm>

#include "files/replacing_file.h"
#include "vesk/model/document/CVeskDoc.h"
#include "vesk/model/document/ParameterBlock.h"
#include "vesk/model/drawing/DxfElement.h"
#include "vesk/model/drawing/DxfVocabulary.h"
#include "vesk/model/host/GlobalAccessors.h"
#include "vesk/model/host/UserMessages.h"
#include "vesk/model/network/NameConflicts.h"

namespace vesk {
namespace {

// The cast is unchecked; it relies on AddElement refusing items of another kind.
DxfElement& AsElement(VeskItem* item) { return static_cast<DxfElement&>(*item); }

}  // namespace

const RuntimeClass Drawing::classInfo{"Drawing", &VeskObject::classInfo, 14,
                                      &vesk::CreateObject<Drawing>};

Drawing::Drawing(CVeskDoc* document) : document_(document ? document : GetCurrentDocument()) {}

Drawing::~Drawing() {
  for (VeskItem* element : elements_) delete element;
}

// Takes ownership and returns the stored element, or null when it is refused. If numbering has
// ranges for the element's type, the next number comes from them; otherwise names are checked
// against the elements of the same type, and an unresolved conflict ends the call with the list
// unchanged.
VeskItem* Drawing::AddElement(std::unique_ptr<VeskItem> element, bool ask, DxfNumberSets* numbering) {
  if (!element || !element->IsKindOf(DxfElement::classInfo)) return nullptr;
  DxfElement& added = AsElement(element.get());
  NumberRanges* ranges = nullptr;
  if (numbering)
    if (const auto found = numbering->find(added.GetTypeName()); found != numbering->end()) ranges = &found->second;
  if (ranges) {
    AllocateElementNumber(added, *ranges);
    // Has to follow the numbering, so that the copied short name already carries its number.
    if (added.name.empty()) added.name = added.GetShortName();
  } else if (!AddObjectsResolvingConflicts(element, SelectByType(added.GetEntityType()), ask)) {
    return nullptr;
  }
  elements_.push_back(element.release());
  if (document_) document_->ObjectAdded(&added);
  return &added;
}

// The pointer is searched for before it is used, so one that is not in the list gives false.
// Ownership moves to the document; without a document the element is deleted on return, and the
// caller's pointer is then dead.
bool Drawing::RemoveElement(VeskItem* element) {
  const auto found = std::find(elements_.begin(), elements_.end(), element);
  if (!element || found == elements_.end()) return false;
  elements_.erase(found);
  std::unique_ptr<VeskItem> removed(element);
  if (document_) document_->ObjectRemoved(std::move(removed));
  return true;
}

// Fills the shared selection_ and returns a reference to it, so the next call overwrites what an
// earlier caller still holds.
const std::vector<VeskItem*>& Drawing::SelectByType(int code) {
  selection_.clear();
  std::copy_if(elements_.begin(), elements_.end(), std::back_inserter(selection_),
               [code](VeskItem* element) { return AsElement(element).GetEntityType() == code; });
  return selection_;
}

// An empty type name matches any type. A name outside the vocabulary becomes dxfUnknown and so
// finds elements of unknown type.
VeskItem* Drawing::FindElement(std::string_view typeName, std::string_view name, int mode) const {
  const int code = DxfEntityTypeFromName(typeName);
  const auto found = std::find_if(elements_.begin(), elements_.end(), [&](VeskItem* element) {
    return (typeName.empty() || AsElement(element).GetEntityType() == code) && element->GetDisplayName(mode) == name;
  });
  return found == elements_.end() ? nullptr : *found;
}

void Drawing::Draw(DeviceContext& dc, int plane, const std::optional<Rect>& within) const {
  for (VeskItem* element : elements_) {
    if (!element->IsShown()) continue;
    if (within) {
      // The box of the outline, widened by the pen.
      Rect box = element->GetBoundingRect(plane).Normalized();
      box.Inflate(2);
      // Strict comparisons: a box that only touches the edge of the area is still drawn.
      if (box.right < within->left || within->right < box.left || box.bottom < within->top ||
          within->bottom < box.top)
        continue;
    }
    AsElement(element).DrawShape(dc, plane);
  }
}

void Drawing::DrawMarked(DeviceContext& dc, int plane) const {
  for (VeskItem* element : elements_)
    if (element->locateMark > 0) element->Highlight(dc, plane, true);
}

bool Drawing::MoveToEnd(VeskItem& element) {
  const auto found = std::find(elements_.begin(), elements_.end(), &element);
  if (found == elements_.end()) return false;
  // Shifts the later elements down by one and keeps their order: moving B in A B C D gives A C D
  // B. Draw then paints B last, over the others.
  std::rotate(found, found + 1, elements_.end());
  return true;
}

// An empty list returns false before the extent is touched. Otherwise the result tells whether
// some point widened the starting extent.
bool Drawing::GetExtent(std::array<double, 6>& extent, int mode) const {
  if (elements_.empty()) return false;
  StartExtent(extent, mode, GetParameterBlock(document_));
  bool widened = false;
  for (VeskItem* item : elements_) {
    DxfElement& element = AsElement(item);
    const int type = element.GetEntityType();
    if (type == dxfArc || type == dxfCircle) {
      if (!element.HasShape()) continue;
      // The call stands left of the "or" so that it still runs once widened is true; swapped,
      // later points would be skipped. An arc contributes its centre and the two corners of its
      // box.
      widened = element.GetVertex(0, false).ExtendExtent(extent.data()) || widened;
      widened = element.GetArcMin().ExtendExtent(extent.data()) || widened;
      widened = element.GetArcMax().ExtendExtent(extent.data()) || widened;
      continue;
    }
    for (int i = 0; i < element.GetVertexCount(); ++i)
      widened = element.GetVertex(i, false).ExtendExtent(extent.data()) || widened;
  }
  return widened;
}

bool Drawing::WriteElementTexts(const std::string& fileName) const {
  std::string text;
  for (VeskItem* element : elements_) text += AsElement(element).WriteText();
  try {
    files::ReplaceFile(fileName, text);
    return true;
  } catch (const std::exception& error) {
    ReportException(error, 0);
    return false;
  }
}

}  // namespace vesk
