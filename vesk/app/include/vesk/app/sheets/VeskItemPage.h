#pragma once

#include <map>
#include <memory>
#include <vector>

#include "vesk/model/items/Measurement.h"
#include "vesk/model/items/StdDevModel.h"
#include "vesk/ui/PropPage.h"

class QAbstractButton;
class QCheckBox;
class QGroupBox;
class QLineEdit;
class QPushButton;

namespace vesk {

class CVeskDoc;
class Object;
class Observation;
class CoordTabbedSheet;
class ParameterBlock;
class StdDevTabbedSheet;
class VeskItem;

// The "Standard deviations" page. Without items (the settings sheet) it edits
// the block's default model of each component kind, the weights of
// approximate values and "average on import". With items (the item property
// sheet) it edits them all at once: for observations the standard-deviation
// setting of each component kind, for stations or points their coordinates,
// rotations and states. Nothing reaches the block or the items before the
// page applies.
class VeskItemPage : public PropPage {
public:
  // The radios and the component kind each stands for.
  static constexpr int radioDistance = 1032;
  static constexpr int radioHorzAngle = 1033;
  static constexpr int radioVertAngle = 1034;
  static constexpr int radioHeightDiff = 1035;
  static constexpr int radioScaleBar = 1036;
  static constexpr int radioWeights = 1037;
  static constexpr int radioStation = 1069;
  static constexpr int radioPoint = 1070;
  // 1 distance, 2 and 3 angles, 4 height difference; -1 for other radios.
  static int KindForRadio(int radio);

  // `document` records the items' changes for undo (may be null); `block`
  // gives the default models and the unit, and is what the page edits
  // without items.
  VeskItemPage(CVeskDoc* document, ParameterBlock& block, QWidget* parent = nullptr);
  ~VeskItemPage() override;

  // The items the page edits (borrowed); none: the block.
  void SetItems(std::vector<VeskItem*> items);
  // The members take the block's models, weights and "average on import";
  // with `load` the first observation's components become the page's
  // settings when it first shows.
  void Refresh(bool load);
  // The block's length unit changed while the sheet is open: the lengths the
  // page holds for the block (typed ones too) are converted, so that they
  // read in the unit the page names and apply as they read.
  void FollowUnitChange(int from, int to);
  bool OnSetActive() override;
  bool OnApply() override;

  QAbstractButton* Radio(int id) const;
  int CurrentRadio() const { return currentRadio_; }
  // The child of the current radio, or null.
  StdDevTabbedSheet* StdDevChild() const { return stdDevChild_; }
  // The coordinate child of the objects' radio, or null.
  CoordTabbedSheet* CoordinateChild() const { return coordChild_; }
  QPushButton* OriginalButton() const { return originalButton_; }
  QPushButton* DefaultButton() const { return defaultButton_; }
  QPushButton* LevellingButton() const { return levellingButton_; }
  QCheckBox* AverageCheck() const { return averageCheck_; }
  QLineEdit* UnitEdit() const { return unitEdit_; }
  // The page's setting for the kind of the radio (1032 to 1036).
  const Measurement& PageMeasurement(int radio) const;

protected:
  void OnInitDialog() override;
  void DoDataExchange(Exchange direction) override;

private:
  void BuildLayout();
  void InitFromItems();
  // The child for the current radio, filled from its model.
  void PlaceChild(bool create);
  void CreateChild();
  // The coordinates, rotations and states the user enters for the objects.
  void CreateCoordinateChild();
  // A station (when the first item is one) or a point holding the
  // coordinates and states all the objects share; the others absent.
  void EnsureTemporaryObject();
  // The child in the page's group, shown.
  void ShowChild(QWidget* child);
  void DeleteChild();
  void ChildFromPage();
  void EnableButtons();
  void RadioClicked(int radio);
  void ModelEdited();
  // A manual setting of the current kind takes the child's model.
  void KeepManualModel();
  // A model the page would apply with a negative standard deviation is
  // shown and refused (StdDevTabbedSheet::RefuseNegativeStdDev); whether one
  // was.
  bool RefuseNegativeStdDev();
  void ApplyToBlock();
  void ApplyToItems();
  void ApplyToObservation(Observation& observation);
  void ApplyToObject(Object& object);
  void RefreshListRows();
  bool HasItems() const { return !items_.empty(); }
  bool FirstItemIsStation() const;

  CVeskDoc* document_;
  ParameterBlock& block_;
  std::vector<VeskItem*> items_;
  int currentRadio_ = radioDistance;
  std::map<int, Measurement> measurements_;
  std::map<int, StdDevModel> models_;
  StdDevModel working_;
  bool load_ = false;
  int averageOnImport_ = 0;
  std::unique_ptr<Object> temporary_;

  std::map<int, QAbstractButton*> radios_;
  QGroupBox* childGroup_;
  QLineEdit* unitEdit_;
  QPushButton* originalButton_;
  QPushButton* defaultButton_;
  QPushButton* levellingButton_;
  QCheckBox* averageCheck_;
  StdDevTabbedSheet* stdDevChild_ = nullptr;
  CoordTabbedSheet* coordChild_ = nullptr;
};

}  // namespace vesk
