/*
 * Edits one component of an observation, mainly its standard deviation, while the ends and the
 * computed value are only shown. The page works on measurement_, its own copy of the component,
 * and on working_, the model its child sheet edits. An edit goes from the sheet into working_ and
 * on into measurement_; the two buttons switch the model in measurement_ and have the child placed
 * anew. The observation itself is written in UpdateItem alone, after the check and the undo step.
 */
#include "vesk/ui/properties/MeasurementPage.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "vesk/model/document/CVeskDoc.h"
#include "vesk/model/host/DumpTrace.h"
#include "vesk/model/host/GlobalAccessors.h"
#include "vesk/model/items/Observation.h"
#include "vesk/ui/FieldHelp.h"
#include "vesk/ui/properties/StdDevTabbedSheet.h"

namespace vesk {
namespace {

// Names are shown whole, however long.
std::string NameOf(const VeskItem* item) { return item ? item->GetName(0) : std::string(); }

QLineEdit* ReadOnlyEdit(QWidget* parent) {
  auto* edit = new QLineEdit(parent);
  edit->setReadOnly(true);
  return edit;
}

}  // namespace

MeasurementPage::MeasurementPage(int kind, Observation& observation, QWidget* parent)
    : VeskObjectPropPage(QString::fromStdString(Measurement::KindName(kind)), parent),
      kind_(kind),
      observation_(&observation),
      measurement_(kind),
      epochEdit_(new QLineEdit(this)),
      sourceEdit_(ReadOnlyEdit(this)),
      targetEdit_(ReadOnlyEdit(this)),
      valueEdit_(ReadOnlyEdit(this)),
      stdDevGroup_(new QGroupBox(tr("Standard Deviation"), this)),
      originalButton_(new QPushButton(tr("&original std. dev."), this)),
      defaultButton_(new QPushButton(tr("&default std. dev."), this)) {
  epochEdit_->setObjectName("Epoch Index");
  // Hidden and in no layout, the edit still takes part in DoDataExchange, so the epoch index
  // passes through its text on the way out and back.
  epochEdit_->hide();
  sourceEdit_->setWhatsThis(field_help::SourceObject());
  targetEdit_->setWhatsThis(field_help::TargetObject());
  valueEdit_->setWhatsThis(tr("The component's value computed from the coordinates of its ends."));
  stdDevGroup_->setWhatsThis(
      tr("The component's standard deviation: a fixed value, a ramp or a function of the distance, "
         "each on its tab."));
  originalButton_->setWhatsThis(field_help::OriginalStdDev());
  defaultButton_->setWhatsThis(field_help::DefaultStdDev());
  auto* ends = new QFormLayout;
  ends->addRow(tr("Source"), sourceEdit_);
  ends->addRow(tr("Target"), targetEdit_);
  ends->addRow(tr("Value"), valueEdit_);
  auto* modelButtons = new QHBoxLayout;
  modelButtons->addWidget(originalButton_);
  modelButtons->addWidget(defaultButton_);
  modelButtons->addStretch();
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(ends);
  layout->addWidget(stdDevGroup_, 1);
  layout->addLayout(modelButtons);
  layout->addLayout(SwitchesRow());

  connect(originalButton_, &QPushButton::clicked, this, [this] {
    measurement_.RestoreImportModel();
    ModelSwitched();
  });
  connect(defaultButton_, &QPushButton::clicked, this, [this] {
    measurement_.UseDefaultStdDev();
    ModelSwitched();
  });
  // Comes before the child is placed, because CreateChild and EnableButtons take their state from
  // measurement_, which this fills. As there is no child yet, SetObject returns before it would
  // place one itself.
  SetObject(&observation);
  PlaceChild(stdDevGroup_, true);
  EnableButtons();
}

// The cast holds because CreateChild sets no other kind of child; the result is null while there
// is none.
StdDevTabbedSheet* MeasurementPage::StdDevChild() const {
  return static_cast<StdDevTabbedSheet*>(Child());
}

// Null or an item of another type leaves the page without an observation: ToPage then returns
// false, and measurement_ becomes a blank one of the page's kind. The epoch, names and value are
// only reset here; ToPage fills them.
void MeasurementPage::SetObject(VeskItem* item) {
  observation_ = item && item->IsObservation() ? static_cast<Observation*>(item) : nullptr;
  epochIndex_ = 0;
  source_.clear();
  target_.clear();
  value_ = 0.0;
  const Measurement* component = observation_ ? observation_->GetComponent(kind_) : nullptr;
  measurement_ = component ? *component : Measurement(kind_);
  if (!Child()) return;
  PlaceChild(stdDevGroup_, true);
  EnableButtons();
}

VeskItem* MeasurementPage::Item() const { return observation_; }

bool MeasurementPage::ToPage() {
  if (!observation_) return false;
  value_ = observation_->ComputeValue(kind_);
  source_ = NameOf(observation_->GetSource());
  target_ = NameOf(observation_->GetTarget());
  epochIndex_ = observation_->epochIndex;
  calculation_ = observation_->IsInCalculation();
  LoadControls();
  return true;
}

void MeasurementPage::DoDataExchange(Exchange direction) {
  VeskObjectPropPage::DoDataExchange(direction);
  ExchangeNumber(0, direction, *epochEdit_, epochIndex_);
  // Names and value go outwards only, so nothing in the read-only fields can come back into the
  // page's members.
  if (direction != Exchange::toControls) return;
  sourceEdit_->setText(QString::fromStdString(source_));
  targetEdit_->setText(QString::fromStdString(target_));
  ExchangeNumber(0, direction, *valueEdit_, value_);
}

void MeasurementPage::CreateChild() {
  // The old sheet was given the address of working_, so it goes before working_ takes another
  // model.
  DeleteChild();
  working_ = measurement_.GetStdDevModel(CurrentParameterBlock());
  auto* sheet = new StdDevTabbedSheet(kind_, &working_, stdDevGroup_);
  sheet->SetEditedHandler([this] { ModelEdited(); });
  SetChild(sheet);
}

void MeasurementPage::ChildFromPage() {
  if (StdDevTabbedSheet* child = StdDevChild()) child->FromSheet();
}

// A button is off when pressing it would change nothing; the original model must also have come
// with the data.
void MeasurementPage::EnableButtons() {
  defaultButton_->setEnabled(!measurement_.UsesDefaultModel());
  originalButton_->setEnabled(measurement_.HasImportModel() && !measurement_.UsesImportModel());
}

void MeasurementPage::ModelEdited() {
  // The order matters: the sheet's controls go into working_, measurement_ takes the model from
  // there, and the buttons are set last because they ask measurement_.
  ChildFromPage();
  measurement_.SetStdDevModel(working_);
  OnChange();
  EnableButtons();
}

void MeasurementPage::ModelSwitched() {
  OnChange();
  // The sheet still shows the model from before the switch, so it is placed anew from
  // measurement_.
  PlaceChild(stdDevGroup_, true);
  EnableButtons();
}

bool MeasurementPage::OnSetActive() {
  VeskObjectPropPage::OnSetActive();
  if (StdDevTabbedSheet* child = StdDevChild()) child->RefreshActivePage();
  return true;
}

// Returns true when there was nothing to save or the saving was done. Both ways to false come
// before the undo step, so they leave the observation as it was.
bool MeasurementPage::UpdateItem() {
  if (!IsModified()) return true;
  Measurement* component = observation_ ? observation_->GetComponent(kind_) : nullptr;
  if (!component) return false;
  // What the user typed is checked; a model that came with the data is not.
  StdDevTabbedSheet* child = StdDevChild();
  if (measurement_.IsManual() && child && child->RefuseNegativeStdDev()) return false;
  if (CVeskDoc* document = GetCurrentDocument()) document->ModifyWithUndo(observation_, false);
  ChildFromPage();
  // Only a manual model is taken from the sheet; an imported or default one stays as measurement_
  // has it, since setting it from working_ could turn the choice into a model of its own.
  if (measurement_.IsManual()) measurement_.SetStdDevModel(working_);
  DumpTrace("MeasurementPage::UpdateItem\n\t", "o", &measurement_);
  *component = measurement_;
  observation_->epochIndex = epochIndex_;
  WriteCalculation(*observation_);
  return true;
}

}  // namespace vesk
