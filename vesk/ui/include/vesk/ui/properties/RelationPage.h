#pragma once

#include <string>

#include "vesk/ui/properties/VeskObjectPropPage.h"

class QLineEdit;

namespace vesk {

class GridCtrl;
class Relation;

// "Relation": the end items of a relation, the standard deviations of its
// relative error ellipse per axis, and its calculation switch.
class RelationPage : public VeskObjectPropPage {
public:
  explicit RelationPage(Relation& relation, QWidget* parent = nullptr);

  // The page shows another relation; the texts are empty until ToPage.
  void SetObject(VeskItem* item) override;
  bool ToPage() override;
  VeskItem* Item() const override;
  // Writes a changed calculation switch as one undoable change.
  bool UpdateItem() override;

  QLineEdit* SourceEdit() const { return sourceEdit_; }
  QLineEdit* TargetEdit() const { return targetEdit_; }
  // One row per axis, in the block's axis order, column "std".
  GridCtrl* Grid() const { return grid_; }

protected:
  void DoDataExchange(Exchange direction) override;

private:
  void FillGrid();

  Relation* relation_;
  std::string source_;
  std::string target_;
  QLineEdit* sourceEdit_;
  QLineEdit* targetEdit_;
  GridCtrl* grid_;
};

}  // namespace vesk
