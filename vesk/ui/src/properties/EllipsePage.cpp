/*
 * Shows an object's error ellipse as a picture and as a table of three planes, and sets the scale
 * it is drawn at. The slider and the edit both change scale_, which SyncSlider spreads over the
 * controls and the picture and ShowInViews writes to the parameter block, so the views follow
 * before anything is applied. committedScale_ is the value Cancel returns to, and Apply moves it
 * forward. New data only marks the page as unfilled; the filling waits until the page is next
 * activated.
 */
#include "vesk/ui/properties/EllipsePage.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include <QGridLayout>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QSlider>

#include "vesk/model/document/ParameterBlock.h"
#include "vesk/model/host/GlobalAccessors.h"
#include "vesk/model/host/ViewAccess.h"
#include "vesk/model/items/ItemTexts.h"
#include "vesk/ui/GridCtrl.h"
#include "vesk/ui/properties/EllipsePicture.h"

namespace vesk {
namespace {

constexpr const char* axisFormat = "%-15.6lf";
constexpr const char* phiFormat = "%-8.2lf";

// snprintf cuts a longer number at 63 characters and still terminates the text.
std::string Formatted(const char* format, double value) {
  char text[64];
  std::snprintf(text, sizeof text, format, value);
  return text;
}

}  // namespace

// The slider is logarithmic and runs backwards, ten positions to a factor of ten: its maximum
// gives scale 1, ten positions below gives 10 and twenty below gives 100.
double EllipseScaleFromSlider(int position) {
  return std::pow(10.0, (ellipseSliderMaximum - position) / 10.0);
}

int SliderFromEllipseScale(double scale) {
  // Written as a negation so that NaN is caught along with zero and negative scales, before the
  // logarithm.
  if (!(scale > 0.0)) return ellipseSliderMaximum;
  // A scale the slider gave back comes out a hair below its step.
  const double steps = std::trunc(10.0 * std::log10(scale) + 1e-9);
  // A scale of 50 gives 16.99, cut to 16 steps below the maximum, a position that stands for about
  // 39.8. Scales below 1 are clamped to the maximum.
  return static_cast<int>(std::clamp(ellipseSliderMaximum - steps, 0.0,
                                     static_cast<double>(ellipseSliderMaximum)));
}

EllipsePage::EllipsePage(QWidget* parent)
    : PropPage(tr("Ellipse"), parent),
      picture_(new EllipsePicture(this)),
      slider_(new QSlider(Qt::Vertical, this)),
      scaleEdit_(new QLineEdit(this)),
      grid_(new GridCtrl(this)) {
  slider_->setRange(0, ellipseSliderMaximum);
  slider_->setTickInterval(10);
  slider_->setTickPosition(QSlider::TicksBothSides);
  grid_->setMinimumHeight(100);
  picture_->setWhatsThis(
      tr("The object's error ellipse in the plane of the plan view, at the ellipse scale."));
  const QString scaleHelp =
      tr("The ellipse scale: an ellipse axis of length a in the document's unit is drawn the scale "
         "times a millimetres long, on screen and on paper.");
  slider_->setWhatsThis(scaleHelp);
  scaleEdit_->setWhatsThis(scaleHelp);
  grid_->setWhatsThis(
      tr("The error ellipse in each plane: its semi-axes Major and Minor in the document's unit and "
         "the bearing Phi of the major axis in gon."));
  auto* layout = new QGridLayout(this);
  layout->addWidget(picture_, 0, 0);
  layout->addWidget(slider_, 0, 1, Qt::AlignHCenter);
  // The edit is the slider's buddy at its bottom end.
  layout->addWidget(scaleEdit_, 1, 1);
  layout->addWidget(grid_, 2, 0, 1, 2);
  connect(slider_, &QSlider::valueChanged, this, [this](int position) { SliderMoved(position); });
  connect(scaleEdit_, &QLineEdit::editingFinished, this, [this] { ScaleTyped(); });
  connect(grid_, &QTableWidget::currentCellChanged, this, [this](int row) { RowEntered(row); });
}

// Looked up at each use and not kept, so the scale goes to the document current at that moment, or
// to the global defaults where there is no block.
ParameterBlock& EllipsePage::Block() {
  ParameterBlock* block = GetParameterBlock(GetCurrentDocument());
  return block ? *block : GlobalDefaultParameterBlock();
}

void EllipsePage::SetData(const ErrorEllipses& ellipses, const Location& location,
                          Colour colour) {
  picture_->SetData(ellipses, location, colour);
  const AppView* view = GetActive2DView();
  picture_->SetPlane(view ? view->GetPlane() : 0);
  // 0 means not filled yet: OnSetActive then runs Initialise instead of a mere repaint.
  scale_ = 0.0;
}

bool EllipsePage::OnSetActive() {
  PropPage::OnSetActive();
  if (scale_ != 0.0)
    picture_->update();
  else
    Initialise();
  return true;
}

void EllipsePage::Initialise() {
  FillGrid();
  scale_ = Block().ellipseScale;
  // Only the first filling: a pick after the slider moved must not make the
  // moved magnification the one Cancel returns to.
  if (committedScale_ == 0.0) committedScale_ = scale_;
  SyncSlider();
}

void EllipsePage::FillGrid() {
  // Filling the grid moves its current cell, which would otherwise reach RowEntered and switch the
  // picture's plane halfway through.
  const QSignalBlocker blocker(grid_);
  grid_->Setup(GridCtrl::elementDouble, 3, 3, axisFormat);
  std::vector<std::string> planes;
  for (int plane = 0; plane < 3; ++plane) planes.push_back(PlaneCaption(plane, false, false));
  grid_->Fill({"Major", "Minor", "Phi"}, planes, 1100, 650);
  const ErrorEllipses& ellipses = picture_->Ellipses();
  // Row 0 holds the captions, so plane 2 sits in row 3; RowEntered takes the 1 off again.
  for (int plane = 0; plane < 3; ++plane)
    grid_->SetRowTexts(plane + 1, {Formatted(axisFormat, ellipses.major[plane]),
                                   Formatted(axisFormat, ellipses.minor[plane]),
                                   Formatted(phiFormat, ellipses.phi[plane])});
  grid_->setCurrentCell(picture_->Plane() + 1, 1);
  grid_->selectRow(picture_->Plane() + 1);
}

void EllipsePage::RowEntered(int row) {
  // selectRow can move the current cell and so call this again, which the flag stops. Qt reports
  // row -1 when no cell is current.
  if (enteringRow_ || row < 1 || row > 3) return;
  enteringRow_ = true;
  picture_->SetPlane(row - 1);
  grid_->selectRow(row);
  enteringRow_ = false;
}

void EllipsePage::SyncSlider() {
  {
    // Unblocked, the slider would answer through SliderMoved and replace a typed 50 by the 39.8 of
    // its position.
    const QSignalBlocker blocker(slider_);
    slider_->setValue(SliderFromEllipseScale(scale_));
  }
  LoadControls();
  picture_->update();
}

void EllipsePage::SliderMoved(int position) {
  scale_ = EllipseScaleFromSlider(position);
  SyncSlider();
  ShowInViews(scale_);
  OnChange();
}

void EllipsePage::ScaleTyped() {
  const double previous = scale_;
  DoDataExchange(Exchange::fromControls);
  // Runs even when nothing changed, so that text which was not accepted gives way to the scale in
  // force. editingFinished also comes when the edit merely loses focus, hence the comparison after
  // it.
  SyncSlider();
  if (scale_ == previous) return;
  ShowInViews(scale_);
  OnChange();
}

void EllipsePage::DoDataExchange(Exchange direction) {
  if (direction == Exchange::toControls) {
    ExchangeNumber(0, direction, *scaleEdit_, scale_);
    return;
  }
  // 0 would also read as "not filled yet", and no magnification is negative.
  double typed = 0.0;
  if (ExchangeNumber(0, direction, *scaleEdit_, typed) && typed > 0.0 && std::isfinite(typed))
    scale_ = typed;
}

void EllipsePage::ShowInViews(double scale) {
  Block().ellipseScale = scale;
  NotifyMainFrame(0, 0);
}

bool EllipsePage::OnApply() {
  if (!PropPage::OnApply()) return false;
  // The block already holds the scale from the last move, so applying only shifts the point Cancel
  // goes back to.
  committedScale_ = Block().ellipseScale;
  return EndApply(0);
}

void EllipsePage::OnCancel() {
  // A committed scale of 0 means the page was never filled; without the test, Cancel would write
  // that 0 into the block.
  if (committedScale_ != 0.0 && Block().ellipseScale != committedScale_) ShowInViews(committedScale_);
  PropPage::OnCancel();
}

}  // namespace vesk
