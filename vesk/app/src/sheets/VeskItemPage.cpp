/*
 * Edits standard deviations, weights or coordinates on one page that works in two modes. Without
 * items it edits the parameter block's defaults through copies in models_; with items it edits a
 * setting per observation kind in measurements_, or one temporary object that stands for all
 * chosen stations or points. The radio buttons choose what the child sheet in the group box shows,
 * and currentRadio_ ties that child to its data. SetItems and Refresh come first, then
 * OnInitDialog builds the child; OnApply collects the child's values, checks them and writes them
 * to the block or to the items.
 */
#include "vesk/app/sheets/VeskItemPage.h"

#include <algorithm>

#include <QButtonGroup>
#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "vesk/model/document/CVeskDoc.h"
#include "vesk/model/document/ParameterBlock.h"
#include "vesk/model/host/ApplicationResources.h"
#include "vesk/model/host/ViewAccess.h"
#include "vesk/model/items/ItemTexts.h"
#include "vesk/model/items/Observation.h"
#include "vesk/model/items/Point.h"
#include "vesk/model/items/Station.h"
#include "vesk/model/painting/InterfaceHelpers.h"
#include "vesk/ui/FieldHelp.h"
#include "vesk/ui/PropSheet.h"
#include "vesk/ui/properties/CoordTabbedSheet.h"
#include "vesk/ui/properties/StdDevTabbedSheet.h"
#include "vesk/views/CVeskListView.h"
#include "vesk_resources_strings.h"

namespace vesk {
namespace {

// The order matters to InitFromItems: the first kind in this list that the observation has is the
// one shown at the start.
constexpr int observationRadios[] = {VeskItemPage::radioDistance, VeskItemPage::radioHorzAngle,
                                     VeskItemPage::radioVertAngle,
                                     VeskItemPage::radioHeightDiff};

struct RadioText {
  int id;
  const char* text;
};
constexpr RadioText radioTexts[] = {
    {VeskItemPage::radioDistance, "&Distance"},  {VeskItemPage::radioHorzAngle, "&horiz. Angle"},
    {VeskItemPage::radioVertAngle, "&vert. Angle"}, {VeskItemPage::radioHeightDiff, "&Heightdiff."},
    {VeskItemPage::radioScaleBar, "&Scale Bar"},  {VeskItemPage::radioWeights, "&Weights"},
    {VeskItemPage::radioStation, "&Station"},     {VeskItemPage::radioPoint, "&Point"}};

// A state group of the temporary object left without a choice.
constexpr int noState = -1;

// A range test, so the ids of the four observation radios must stay together, with radioDistance
// lowest and radioHeightDiff highest.
bool IsObservationRadio(int radio) {
  return radio >= VeskItemPage::radioDistance && radio <= VeskItemPage::radioHeightDiff;
}

// The component takes the page's setting of its kind: the default, its own
// import model where the setting is an import, or a copy of the setting's
// model set by hand. The component's import model always stays.
void TakeStdDevSetting(Measurement& component, const Measurement& setting,
                       const ParameterBlock& block) {
  if (setting.UsesDefaultModel())
    component.UseDefaultStdDev();
  else if (setting.UsesImportModel() && component.HasImportModel())
    component.RestoreImportModel();
  else
    component.SetStdDevModel(setting.GetStdDevModel(block));
}

}  // namespace

// Radios without a kind of observation give -1, and CreateChild passes that on to the tabbed sheet
// when the weights are shown.
int VeskItemPage::KindForRadio(int radio) {
  switch (radio) {
    case radioDistance: return Measurement::kindDistance;
    case radioHorzAngle: return Measurement::kindHorizontalAngle;
    case radioVertAngle: return Measurement::kindVerticalAngle;
    case radioHeightDiff: return Measurement::kindHeightDifference;
    default: return -1;
  }
}

VeskItemPage::VeskItemPage(CVeskDoc* document, ParameterBlock& block, QWidget* parent)
    : PropPage(tr("Standard deviations"), parent),
      document_(document),
      block_(block),
      childGroup_(new QGroupBox(this)),
      unitEdit_(new QLineEdit(this)),
      originalButton_(new QPushButton(tr("&original std. dev."), this)),
      defaultButton_(new QPushButton(tr("&default std. dev."), this)),
      levellingButton_(new QPushButton(tr("&levelling"), this)),
      averageCheck_(new QCheckBox(tr("&average on import"), this)) {
  for (int radio : {radioDistance, radioHorzAngle, radioVertAngle, radioHeightDiff, radioScaleBar})
    measurements_.emplace(radio, Measurement(KindForRadio(radio)));
  BuildLayout();
}

VeskItemPage::~VeskItemPage() = default;

void VeskItemPage::BuildLayout() {
  auto* radioBox = new QVBoxLayout;
  auto* group = new QButtonGroup(this);
  for (const RadioText& radio : radioTexts) {
    auto* button = new QRadioButton(tr(radio.text), this);
    radios_[radio.id] = button;
    group->addButton(button, radio.id);
    radioBox->addWidget(button);
    connect(button, &QAbstractButton::clicked, this, [this, id = radio.id] { RadioClicked(id); });
  }
  radioBox->addStretch();
  // InitFromItems brings the station or the point radio back when the items are objects.
  for (int hidden : {radioScaleBar, radioStation, radioPoint}) radios_[hidden]->hide();

  for (const int radio : observationRadios)
    radios_[radio]->setWhatsThis(tr("Shows the standard deviation of this kind of observation."));
  radios_[radioWeights]->setWhatsThis(
      tr("Shows the weights the calculation gives positions and rotations whose state is Wgt."));
  for (const int radio : {radioStation, radioPoint})
    radios_[radio]->setWhatsThis(tr("Shows the coordinates of the chosen objects of this kind."));
  childGroup_->setWhatsThis(tr("The values of the kind chosen on the left."));
  unitEdit_->setWhatsThis(tr("The document's units of lengths and angles."));
  originalButton_->setWhatsThis(field_help::OriginalStdDev());
  defaultButton_->setWhatsThis(field_help::DefaultStdDev());
  levellingButton_->setWhatsThis(tr("Fixes the rotations Xrot and Yrot: the stations stand level."));
  averageCheck_->setWhatsThis(
      tr("After an import, the mean of the imported standard deviations of each kind becomes the "
         "document's default of that kind."));
  auto* childLayout = new QVBoxLayout(childGroup_);
  childLayout->setContentsMargins(4, 4, 4, 4);

  auto* top = new QHBoxLayout;
  top->addLayout(radioBox);
  top->addWidget(childGroup_, 1);

  unitEdit_->setReadOnly(true);
  auto* unitRow = new QHBoxLayout;
  unitRow->addWidget(new QLabel(tr("Unit:"), this));
  unitRow->addWidget(unitEdit_);
  unitRow->addStretch();

  auto* buttons = new QHBoxLayout;
  for (QPushButton* button : {originalButton_, defaultButton_, levellingButton_}) {
    buttons->addWidget(button);
    button->hide();
  }
  buttons->addStretch();

  auto* layout = new QVBoxLayout(this);
  layout->addLayout(top, 1);
  layout->addLayout(unitRow);
  layout->addLayout(buttons);
  layout->addWidget(averageCheck_);

  connect(averageCheck_, &QCheckBox::clicked, this, &PropPage::OnChange);
  // The measurement changes first and the child is built anew afterwards, because CreateChild
  // copies the model into working_ only at that moment. Without the rebuild the sheet would go on
  // showing the old model. The default button works the same way.
  connect(originalButton_, &QPushButton::clicked, this, [this] {
    measurements_.at(currentRadio_).RestoreImportModel();
    OnChange();
    PlaceChild(true);
  });
  connect(defaultButton_, &QPushButton::clicked, this, [this] {
    measurements_.at(currentRadio_).UseDefaultStdDev();
    OnChange();
    PlaceChild(true);
  });
  connect(levellingButton_, &QPushButton::clicked, this, [this] {
    if (coordChild_) coordChild_->Levelling();
  });
}

void VeskItemPage::SetItems(std::vector<VeskItem*> items) { items_ = std::move(items); }

// Takes copies of the block's values, so edits stay on the page until ApplyToBlock. It must run
// before a child is created without items, since CreateChild looks the model up in models_ with
// at(), which throws for a missing entry.
void VeskItemPage::Refresh(bool load) {
  load_ = load;
  averageOnImport_ = block_.averageOnImport;
  models_[radioDistance] = block_.stdDevDistance;
  models_[radioHorzAngle] = block_.stdDevHorzAngle;
  models_[radioVertAngle] = block_.stdDevVertAngle;
  models_[radioHeightDiff] = block_.stdDevHeightDiff;
  models_[radioScaleBar] = block_.stdDevScaleBar;
  // The three weights travel in one StdDevModel, so the sheet for standard deviations can edit
  // them too. ApplyToBlock unpacks them by the same assignment: value for the station location,
  // highValue for the target location, thirdValue for the station rotation.
  StdDevModel& weights = models_[radioWeights];
  weights.kind = StdDevModel::kindWeights;
  weights.value = block_.weightStationLocApx;
  weights.highValue = block_.weightTargetLocApx;
  weights.thirdValue = block_.weightStationRotApx;
  // Without items the open sheet was given a pointer to an entry of models_, which has just been
  // overwritten, so it has to show the new values.
  if (stdDevChild_ && !HasItems()) stdDevChild_->ToSheet();
  LoadControls();
}

// InitFromItems has to come before the base call and PlaceChild, because it settles currentRadio_,
// from which the checked radio, the child and the page title follow.
void VeskItemPage::OnInitDialog() {
  if (HasItems()) {
    InitFromItems();
    radios_.at(radioWeights)->hide();
    averageCheck_->hide();
    originalButton_->show();
    defaultButton_->show();
  }
  PropPage::OnInitDialog();
  PlaceChild(true);
  if (Sheet()) {
    // Counts on the ids of the station and point radios lying above radioWeights, and on those of
    // the standard deviations lying below it.
    const int text = currentRadio_ > radioWeights ? vesk_resources::IDS_LIST_COORDINATES
                                                  : vesk_resources::IDS_LIST_STD_DEVIATIONS;
    Sheet()->SetPageTitle(*this, QString::fromStdString(ModelString(text)));
  }
}

void VeskItemPage::FollowUnitChange(int from, int to) {
  // Before the first Refresh there is nothing to convert: it reads the block.
  if (HasItems() || models_.empty()) return;
  // What the user has typed is still in the old unit. It must reach models_ before the scaling, or
  // ToSheet below would overwrite it with the older values.
  ChildFromPage();
  const double factor = UnitFactor(from, to);
  // The weights record's lengths are the two location weights; the rotation
  // weight is an angle.
  for (const int radio : {radioDistance, radioHeightDiff, radioScaleBar, radioWeights})
    models_.at(radio).ScaleLengths(factor);
  if (stdDevChild_) stdDevChild_->ToSheet();
  unitEdit_->setText(QString::fromStdString(UnitName(to)));
}

// The first item alone decides what the page shows. For objects it picks the station or the point
// radio. For an observation it copies the components into measurements_ and hides the radios of
// those it lacks: one with a horizontal and a vertical angle only keeps two radios and starts at
// radioHorzAngle.
void VeskItemPage::InitFromItems() {
  const VeskItem* first = items_.front();
  if (!first->IsObservation()) {
    currentRadio_ = first->IsStation() ? radioStation : radioPoint;
    radios_.at(currentRadio_)->show();
    for (int radio : observationRadios) radios_.at(radio)->hide();
    return;
  }
  if (!load_) return;
  const auto* observation = static_cast<const Observation*>(first);
  // 0 means that no component was found yet. If it stays 0, CreateChild makes no child and
  // EnableButtons hides the buttons for standard deviations.
  currentRadio_ = 0;
  for (int radio : observationRadios) {
    const Measurement* component = observation->GetComponent(KindForRadio(radio));
    if (!component) {
      radios_.at(radio)->hide();
      continue;
    }
    measurements_.at(radio) = *component;
    if (currentRadio_ == 0) currentRadio_ = radio;
  }
}

bool VeskItemPage::OnSetActive() {
  PropPage::OnSetActive();
  if (stdDevChild_) stdDevChild_->RefreshActivePage();
  if (QAbstractButton* radio = Radio(currentRadio_)) radio->setChecked(true);
  unitEdit_->setText(QString::fromStdString(UnitName(block_.lengthUnit)));
  return true;
}

// Nothing is written before the check for negative values, so a refused apply leaves the block and
// the items as they were. The child's values are fetched first, since the check looks at models_
// and measurements_ and not at the edit fields.
bool VeskItemPage::OnApply() {
  if (!PropPage::OnApply()) return false;
  ChildFromPage();
  KeepManualModel();
  if (RefuseNegativeStdDev()) return false;
  if (!HasItems()) {
    ApplyToBlock();
  } else {
    ApplyToItems();
    RefreshListRows();
  }
  return EndApply(0);
}

// Returns true when the page must not be applied. Measurements that use a default or an import
// model are passed over, as the user did not enter those values here.
bool VeskItemPage::RefuseNegativeStdDev() {
  // The models the page applies: the block's defaults and weights, or for
  // items the models set by hand.
  for (const auto& [radio, button] : radios_) {
    const StdDevModel* model = nullptr;
    if (!HasItems() && models_.contains(radio))
      model = &models_.at(radio);
    else if (HasItems() && IsObservationRadio(radio) && measurements_.at(radio).IsManual())
      model = &measurements_.at(radio).GetStdDevModel(block_);
    if (!model || StdDevTabbedSheet::NegativeStdDevField(*model).isEmpty()) continue;
    // Its tabs show it, so that the refusal points at the field.
    if (radio != currentRadio_) {
      // RadioClicked replaces the child, so stdDevChild_ below is the sheet of the offending
      // model. The radio is checked by hand because setChecked emits no clicked signal and would
      // not switch the child itself.
      RadioClicked(radio);
      button->setChecked(true);
    }
    return stdDevChild_ && stdDevChild_->RefuseNegativeStdDev();
  }
  return false;
}

// Carries only the check box and the chosen radio. The numbers in the child sheets go through
// ChildFromPage instead.
void VeskItemPage::DoDataExchange(Exchange direction) {
  if (direction == Exchange::fromControls) {
    averageOnImport_ = averageCheck_->isChecked() ? 1 : 0;
    return;
  }
  averageCheck_->setChecked(averageOnImport_ != 0);
  if (QAbstractButton* radio = Radio(currentRadio_)) radio->setChecked(true);
}

QAbstractButton* VeskItemPage::Radio(int id) const {
  const auto found = radios_.find(id);
  return found == radios_.end() ? nullptr : found->second;
}

const Measurement& VeskItemPage::PageMeasurement(int radio) const {
  return measurements_.at(radio);
}

void VeskItemPage::PlaceChild(bool create) {
  if (create) CreateChild();
  EnableButtons();
}

// Replaces the child with the one that fits currentRadio_: a coordinate sheet for objects,
// otherwise a sheet for a standard deviation model. Without items that sheet gets the entry in
// models_ itself. With items it gets the copy working_, so a measurement using the default or
// import model stays so until ModelEdited stores the copy.
void VeskItemPage::CreateChild() {
  DeleteChild();
  if (currentRadio_ == 0) return;
  if (HasItems() && !IsObservationRadio(currentRadio_)) {
    CreateCoordinateChild();
    return;
  }
  StdDevModel* model = &models_.at(currentRadio_);
  if (HasItems()) {
    working_ = measurements_.at(currentRadio_).GetStdDevModel(block_);
    model = &working_;
  }
  stdDevChild_ = new StdDevTabbedSheet(KindForRadio(currentRadio_), model, childGroup_);
  stdDevChild_->SetEditedHandler([this] { ModelEdited(); });
  ShowChild(stdDevChild_);
}

void VeskItemPage::ShowChild(QWidget* child) {
  childGroup_->layout()->addWidget(child);
  // Shown now, not when the event loop next runs: the sheet sizes itself
  // for what its page shows.
  child->show();
}

// The temporary object outlives the sheet that edits it, so ApplyToItems can read the entered
// values from it.
void VeskItemPage::CreateCoordinateChild() {
  EnsureTemporaryObject();
  // Many objects at once: a state group may stay without a choice.
  coordChild_ = new CoordTabbedSheet(temporary_.get(), StateChoice::optional, childGroup_);
  coordChild_->Page()->onChange = [this] { OnChange(); };
  coordChild_->ToPage();
  ShowChild(coordChild_);
}

// Builds the object that stands for the whole selection, once; later calls keep it together with
// what the user has entered. Take two points whose component 0 is 5.0 in both and whose component
// 1 is 2.0 and 3.0. The temporary object gets 5.0 with flag 1 for component 0, while component 1
// keeps flag 0, and ApplyToObject then leaves 2.0 and 3.0 alone.
void VeskItemPage::EnsureTemporaryObject() {
  if (temporary_) return;
  if (FirstItemIsStation())
    temporary_ = std::make_unique<Station>();
  else
    temporary_ = std::make_unique<Point>();
  std::vector<Object*> objects;
  for (VeskItem* item : items_)
    if (item->IsObject()) objects.push_back(static_cast<Object*>(item));
  // What every object has alike shows; what differs stays empty, and so
  // stays each object's own unless the user enters it.
  for (int i = 0; i < temporary_->ComponentCount(); ++i) {
    temporary_->SetComponentFlag(i, 0);
    temporary_->FixStateRef(i) = noState;
    const auto lacks = [i](Object* object) {
      return i >= object->ComponentCount() || !object->GetComponentFlag(i);
    };
    // One object without the component, or with its flag unset, is enough to leave both value and
    // state empty for the whole selection.
    if (objects.empty() || std::any_of(objects.begin(), objects.end(), lacks)) continue;
    Object& first = *objects.front();
    const auto sameValue = [&first, i](Object* object) {
      return object->GetCoordinate(i) == first.GetCoordinate(i);
    };
    const auto sameState = [&first, i](Object* object) {
      return object->FixStateRef(i) == first.FixStateRef(i);
    };
    // Values and states are compared separately: objects at different coordinates can still show a
    // common state. The values must be exactly equal, without a tolerance.
    if (std::all_of(objects.begin(), objects.end(), sameValue)) {
      temporary_->SetCoordinate(i, first.GetCoordinate(i));
      temporary_->SetComponentFlag(i, 1);
    }
    if (std::all_of(objects.begin(), objects.end(), sameState))
      temporary_->FixStateRef(i) = first.FixStateRef(i);
  }
}

// The pointers are cleared because other methods take a null pointer to mean that this kind of
// child is not shown.
void VeskItemPage::DeleteChild() {
  delete stdDevChild_;
  stdDevChild_ = nullptr;
  delete coordChild_;
  coordChild_ = nullptr;
}

void VeskItemPage::ChildFromPage() {
  if (stdDevChild_) stdDevChild_->FromSheet();
  if (coordChild_) coordChild_->FromPage();
}

// For observations, each button is offered only while it would change something: the default while
// another model is in use, the original while there is an import model that is not in use. For
// objects both disappear, and levelling shows for stations. Without items the buttons stay hidden
// from BuildLayout on.
void VeskItemPage::EnableButtons() {
  if (!HasItems()) return;
  if (IsObservationRadio(currentRadio_)) {
    const Measurement& setting = measurements_.at(currentRadio_);
    defaultButton_->setEnabled(!setting.UsesDefaultModel());
    originalButton_->setEnabled(setting.HasImportModel() && !setting.UsesImportModel());
    return;
  }
  originalButton_->hide();
  defaultButton_->hide();
  levellingButton_->setVisible(FirstItemIsStation());
}

// The old child's values are saved while currentRadio_ still names their kind. With the new id set
// first, KeepManualModel could store working_, say a distance model, in the measurement of an
// angle.
void VeskItemPage::RadioClicked(int radio) {
  ChildFromPage();
  KeepManualModel();
  currentRadio_ = radio;
  PlaceChild(true);
}

// Runs on an edit in the sheet. Storing working_ turns the measurement into one set by hand, which
// is why the buttons are updated. The child is not rebuilt here, since that would delete the sheet
// whose handler is still running.
void VeskItemPage::ModelEdited() {
  ChildFromPage();
  if (HasItems() && IsObservationRadio(currentRadio_))
    measurements_.at(currentRadio_).SetStdDevModel(working_);
  OnChange();
  EnableButtons();
}

void VeskItemPage::KeepManualModel() {
  if (!HasItems() || !IsObservationRadio(currentRadio_)) return;
  Measurement& setting = measurements_.at(currentRadio_);
  // Only a manual setting takes the copy. Storing it for the others would turn a default or import
  // model into one set by hand merely because the user looked at it.
  if (setting.IsManual()) setting.SetStdDevModel(working_);
}

void VeskItemPage::ApplyToBlock() {
  block_.averageOnImport = averageOnImport_;
  block_.stdDevVertAngle = models_.at(radioVertAngle);
  block_.stdDevHorzAngle = models_.at(radioHorzAngle);
  block_.stdDevDistance = models_.at(radioDistance);
  block_.stdDevHeightDiff = models_.at(radioHeightDiff);
  block_.stdDevScaleBar = models_.at(radioScaleBar);
  const StdDevModel& weights = models_.at(radioWeights);
  block_.weightStationLocApx = weights.value;
  block_.weightTargetLocApx = weights.highValue;
  block_.weightStationRotApx = weights.thirdValue;
}

void VeskItemPage::ApplyToItems() {
  for (VeskItem* item : items_) {
    // temporary_ exists only once a coordinate sheet was created; without it there is nothing to
    // give to the objects.
    if (item->IsObservation())
      ApplyToObservation(static_cast<Observation&>(*item));
    else if (item->IsObject() && temporary_)
      ApplyToObject(static_cast<Object&>(*item));
  }
}

// Gives every component the observation has the page's setting of its kind and skips the kinds it
// lacks. The undo record is made once, before the first change, so that it holds the old state; an
// observation with none of the four kinds gets no record.
void VeskItemPage::ApplyToObservation(Observation& observation) {
  bool recorded = false;
  for (int radio : observationRadios) {
    Measurement* component = observation.GetComponent(KindForRadio(radio));
    if (!component) continue;
    if (!recorded && document_) document_->ModifyWithUndo(&observation, true);
    recorded = true;
    TakeStdDevSetting(*component, measurements_.at(radio), block_);
  }
}

// Copies only what the temporary object has: coordinates whose flag is set and states that were
// chosen. With 7.5 entered for component 2 and nothing else set, every chosen object having that
// component gets 7.5 there and keeps its other values and states.
void VeskItemPage::ApplyToObject(Object& object) {
  // The smaller count keeps the index valid for both, as the two objects may differ in their
  // number of components.
  const int count = std::min(object.ComponentCount(), temporary_->ComponentCount());
  const auto chosenState = [this](int component) {
    const int state = temporary_->FixStateRef(component);
    return state >= Location::stateFixed && state <= Location::stateUnknown;
  };
  bool any = false;
  for (int i = 0; i < count; ++i) any = any || temporary_->GetComponentFlag(i) || chosenState(i);
  // An object that would not change gets no undo record.
  if (!any) return;
  if (document_) document_->ModifyWithUndo(&object, true);
  for (int i = 0; i < count; ++i) {
    if (temporary_->GetComponentFlag(i)) {
      object.SetCoordinate(i, temporary_->GetCoordinate(i));
      object.SetComponentFlag(i, 1);
    }
    if (chosenState(i)) object.FixStateRef(i) = temporary_->FixStateRef(i);
  }
}

void VeskItemPage::RefreshListRows() {
  if (auto* list = dynamic_cast<CVeskListView*>(FindListView(document_)))
    list->RefreshRows(items_, false);
}

bool VeskItemPage::FirstItemIsStation() const { return HasItems() && items_.front()->IsStation(); }

}  // namespace vesk
