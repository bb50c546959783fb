#pragma once

#include <functional>
#include <string>

#include <QDialog>

class QCheckBox;
class QLineEdit;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace vesk {

class CVeskDoc;
class VeskItem;

// "Pick an object": a tree of the current document's network holding the
// one type node of the given item's kind, expanded, its items sorted by
// name with the given item selected. OK (or a double click) on an item node
// picks that item; on any other node the given item stays, which callers
// take as no choice. Items are listed afresh each time the type node
// expands.
class PickObjectDialog : public QDialog {
public:
  explicit PickObjectDialog(VeskItem* item, QWidget* parent = nullptr);

  // The given item, or after OK on an item node the item picked.
  VeskItem* Item() const { return item_; }
  QTreeWidget* Tree() const { return tree_; }
  QTreeWidgetItem* Root() const { return root_; }

  void accept() override;

private:
  void FillRoot(bool collapsed);
  void FillTypeNode(QTreeWidgetItem* node, bool collapsed);
  void OnExpansion(QTreeWidgetItem* node, bool expanded);

  VeskItem* item_;
  CVeskDoc* document_;
  int kind_;
  QTreeWidget* tree_;
  QTreeWidgetItem* root_;
};

// "Observation": the source of a new observation (read only), the name of
// its target, typed or picked, and its calculation switch; the caption is
// the string-table entry of the given id (empty when there is none). Names
// are shown whole, however long.
class ObservationDialog : public QDialog {
public:
  ObservationDialog(VeskItem* source, int captionId, QWidget* parent = nullptr);

  const std::string& SourceName() const { return sourceName_; }
  const std::string& TargetName() const { return targetName_; }
  bool Calculation() const { return calculation_; }
  QLineEdit* SourceEdit() const { return sourceEdit_; }
  QLineEdit* TargetEdit() const { return targetEdit_; }
  QCheckBox* CalculationBox() const { return calculationBox_; }
  QPushButton* PickButton() const { return pick_; }

  // "Pick...": the picker on the source; a picked item other than the source
  // becomes the target, and the controls show the values again (the switch
  // as stored). Nothing without a source.
  void OnPick();
  // How the picker runs; modally unless a test replaces it. True for OK.
  std::function<bool(PickObjectDialog&)> runPicker;

  void accept() override;

private:
  void ShowValues();

  VeskItem* source_;
  std::string sourceName_;
  std::string targetName_;
  bool calculation_ = false;
  QLineEdit* sourceEdit_;
  QLineEdit* targetEdit_;
  QCheckBox* calculationBox_;
  QPushButton* pick_;
};

}  // namespace vesk
