/*
 * Edits one form of a standard deviation model: fixed, ramp, function of the distance, or weights.
 * A page holds no values of its own; it moves them between its controls and the working copy that
 * the sheet shares among its pages. The ramp uses a grid and the other forms use edit fields, each
 * bound to a member of the model by a member pointer. An edit is first read into the copy and then
 * reported through the sheet, and activating a page makes its form the kind of the copy.
 */
#include "vesk/ui/properties/StdDevTabbedPage.h"

#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include "vesk/ui/GridCtrl.h"
#include "vesk/ui/GridEditDialog.h"
#include "vesk/ui/properties/StdDevTabbedSheet.h"

namespace vesk {
namespace {

constexpr const char* rampFormat = "%-15.6lf";
constexpr int rowValue = 1;
constexpr int rowRamp = 2;
constexpr int columnLow = 1;
constexpr int columnHigh = 2;

// Both function forms share one title; a sheet gets at most one of them, chosen by the component.
QString TitleOf(StdDevTabbedPage::Form form) {
  using Form = StdDevTabbedPage::Form;
  switch (form) {
    case Form::fixed: return QObject::tr("Fixed");
    case Form::ramp: return QObject::tr("Ramp");
    case Form::distanceFunction:
    case Form::angleFunction: return QObject::tr("Function");
    case Form::weights: return QObject::tr("Weights");
  }
  return {};
}

// The ramp's cells in reading order and the values they hold.
struct RampCell {
  int row;
  int column;
  double StdDevModel::*member;
};
// With value 0.01, highValue 0.03, lowBound 100 and highBound 300, the Value row reads 0.01 and
// 0.03 and the Ramp row 100 and 300.
constexpr RampCell rampCells[] = {{rowValue, columnLow, &StdDevModel::value},
                                  {rowValue, columnHigh, &StdDevModel::highValue},
                                  {rowRamp, columnLow, &StdDevModel::lowBound},
                                  {rowRamp, columnHigh, &StdDevModel::highBound}};

}  // namespace

StdDevTabbedPage::StdDevTabbedPage(Form form, StdDevTabbedSheet& sheet)
    : PropPage(TitleOf(form)), form_(form), sheet_(sheet) {
  if (form == Form::ramp)
    BuildRamp();
  else
    BuildFields();
}

void StdDevTabbedPage::BuildFields() {
  auto* layout = new QFormLayout(this);
  switch (form_) {
    case Form::fixed:
      layout->addRow(tr("Value"), AddField(editFixedValue, &StdDevModel::value,
                                           tr("The standard deviation, the same at every distance: a "
                                              "length in the document's unit, an angle in gon.")));
      break;
    case Form::distanceFunction: {
      const QString help = tr("The standard deviation is Constant1 plus Constant2 times the distance.");
      layout->addRow(new QLabel(tr("Value  ="), this));
      layout->addRow(tr("Constant1"), AddField(editConstant, &StdDevModel::value, help));
      layout->addRow(tr("+ Constant2"), AddField(editSlope, &StdDevModel::slope, help));
      layout->addRow(new QLabel(tr("* value of distance"), this));
      break;
    }
    case Form::angleFunction:
      layout->addRow(new QLabel(tr("Value  ="), this));
      layout->addRow(tr("Constant"), AddField(editConstant, &StdDevModel::value,
                                              tr("The standard deviation is the Constant divided by "
                                                 "the distance.")));
      layout->addRow(new QLabel(tr("/ value of distance"), this));
      break;
    // The three weights lie in members that other kinds use differently: highValue is the point
    // weight here but the high value of a ramp. What a member means therefore depends on the
    // model's kind.
    case Form::weights:
      layout->addRow(tr("Station Location "),
                     AddField(editStationLocation, &StdDevModel::value,
                              tr("The weight the calculation gives a station's position whose state "
                                 "is Wgt.")));
      layout->addRow(tr("Station Rotation "),
                     AddField(editStationRotation, &StdDevModel::thirdValue,
                              tr("The weight the calculation gives a station's rotation whose state "
                                 "is Wgt.")));
      layout->addRow(tr("Point Location "),
                     AddField(editPointLocation, &StdDevModel::highValue,
                              tr("The weight the calculation gives a point's position whose state is "
                                 "Wgt.")));
      break;
    case Form::ramp: break;
  }
}

// Creates an edit and records it with its id and member, so that DoDataExchange, Edit and
// FocusValue can find it by walking fields_.
QLineEdit* StdDevTabbedPage::AddField(int id, double StdDevModel::*member, const QString& help) {
  auto* edit = new QLineEdit(this);
  edit->setWhatsThis(help);
  fields_.push_back({id, member, edit});
  // textEdited is emitted when the user types but not for setText, so loading the fields does not
  // count as an edit.
  connect(edit, &QLineEdit::textEdited, this, [this] { Notify(); });
  return edit;
}

void StdDevTabbedPage::BuildRamp() {
  grid_ = new GridCtrl(GridCtrl::elementDouble, 2, 2, rampFormat, this);
  grid_->Fill({"low", "high"}, {"Value", "Ramp"}, 1100, 650);
  grid_->setMinimumHeight(90);
  grid_->setWhatsThis(
      tr("Up to the Ramp's low distance the standard deviation is the low Value, from its high "
         "distance on the high Value, and in between it runs straight from one to the other."));
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(grid_);
  layout->addWidget(new QLabel(tr("Double-click to change a value."), this));
  connect(grid_, &GridCtrl::cellDoubleClicked, this,
          [this](int row, int column) { EditRampCell(row, column); });
}

// The model kind that this page stands for. OnSetActive writes it into the copy, and the sheet
// searches its tabs by it.
int StdDevTabbedPage::Kind() const {
  switch (form_) {
    case Form::fixed: return StdDevModel::kindFixed;
    case Form::ramp: return StdDevModel::kindRamp;
    case Form::distanceFunction: return StdDevModel::kindLinear;
    case Form::angleFunction: return StdDevModel::kindInverse;
    case Form::weights: return StdDevModel::kindWeights;
  }
  return StdDevModel::kindFixed;
}

// Choosing a tab is itself an edit, because it changes the kind. While the sheet rebuilds its tabs
// this must not happen: adding the first tab already makes it current, and a ramp model would be
// reported as edited to fixed.
bool StdDevTabbedPage::OnSetActive() {
  if (!sheet_.IsRebuilding() && sheet_.Copy().kind != Kind()) {
    sheet_.Copy().kind = Kind();
    Notify();
  }
  return PropPage::OnSetActive();
}

QLineEdit* StdDevTabbedPage::Edit(int id) const {
  for (const Field& field : fields_)
    if (field.id == id) return field.edit;
  return nullptr;
}

// Looks for the member among the edit fields and then among the ramp's cells, where the cell is
// made current before the grid takes the focus. A member that the page does not show changes
// nothing.
void StdDevTabbedPage::FocusValue(double StdDevModel::*member) {
  for (const Field& field : fields_)
    if (field.member == member) field.edit->setFocus();
  if (!grid_) return;
  for (const RampCell& cell : rampCells) {
    if (cell.member != member) continue;
    grid_->SetRow(cell.row);
    grid_->SetCol(cell.column);
    grid_->setFocus();
  }
}

// Takes over the cells after an edit. If one cannot be read, the grid is filled again from the
// unchanged copy and no edit is reported.
bool StdDevTabbedPage::ReadRamp() {
  if (!grid_) return false;
  if (!ReadRampCells()) {
    FillRamp();
    grid_->setFocus();
    return false;
  }
  sheet_.ReportEdit();
  return true;
}

// Fields and ramp both work directly on the sheet's copy. Ramp cells that cannot be read leave the
// copy's values as they were, without a message from here.
void StdDevTabbedPage::DoDataExchange(Exchange direction) {
  StdDevModel& copy = sheet_.Copy();
  for (Field& field : fields_) ExchangeNumber(0, direction, *field.edit, copy.*field.member);
  if (!grid_) return;
  if (direction == Exchange::toControls)
    FillRamp();
  else
    ReadRampCells();
}

// Cells are written through the grid's current cell, so the user's position is saved first and
// restored afterwards.
void StdDevTabbedPage::FillRamp() {
  const int row = grid_->Row();
  const int column = grid_->Col();
  for (const RampCell& cell : rampCells) {
    grid_->SetRow(cell.row);
    grid_->SetCol(cell.column);
    grid_->SetCellDouble(sheet_.Copy().*cell.member, rampFormat);
  }
  grid_->SetRow(row);
  grid_->SetCol(column);
}

// Reads all four cells or takes none: they go into a local model, which replaces the copy only if
// each could be read. With a good low value and an unreadable high one, the copy keeps both old
// values.
bool StdDevTabbedPage::ReadRampCells() {
  // Starting from the whole copy preserves the kind and the members that the ramp does not show.
  StdDevModel read = sheet_.Copy();
  const int row = grid_->Row();
  const int column = grid_->Col();
  bool all = true;
  for (const RampCell& cell : rampCells) {
    grid_->SetRow(cell.row);
    grid_->SetCol(cell.column);
    // After the first failure the remaining cells are not read, since the result will be dropped
    // anyway.
    all = all && grid_->GetCellDouble(read.*cell.member);
  }
  grid_->SetRow(row);
  grid_->SetCol(column);
  if (all) sheet_.Copy() = read;
  return all;
}

void StdDevTabbedPage::EditRampCell(int row, int column) {
  // Row 0 and column 0 hold the headings, which are not to be edited.
  if (row < rowValue || column < columnLow) return;
  grid_->SetRow(row);
  grid_->SetCol(column);
  // The editor is given just the grid, so the clicked cell has to be the current one by now.
  GridEditDialog editor(*grid_);
  if (editor.exec() == QDialog::Accepted) ReadRamp();
}

void StdDevTabbedPage::Notify() {
  // The controls go into the copy before the report, so whoever listens finds the new values
  // there.
  if (IsCreated()) DoDataExchange(Exchange::fromControls);
  sheet_.ReportEdit();
}

}  // namespace vesk
