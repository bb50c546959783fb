/*
 * Shows one Object on a sheet with a page of its own and a page of its ellipses, and can turn to
 * another object without being rebuilt. A pick on the page arrives through switchTo and goes to
 * Refresh, which calls SetItem if the object differs and then reloads the page and the window
 * title. Applying ends with an update of the current document's views.
 */
#include "vesk/ui/properties/ObjectPropSheet.h"

#include "vesk/model/document/CVeskDoc.h"
#include "vesk/model/document/ParameterBlock.h"
#include "vesk/model/host/GlobalAccessors.h"
#include "vesk/model/items/ItemTexts.h"
#include "vesk/model/items/Object.h"
#include "vesk/ui/properties/EllipsePage.h"
#include "vesk/ui/properties/ObjectPage.h"

namespace vesk {

ObjectPropSheet::ObjectPropSheet(Object& object, QWidget* parent)
    : PropSheet(parent),
      object_(&object),
      page_(new ObjectPage(object)),
      ellipse_(new EllipsePage) {
  AddPage(page_);
  AddPage(ellipse_);
  page_->switchTo = [this](VeskItem& item) {
    if (!item.IsObject()) return;
    Refresh(&static_cast<Object&>(item));
  };
  SetItem(object);
  SetContext(object_);
}

void ObjectPropSheet::SetItem(Object& object) {
  object_ = &object;
  SetContext(object_);
  page_->SetObject(object_);
  ellipse_->SetData(object.ellipses, object.GetLocation(),
                    CurrentParameterBlock().ellipseColour);
}

// A null context, or the object already shown, just reloads the page and title. The pointer is
// cast straight from void*, so callers must pass an Object*, not a pointer to a base such as
// VeskItem*.
void ObjectPropSheet::Refresh(void* context) {
  if (context && context != object_) SetItem(*static_cast<Object*>(context));
  const Object& object = *object_;
  page_->ToPage();
  setWindowTitle(tr("Properties for %1 %2")
                     .arg(QString::fromStdString(ItemDescription(object)),
                          QString::fromStdString(object.GetName(0))));
}

int* ObjectPropSheet::LastPageIndex() {
  static int last = -1;
  return &last;
}

bool ObjectPropSheet::OnApply() {
  const bool all = PropSheet::OnApply();
  if (CVeskDoc* document = GetCurrentDocument())
    document->UpdateViews(false, CVeskDoc::hintRefresh, nullptr);
  return all;
}

}  // namespace vesk
