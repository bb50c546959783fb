#pragma once

#include "vesk/ui/PropSheet.h"

namespace vesk {

class EllipsePage;
class Object;
class ObjectPage;

// The properties of one station, point or scale bar: the object page and
// its error ellipses. It writes into the object only when applied; "Pick..."
// moves it to another object of the same kind without closing.
class ObjectPropSheet : public PropSheet {
public:
  explicit ObjectPropSheet(Object& object, QWidget* parent = nullptr);

  // Both pages show the object from now on.
  void SetItem(Object& object);
  // The sheet moves to the object of the context (an Object; null: it
  // stays), the title names the object and the object page reloads.
  void Refresh(void* context) override;
  int* LastPageIndex() override;
  // The pages apply, then every view of the document refreshes.
  bool OnApply() override;

  Object& GetObject() const { return *object_; }
  ObjectPage* Page() const { return page_; }
  EllipsePage* Ellipse() const { return ellipse_; }

private:
  Object* object_;
  ObjectPage* page_;
  EllipsePage* ellipse_;
};

}  // namespace vesk
