#pragma once

#include <string>

#include "vesk/model/items/Measurement.h"
#include "vesk/model/items/StdDevModel.h"
#include "vesk/ui/properties/VeskObjectPropPage.h"

class QGroupBox;
class QLineEdit;
class QPushButton;

namespace vesk {

class Observation;
class StdDevTabbedSheet;

// One component of an observation, as a tab named after its kind: the end
// items, the value the end coordinates give (not the measured one), the
// calculation switch and the component's standard deviation, edited in an
// embedded StdDevTabbedSheet. The page works on a private copy of the
// component; applying gives the observation's component the copy's setting.
class MeasurementPage : public VeskObjectPropPage {
public:
  // `kind` 1 distance, 2 horizontal angle, 3 vertical angle, 4 height
  // difference.
  MeasurementPage(int kind, Observation& observation, QWidget* parent = nullptr);

  int Kind() const { return kind_; }
  // The page takes a fresh copy of the observation's component of its kind;
  // the texts are empty until ToPage.
  void SetObject(VeskItem* item) override;
  bool ToPage() override;
  VeskItem* Item() const override;
  // Writes a changed page into the observation as one undoable change: the
  // component's standard-deviation setting, the epoch index and the
  // calculation switch.
  bool UpdateItem() override;
  bool OnSetActive() override;

  // The page's copy of the component.
  const Measurement& PageMeasurement() const { return measurement_; }
  StdDevTabbedSheet* StdDevChild() const;
  QLineEdit* SourceEdit() const { return sourceEdit_; }
  QLineEdit* TargetEdit() const { return targetEdit_; }
  QLineEdit* ValueEdit() const { return valueEdit_; }
  QPushButton* OriginalButton() const { return originalButton_; }
  QPushButton* DefaultButton() const { return defaultButton_; }

protected:
  // The child edits a copy of the component's model in force.
  void CreateChild() override;
  void DoDataExchange(Exchange direction) override;

private:
  void EnableButtons();
  void ModelEdited();
  // A button switched the copy's model: the child shows the new one.
  void ModelSwitched();
  void ChildFromPage();

  int kind_;
  Observation* observation_;
  Measurement measurement_;
  StdDevModel working_;
  std::string source_;
  std::string target_;
  double value_ = 0.0;
  int epochIndex_ = 0;
  // Hidden: the epoch index travels with the page without being shown.
  QLineEdit* epochEdit_;
  QLineEdit* sourceEdit_;
  QLineEdit* targetEdit_;
  QLineEdit* valueEdit_;
  QGroupBox* stdDevGroup_;
  QPushButton* originalButton_;
  QPushButton* defaultButton_;
};

}  // namespace vesk
