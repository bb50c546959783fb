/*
 * Edits a standard deviation model on tabs, one for each form that the component allows. The tabs
 * work on a rounded copy; the model itself changes only in FromSheet, which SetModel also calls
 * for the old model before it takes a new one. ToSheet fills the copy and loads the pages, and
 * each edit by a page comes back through ReportEdit to the listener, if one is set. Before the
 * values are used, RefuseNegativeStdDev can report a negative one and lead the user to its field.
 */
#include "vesk/ui/properties/StdDevTabbedSheet.h"

#include <algorithm>

#include "ui/MessageBoxTypes.h"
#include "ui/UiService.h"
#include "vesk/model/host/ApplicationResources.h"
#include "vesk/model/items/Measurement.h"
#include "vesk/model/painting/InterfaceHelpers.h"
#include "vesk/ui/properties/StdDevTabbedPage.h"
#include "vesk_resources_strings.h"

namespace vesk {
namespace {

constexpr const char* shownFormat = "%-15.6lf";

// The values of each kind that are standard deviations, as the tabs name
// them; the ramp's distances and the function's factor are not.
struct StdDevField {
  int kind;
  double StdDevModel::*member;
  const char* name;
};
constexpr StdDevField stdDevFields[] = {
    {StdDevModel::kindFixed, &StdDevModel::value, "Value"},
    {StdDevModel::kindRamp, &StdDevModel::value, "Value low"},
    {StdDevModel::kindRamp, &StdDevModel::highValue, "Value high"},
    {StdDevModel::kindLinear, &StdDevModel::value, "Constant1"},
    {StdDevModel::kindInverse, &StdDevModel::value, "Constant"},
    {StdDevModel::kindWeights, &StdDevModel::value, "Station Location"},
    {StdDevModel::kindWeights, &StdDevModel::thirdValue, "Station Rotation"},
    {StdDevModel::kindWeights, &StdDevModel::highValue, "Point Location"}};

// Looks at the members that count for the model's own kind and returns the first negative one in
// table order, or null. A ramp with highValue -0.1 and slope -1 yields "Value high"; the slope is
// not looked at. Zero passes.
const StdDevField* NegativeField(const StdDevModel& model) {
  for (const StdDevField& field : stdDevFields)
    if (field.kind == model.kind && model.*field.member < 0.0) return &field;
  return nullptr;
}

}  // namespace

StdDevTabbedSheet::StdDevTabbedSheet(int componentKind, StdDevModel* model, QWidget* parent)
    : QTabWidget(parent) {
  connect(this, &QTabWidget::currentChanged, this, [this](int index) {
    if (StdDevTabbedPage* page = Page(index)) page->OnSetActive();
  });
  SetModel(componentKind, model);
}

// The old model is written once more here, so it must still exist when another model, or null, is
// set. The copy is written while model_ still points to the old one; afterwards ToSheet overwrites
// it.
void StdDevTabbedSheet::SetModel(int componentKind, StdDevModel* model) {
  rebuilding_ = true;
  RemovePages();
  if (model_) FromSheet();
  model_ = model;
  if (model_) AddPages(componentKind);
  ToSheet();
  // A kind without a tab shows the first one. As rebuilding_ is still set, the copy keeps its own
  // kind until the user chooses a tab.
  if (model_) setCurrentIndex(std::max(IndexOfKind(model_->kind), 0));
  rebuilding_ = false;
}

void StdDevTabbedSheet::ToSheet() {
  if (!model_) return;
  copy_.kind = model_->kind;
  // The copy holds what six decimals can show, so 0.12345678 becomes 0.123457 and the fields and
  // the copy agree.
  for (double StdDevModel::*member : {&StdDevModel::value, &StdDevModel::highValue,
                                      &StdDevModel::thirdValue, &StdDevModel::lowBound,
                                      &StdDevModel::highBound, &StdDevModel::slope})
    copy_.*member = RoundToFormat(shownFormat, model_->*member);
  for (int i = 0; i < count(); ++i) Page(i)->LoadControls();
}

void StdDevTabbedSheet::FromSheet() {
  if (model_) *model_ = copy_;
}

void StdDevTabbedSheet::ReportEdit() {
  if (edited_) edited_();
}

// Null for an index without a page, such as the -1 that currentChanged sends once the last tab is
// gone.
StdDevTabbedPage* StdDevTabbedSheet::Page(int index) const {
  return dynamic_cast<StdDevTabbedPage*>(widget(index));
}

void StdDevTabbedSheet::RefreshActivePage() {
  if (StdDevTabbedPage* page = Page(currentIndex())) page->LoadControls();
}

QString StdDevTabbedSheet::NegativeStdDevField(const StdDevModel& model) {
  const StdDevField* field = NegativeField(model);
  return field ? tr(field->name) : QString();
}

// Returns true if the copy was refused, not if it is in order.
bool StdDevTabbedSheet::RefuseNegativeStdDev() {
  const StdDevField* field = NegativeField(copy_);
  if (!field) return false;
  // Below 1e-7 the engine weighs a reading as 1e-8: a negative one would
  // pass as the most precise of all.
  ui::service().messageBox(
      FormatModelString(vesk_resources::IDS_NEGATIVE_STD_DEV_FIELD,
                        {tr(field->name).toStdString(), QString::number(copy_.*field->member).toStdString()}),
      ModelString(vesk_resources::IDS_APP_TITLE), MB_OK | MB_ICONEXCLAMATION);
  const int index = IndexOfKind(copy_.kind);
  // Without a tab for the kind there is no field to lead to, but the values stay refused.
  if (index < 0) return true;
  // The tab is raised first, because a field on a hidden page cannot take the focus.
  setCurrentIndex(index);
  Page(index)->FocusValue(field->member);
  return true;
}

// removeTab takes the page out of the widget but does not delete it, so that is done here.
void StdDevTabbedSheet::RemovePages() {
  while (count() > 0) {
    QWidget* page = widget(0);
    removeTab(0);
    delete page;
  }
}

// A weights model gets its one tab and no other, so its kind cannot be changed here. A height
// difference gets just the fixed form; other components also get the ramp and the function that
// suits them.
void StdDevTabbedSheet::AddPages(int componentKind) {
  using Form = StdDevTabbedPage::Form;
  const auto add = [this](Form form) {
    auto* page = new StdDevTabbedPage(form, *this);
    addTab(page, page->Title());
  };
  if (model_->kind == StdDevModel::kindWeights) {
    add(Form::weights);
    return;
  }
  add(Form::fixed);
  if (componentKind == Measurement::kindHeightDifference) return;
  add(Form::ramp);
  add(componentKind == Measurement::kindDistance ? Form::distanceFunction : Form::angleFunction);
}

// The two function kinds count as one, since a sheet has one Function tab at most. A linear kind
// on an angle's sheet thus finds the tab at index 2, after Fixed and Ramp.
int StdDevTabbedSheet::IndexOfKind(int kind) const {
  const bool function = kind == StdDevModel::kindLinear || kind == StdDevModel::kindInverse;
  for (int i = 0; i < count(); ++i) {
    const int pageKind = Page(i)->Kind();
    const bool pageFunction =
        pageKind == StdDevModel::kindLinear || pageKind == StdDevModel::kindInverse;
    if (pageKind == kind || (function && pageFunction)) return i;
  }
  return -1;
}

}  // namespace vesk
