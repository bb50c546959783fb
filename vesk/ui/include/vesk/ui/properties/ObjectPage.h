#pragma once

#include <string>

#include "vesk/ui/properties/VeskObjectPropPage.h"

class QGroupBox;
class QLineEdit;

namespace vesk {

class CoordTabbedSheet;
class Object;

// The page of one station, point or scale bar: its name, abbreviation (the
// short name), calculation switch, and its coordinates, rotations and
// states in an embedded coordinate sheet. Its tab shows the object's type.
class ObjectPage : public VeskObjectPropPage {
public:
  explicit ObjectPage(Object& object, QWidget* parent = nullptr);

  // The page (and its coordinate sheet) works on another object; the names
  // are empty until ToPage.
  void SetObject(VeskItem* item) override;
  bool ToPage() override;
  VeskItem* Item() const override;
  // Writes a changed page into the object, as one undoable change. An empty
  // name, or a name or abbreviation the object cannot take as its short
  // name, is refused with a message and changes nothing.
  bool UpdateItem() override;

  CoordTabbedSheet* Coordinates() const;
  QLineEdit* NameEdit() const { return nameEdit_; }
  QLineEdit* AbbreviationEdit() const { return abbreviationEdit_; }

protected:
  void CreateChild() override;
  void DoDataExchange(Exchange direction) override;
  void showEvent(QShowEvent* event) override;

private:
  void ShowTypeOnTab();
  // Why the object would refuse the names; empty when it takes them.
  std::string NamesRefusal() const;
  void Refuse(const std::string& message);

  Object* object_;
  std::string name_;
  std::string abbreviation_;
  QLineEdit* nameEdit_;
  QLineEdit* abbreviationEdit_;
  QGroupBox* coordinateGroup_;
};

}  // namespace vesk
