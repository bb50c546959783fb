/*
 * Lets the user edit the boundary, zoom factors, length unit, axis naming and a network offset
 * through sliders, a table and a preview. Slider, table and unit edits go at once into the
 * document's PlayGround, the document or the parameter block, and Changed then brings sliders,
 * table and preview back in step. The boundary check, the axis order and the offset wait in
 * members or in PendingOffset until OnApply. Because some edits take effect before Apply, OnCancel
 * runs Reset, which writes the snapshot back.
 */
#include "vesk/app/settings/DisplayPage.h"

#include <cmath>

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QVBoxLayout>

#include "ui/MessageBoxTypes.h"
#include "ui/UiService.h"
#include "vesk/app/settings/DisplaySliders.h"
#include "vesk/app/settings/OffsetDialog.h"
#include "vesk/model/document/CVeskDoc.h"
#include "vesk/model/document/PlayGround.h"
#include "vesk/model/host/ApplicationResources.h"
#include "vesk/model/host/ViewAccess.h"
#include "vesk/model/items/ItemTexts.h"
#include "vesk/model/items/Location.h"
#include "vesk/model/network/Network.h"
#include "vesk/ui/GridCtrl.h"
#include "vesk/ui/GridEditDialog.h"
#include "vesk_resources_strings.h"

namespace vesk {
namespace {

// Row 0 holds the column headings, so values start at row 1 and gridRows is also the number of the
// last row.
constexpr int rowMin = 1;
constexpr int rowMax = 2;
constexpr int rowDefault = 3;
constexpr int rowZoom = 4;
constexpr int gridRows = 4;
// Left-aligned formats: 12.5 in a boundary row becomes 12.500 padded to 15 characters, and a zoom
// of 0.00125 becomes 1.250e-03.
constexpr const char* boundaryFormat = "%-15.3lf";
constexpr const char* zoomFormat = "%-6.3e";

QSlider* Slider(Qt::Orientation orientation, int maximum, QWidget* parent) {
  auto* slider = new QSlider(orientation, parent);
  slider->setRange(0, maximum);
  return slider;
}

// The range a boundary record gives an axis is usable: both ends finite and
// apart.
bool HasRange(BoundaryRecord& record, int axis) {
  // The default value must be finite too, but is not compared with the ends: 5 to 80 passes, 5 to
  // 5 is refused. The record is taken by non-const reference because its accessors hand out
  // references, which ReadGrid writes through.
  const double minimum = record.Minimum(axis);
  const double maximum = record.Maximum(axis);
  return std::isfinite(minimum) && std::isfinite(maximum) && std::isfinite(record.Default(axis)) &&
         minimum != maximum;
}

}  // namespace

// One offset for the whole process, held in a function-local static and returned by reference, so
// the edit dialog, the preview and OnApply all work on the same three numbers.
std::array<double, 3>& PendingOffset() {
  static std::array<double, 3> offset{};
  return offset;
}

DisplayPage::DisplayPage(CVeskDoc* document, ParameterBlock& block, QWidget* parent)
    : PropPage(tr("Display"), parent),
      document_(document),
      block_(block),
      snapshot_(block),
      horzOrigin_(Slider(Qt::Horizontal, originSliderMaximum, this)),
      horzSpan_(Slider(Qt::Horizontal, spanSliderMaximum, this)),
      vertSpan_(Slider(Qt::Vertical, spanSliderMaximum, this)),
      vertOrigin_(Slider(Qt::Vertical, originSliderMaximum, this)),
      preview_(new PlanePreview(document, previewSettings_, this)),
      planeCombo_(new QComboBox(this)),
      boundaryCheck_(new QCheckBox(tr("Boundary"), this)),
      grid_(new GridCtrl(this)),
      resetButton_(new QPushButton(tr("&Reset"), this)),
      reasonableButton_(new QPushButton(tr("Set Reasonable &Boundary"), this)),
      offsetButton_(new QPushButton(tr("&Offset"), this)) {
  // The static outlives the page, so an offset entered in an earlier sheet and never applied is
  // dropped here. BuildLayout has to come before the next two calls, which walk the radio buttons
  // it creates.
  PendingOffset() = {};
  BuildLayout();
  DescribeFields();
  ConnectControls();
}

void DisplayPage::BuildLayout() {
  // The position in this list is the unit's number as kept in unit_ and the block. The slider
  // conversions count on mm being 1, so the order can't change on its own.
  const char* unitNames[] = {"meters", "mm", "feet", "inches"};
  auto* units = new QGroupBox(tr("Unit"), this);
  auto* unitLayout = new QVBoxLayout(units);
  auto* unitGroup = new QButtonGroup(units);
  for (std::size_t i = 0; i < unitRadios_.size(); ++i) {
    unitRadios_[i] = new QRadioButton(tr(unitNames[i]), units);
    unitGroup->addButton(unitRadios_[i]);
    unitLayout->addWidget(unitRadios_[i]);
  }
  auto* axes = new QGroupBox(tr("Axes"), this);
  auto* axisLayout = new QVBoxLayout(axes);
  auto* axisGroup = new QButtonGroup(axes);
  const char* axisNames[] = {"xyz", "zxy"};
  for (std::size_t i = 0; i < axisRadios_.size(); ++i) {
    axisRadios_[i] = new QRadioButton(tr(axisNames[i]), axes);
    axisGroup->addButton(axisRadios_[i]);
    axisLayout->addWidget(axisRadios_[i]);
  }

  // The preview with its origin sliders above and left, its span sliders
  // below and right.
  auto* picture = new QGridLayout;
  picture->addWidget(horzOrigin_, 0, 1);
  picture->addWidget(vertOrigin_, 1, 0);
  picture->addWidget(preview_, 1, 1);
  picture->addWidget(vertSpan_, 1, 2);
  picture->addWidget(horzSpan_, 2, 1);
  preview_->setMinimumSize(preview_->sizeHint());

  auto* side = new QVBoxLayout;
  side->addWidget(planeCombo_);
  side->addWidget(boundaryCheck_);
  side->addWidget(units);
  side->addWidget(axes);
  side->addStretch();

  auto* top = new QHBoxLayout;
  top->addLayout(picture, 1);
  top->addLayout(side);

  auto* buttons = new QHBoxLayout;
  buttons->addWidget(resetButton_);
  buttons->addWidget(reasonableButton_);
  buttons->addWidget(offsetButton_);
  buttons->addStretch();

  // Tall enough for the heading row and every value row: scrolled, the
  // table would hide its X/Y/Z headings above the current row.
  grid_->setMinimumHeight((gridRows + 1) * grid_->verticalHeader()->defaultSectionSize() +
                          2 * grid_->frameWidth());
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(top);
  layout->addWidget(grid_);
  layout->addWidget(new QLabel(tr("Double-click to change a value in the table."), this));
  layout->addLayout(buttons);
}

void DisplayPage::DescribeFields() {
  for (QSlider* origin : {horzOrigin_, vertOrigin_})
    origin->setWhatsThis(tr("Moves the plane's boundary along this axis: where its range starts."));
  for (QSlider* span : {horzSpan_, vertSpan_})
    span->setWhatsThis(tr("Widens or narrows the plane's boundary along this axis."));
  preview_->setWhatsThis(
      tr("The chosen plane with its boundary and the network, as the settings leave them."));
  planeCombo_->setWhatsThis(tr("The plane the preview and the sliders show: plan, side or end view."));
  boundaryCheck_->setWhatsThis(tr("Whether the views draw the boundary's frame."));
  for (QAbstractButton* unit : unitRadios_)
    unit->setWhatsThis(
        tr("The document's length unit: the coordinates, the boundary and the standard deviations "
           "of lengths are converted into it."));
  for (QAbstractButton* axes : axisRadios_)
    axes->setWhatsThis(tr("How the axes are named: x, y, z or z, x, y."));
  grid_->setWhatsThis(
      tr("The boundary on each axis (Min, Max and the Def value) and each axis's Zoom factor. "
         "Double-click a cell to change it."));
  resetButton_->setWhatsThis(tr("Takes back every change made on this page since the sheet opened."));
  reasonableButton_->setWhatsThis(tr("Sets the boundary around the whole network."));
  offsetButton_->setWhatsThis(
      tr("Shifts the whole network by an offset on each axis when the sheet applies."));
}

void DisplayPage::ConnectControls() {
  // valueChanged fires for moves made by code as well as by the user, which is why ResetSliders
  // blocks signals while it positions the sliders.
  for (QSlider* slider : {horzOrigin_, horzSpan_, vertSpan_, vertOrigin_})
    connect(slider, &QSlider::valueChanged, this, [this, slider] { SliderMoved(slider); });
  // clicked comes only from the user, so loading the controls from the members does not start a
  // unit conversion.
  for (QAbstractButton* radio : unitRadios_)
    connect(radio, &QAbstractButton::clicked, this, [this] { UnitClicked(); });
  for (QAbstractButton* radio : axisRadios_) {
    connect(radio, &QAbstractButton::clicked, this, [this] {
      DoDataExchange(Exchange::fromControls);
      // Only the headings depend on the axis order; the columns keep their axes. The grid is set
      // up anew first, and Changed then fills the values in.
      SetupGrid();
      Changed();
    });
  }
  connect(boundaryCheck_, &QCheckBox::clicked, this, [this] {
    DoDataExchange(Exchange::fromControls);
    Changed();
  });
  // activated is not emitted by setCurrentIndex, so FillControls calls PlaneChanged itself after
  // choosing the first plane.
  connect(planeCombo_, &QComboBox::activated, this, [this] { PlaneChanged(); });
  connect(grid_, &GridCtrl::cellDoubleClicked, this, [this](int row, int column) {
    EditCell(row, column);
  });
  connect(resetButton_, &QPushButton::clicked, this, [this] { Reset(); });
  connect(reasonableButton_, &QPushButton::clicked, this, [this] { SetReasonableBoundary(); });
  connect(offsetButton_, &QPushButton::clicked, this, [this] { EditOffset(); });
}

// Copies the block's values into the members and then into the controls. Table, sliders and
// preview are not touched, so callers such as Reset update those separately.
void DisplayPage::Refresh() {
  showBoundary_ = block_.showBoundary;
  unit_ = block_.lengthUnit;
  axisOrder_ = block_.axisOrder;
  LoadControls();
}

bool DisplayPage::OnSetActive() {
  PropPage::OnSetActive();
  FillControls();
  return true;
}

void DisplayPage::OnInitDialog() {
  PropPage::OnInitDialog();
  ResetSliders();
}

bool DisplayPage::OnApply() {
  if (!PropPage::OnApply()) return false;
  block_.showBoundary = showBoundary_;
  // A negative number means that no radio button is chosen; the block then keeps what it has.
  if (unit_ >= 0) block_.lengthUnit = unit_;
  if (axisOrder_ >= 0) block_.axisOrder = axisOrder_;
  std::array<double, 3>& offset = PendingOffset();
  // Absolute values are summed so that opposite shifts don't cancel out: (5, -5, 0) gives 10 and
  // is applied, where a plain sum would give 0.
  if (document_ && std::abs(offset[0]) + std::abs(offset[1]) + std::abs(offset[2]) > 0.0) {
    Location shift;
    shift.SetXYZ(offset[0], offset[1], offset[2]);
    document_->GetNetwork().ShiftAll(shift);
  }
  // Cleared once used, otherwise a second Apply in the same sheet would shift the network again.
  offset = {};
  return EndApply(1);
}

// Slider, table and unit edits are already in effect by now, so cancelling has to undo them
// actively. A network shift made by an earlier Apply is not reversed by Reset.
void DisplayPage::OnCancel() {
  PropPage::OnCancel();
  Reset();
  NotifyMainFrame(1, 0);
}

void DisplayPage::Reset() {
  const int unitBefore = block_.lengthUnit;
  // The document goes back to the old unit before the block is overwritten: assigning the block
  // alone would change the unit's number without asking the document to convert. The assignment
  // then restores the exact stored values, free of rounding from converting there and back.
  if (document_) document_->ChangeUnits(snapshot_.lengthUnit);
  block_ = snapshot_;
  TellUnitChange(unitBefore);
  Refresh();
  FillGrid();
  PlaneChanged();
}

// Reads all twelve cells into locals and touches the block only when every one has been read and
// checked, so a refusal leaves the old values whole. A cell that can't be read returns false
// without a message from here.
bool DisplayPage::ReadGrid() {
  BoundaryRecord record;
  std::array<double, 3> zoom{};
  const int rows[] = {rowMin, rowMax, rowDefault};
  for (int column = 1; column <= 3; ++column) {
    const int axis = column - 1;
    // The targets stand in row order (minimum, maximum, default, zoom) to match the row chosen in
    // the loop below; the two must be changed together.
    double* targets[] = {&record.Minimum(axis), &record.Maximum(axis), &record.Default(axis),
                         &zoom[static_cast<std::size_t>(axis)]};
    for (int i = 0; i < gridRows; ++i) {
      grid_->SetRow(i < 3 ? rows[i] : rowZoom);
      grid_->SetCol(column);
      if (!grid_->GetCellDouble(*targets[i])) return false;
    }
  }
  // The zoom check is a method of the block, so it runs on a copy that can be thrown away if the
  // factors are refused.
  ParameterBlock checked = block_;
  checked.SetZoom(zoom);
  bool usable = checked.HasUsableZoom();
  for (int axis = 0; axis < 3; ++axis) usable = usable && HasRange(record, axis);
  if (!usable) {
    ui::service().messageBox(ModelString(vesk_resources::IDS_GRID_VALUES_REFUSED),
                             ModelString(vesk_resources::IDS_APP_TITLE), MB_OK | MB_ICONEXCLAMATION);
    return false;
  }
  block_.SetZoom(zoom);
  block_.SetReasonableBoundary(record, false);
  return true;
}

// Moves values between members and controls, never to the block. Handlers call it with
// fromControls first, so that unit_ and axisOrder_ are current before they are used.
void DisplayPage::DoDataExchange(Exchange direction) {
  ExchangeRadio(0, direction, unitRadios_, unit_);
  ExchangeRadio(0, direction, axisRadios_, axisOrder_);
  if (direction == Exchange::toControls)
    boundaryCheck_->setChecked(showBoundary_ != 0);
  else
    showBoundary_ = boundaryCheck_->isChecked() ? 1 : 0;
}

void DisplayPage::FillControls() {
  // This runs each time the page becomes active; filling the list only once keeps the plane the
  // user chose. The list position serves as the plane number, so plan, side and end view must stay
  // in this order.
  if (planeCombo_->count() == 0) {
    using namespace vesk_resources;
    for (int id : {IDS_PLAN_VIEW, IDS_SIDE_VIEW, IDS_END_VIEW})
      planeCombo_->addItem(QString::fromStdString(ModelString(id)));
    const AppView* view = document_ ? FindView(document_, 0) : nullptr;
    planeCombo_->setCurrentIndex(view ? view->GetPlane() : 0);
  }
  SetupGrid();
  PlaneChanged();
  FillGrid();
  // Filling restores whichever cell was current before, so the first value cell is selected only
  // afterwards.
  grid_->SetRow(rowMin);
  grid_->SetCol(1);
  // These controls work on the document's network or frame. The table stays usable without a
  // document, because ReadGrid writes to the block.
  reasonableButton_->setEnabled(document_ != nullptr);
  offsetButton_->setEnabled(document_ != nullptr);
  for (QSlider* slider : {horzOrigin_, horzSpan_, vertSpan_, vertOrigin_})
    slider->setEnabled(document_ != nullptr);
}

void DisplayPage::SetupGrid() {
  grid_->Setup(GridCtrl::elementDouble, gridRows, 3, boundaryFormat);
  std::vector<std::string> columns;
  for (int axis = 0; axis < 3; ++axis) columns.push_back(AxisLabel(axis, false, axisOrder_));
  // Wide enough for a zoom factor in the dialog font.
  grid_->Fill(columns, {"Min", "Max", "Def", "Zoom"}, 1400, 650);
}

void DisplayPage::FillGrid() {
  BoundaryRecord record;
  block_.CopyBoundary(record);
  const std::array<double, 3> zoom = block_.GetZoom();
  // SetRow and SetCol both address a cell and move the current one, so the user's position is
  // saved here and put back at the end.
  const int row = grid_->Row();
  const int column = grid_->Col();
  for (int axis = 0; axis < 3; ++axis) {
    grid_->SetCol(axis + 1);
    const double values[] = {record.Minimum(axis), record.Maximum(axis), record.Default(axis)};
    for (int i = 0; i < 3; ++i) {
      grid_->SetRow(rowMin + i);
      grid_->SetCellDouble(values[i], boundaryFormat);
    }
    grid_->SetRow(rowZoom);
    grid_->SetCellDouble(zoom[static_cast<std::size_t>(axis)], zoomFormat);
  }
  grid_->SetRow(row);
  grid_->SetCol(column);
}

void DisplayPage::PlaneChanged() {
  // An empty list reports -1, and plane_ then keeps its value.
  if (planeCombo_->currentIndex() >= 0) plane_ = planeCombo_->currentIndex();
  if (!document_) return;
  ResetSliders();
  UpdatePreview();
}

// The common end of every edit: the values have been stored already, and each display is loaded
// again from them. It takes no input from the controls, so handlers must store first.
void DisplayPage::Changed() {
  ResetSliders();
  FillGrid();
  UpdatePreview();
  OnChange();
}

void DisplayPage::ResetSliders() {
  const PlayGround* frame = Frame();
  if (!frame) return;
  // Without the blocker setValue would call SliderMoved, which would write the slider's coarse
  // value back. A span of 2500 mm sits at position 31, which stands for 2000 mm, so merely showing
  // the boundary would shrink it.
  const auto set = [](QSlider* slider, int position) {
    const QSignalBlocker quiet(slider);
    slider->setValue(position);
  };
  set(horzSpan_, SliderFromSpan(frame->GetHorzRange(plane_), unit_));
  set(vertSpan_, SliderFromSpan(frame->GetVertRange(plane_), unit_));
  set(horzOrigin_, SliderFromOrigin(frame->GetHorzMin(plane_), true, frame->GetHorzRange(plane_),
                                    originSliderMaximum));
  set(vertOrigin_, SliderFromOrigin(frame->GetVertMin(plane_), false, frame->GetVertRange(plane_),
                                    originSliderMaximum));
}

void DisplayPage::SliderMoved(QSlider* slider) {
  PlayGround* frame = Frame();
  if (!frame) return;
  DoDataExchange(Exchange::fromControls);
  OnChange();
  // The position is taken before Changed runs, since that call sets all four sliders again from
  // the frame. Origins are converted with the current range, so a span change also alters what an
  // origin position means.
  const int p = slider->value();
  if (slider == horzOrigin_)
    frame->SetHorzMin(OriginFromSlider(p, true, frame->GetHorzRange(plane_), originSliderMaximum), plane_);
  else if (slider == horzSpan_)
    frame->SetHorzSpan(SpanFromSlider(p, unit_), plane_);
  else if (slider == vertOrigin_)
    frame->SetVertMin(OriginFromSlider(p, false, frame->GetVertRange(plane_), originSliderMaximum), plane_);
  else
    frame->SetVertSpan(SpanFromSlider(p, unit_), plane_);
  Changed();
}

void DisplayPage::UnitClicked() {
  DoDataExchange(Exchange::fromControls);
  // The old unit has to be kept before the conversion, which can change the block's unit. The new
  // unit counts at once, not only on Apply.
  const int unitBefore = block_.lengthUnit;
  if (document_)
    document_->ChangeUnits(unit_);
  else
    block_.ChangeUnit(unit_, false);
  TellUnitChange(unitBefore);
  Changed();
}

void DisplayPage::TellUnitChange(int before) const {
  // Clicking the unit already chosen leaves both numbers equal, and the listener is not called, so
  // it never gets a conversion from a unit to itself.
  if (onUnitChange && block_.lengthUnit != before) onUnitChange(before, block_.lengthUnit);
}

void DisplayPage::EditCell(int row, int column) {
  // Row 0 and column 0 are headings. The dialog is given only the grid, so the clicked cell is
  // made current before it opens.
  if (row < rowMin || column < 1) return;
  grid_->SetRow(row);
  grid_->SetCol(column);
  GridEditDialog editor(*grid_);
  if (editor.exec() != QDialog::Accepted) return;
  if (ReadGrid()) {
    Changed();
  } else {
    // The table shows what the block still holds.
    FillGrid();
    grid_->setFocus();
  }
}

void DisplayPage::SetReasonableBoundary() {
  // When no extent can be had, the boundary, the unit and the controls stay as they are.
  if (!document_ || !document_->GetExtent(3, false)) return;
  if (PlayGround* frame = Frame()) frame->Invalidate();
  unit_ = block_.lengthUnit;
  LoadControls();
  Changed();
}

void DisplayPage::EditOffset() {
  if (!document_) return;
  OffsetDialog dialog(PendingOffset(), block_.axisOrder, this);
  if (dialog.exec() != QDialog::Accepted) return;
  // Replaces the pending offset rather than adding to it: 10 followed by 4 leaves 4. The network
  // itself moves only in OnApply, while the preview shows the offset at once.
  PendingOffset() = dialog.Values();
  Changed();
}

void DisplayPage::UpdatePreview() {
  previewSettings_ = {plane_, showBoundary_ != 0, PendingOffset()};
  preview_->update();
}

// Null without a document, so callers test the result before using it.
PlayGround* DisplayPage::Frame() const { return document_ ? document_->GetPlayGround() : nullptr; }

}  // namespace vesk
