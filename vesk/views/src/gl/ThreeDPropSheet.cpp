/*
 * Lets the user edit the projection, the clipping planes and the 4 x 4 matrix of the 3-D view on
 * two pages of one sheet. Reload carries values into the controls, from the view on one page and
 * from the shared matrix on the other; Apply and ApplyToView carry them back and have the view
 * update its projection. Hiding a page writes its values back too. The view is looked up anew for
 * each transfer, so the sheet also works with none open.
 */
#include "vesk/views/ThreeDPropSheet.h"

#include <QButtonGroup>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHideEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QSlider>
#include <QVBoxLayout>

#include "vesk/model/document/CVeskDoc.h"
#include "vesk/model/host/GlobalAccessors.h"
#include "vesk/model/host/ViewAccess.h"
#include "vesk/ui/DataExchange.h"
#include "vesk/ui/GridCtrl.h"
#include "vesk/views/CVesk3DView.h"

namespace vesk {
namespace {

constexpr std::array<float, 16> identityMatrix{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

// The range is left to SetSliderRanges, as it depends on the projection. Both ranges span 100, so
// a tick every 20 gives five steps.
QSlider* NewPlaneSlider(QWidget* parent) {
  auto* slider = new QSlider(Qt::Horizontal, parent);
  slider->setTickPosition(QSlider::TicksBelow);
  slider->setTickInterval(20);
  return slider;
}

QString PlaneText(float value) { return QString::number(static_cast<double>(value)); }

}  // namespace

// --- ThreeDPage ---

ThreeDPage::ThreeDPage(int dialogId, const QString& title) : PropPage(title), dialogId_(dialogId) {}

// Null when there is no 3-D view or it is of another class, so callers test the result.
CVesk3DView* ThreeDPage::Current3DView() { return dynamic_cast<CVesk3DView*>(Get3DView()); }

// --- Viewing ---

ThreeDViewingPage::ThreeDViewingPage()
    : ThreeDPage(id, tr("Viewing")),
      projection_(CVesk3DView::orthographic),
      orthographicButton_(new QRadioButton(tr("&Orthographic"), this)),
      perspectiveButton_(new QRadioButton(tr("&Perspective"), this)),
      nearSlider_(NewPlaneSlider(this)),
      farSlider_(NewPlaneSlider(this)),
      nearEdit_(new QLineEdit(this)),
      farEdit_(new QLineEdit(this)) {
  auto* projection = new QGroupBox(tr("Projection"), this);
  auto* projectionLayout = new QVBoxLayout(projection);
  projectionLayout->addWidget(orthographicButton_);
  projectionLayout->addWidget(perspectiveButton_);
  auto* group = new QButtonGroup(this);
  group->addButton(orthographicButton_, CVesk3DView::orthographic);
  group->addButton(perspectiveButton_, CVesk3DView::perspective);

  auto* planes = new QGridLayout;
  planes->addWidget(new QLabel(tr("&Near"), this), 0, 0);
  planes->addWidget(nearSlider_, 0, 1);
  planes->addWidget(nearEdit_, 0, 2);
  planes->addWidget(new QLabel(tr("&Far"), this), 1, 0);
  planes->addWidget(farSlider_, 1, 1);
  planes->addWidget(farEdit_, 1, 2);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(projection);
  layout->addLayout(planes);
  layout->addStretch();

  // A switch is reported twice, for the button that goes off and for the one that goes on; only
  // the second is acted on.
  connect(group, &QButtonGroup::idToggled, this, [this](int button, bool checked) {
    if (!checked) return;
    projection_ = button;
    SetSliderRanges();
    Apply();
  });
  for (QSlider* slider : {nearSlider_, farSlider_})
    connect(slider, &QSlider::valueChanged, this, [this] { TakeSliders(); });
  // textEdited is sent for typing but not for setText, so ShowPlanes and TakeSliders can write the
  // fields without starting TakeEdits.
  for (QLineEdit* edit : {nearEdit_, farEdit_})
    connect(edit, &QLineEdit::textEdited, this, [this] { TakeEdits(); });
  SetSliderRanges();
  ShowPlanes();
}

QRadioButton& ThreeDViewingPage::ProjectionButton(int projection) const {
  return projection == CVesk3DView::perspective ? *perspectiveButton_ : *orthographicButton_;
}

void ThreeDViewingPage::Reload() {
  if (const CVesk3DView* view = Current3DView()) {
    projection_ = view->Projection();
    nearPlane_ = view->NearPlane();
    farPlane_ = view->FarPlane();
  }
  {
    const QSignalBlocker blockOrthographic(orthographicButton_);
    const QSignalBlocker blockPerspective(perspectiveButton_);
    ProjectionButton(projection_).setChecked(true);
  }
  // Ranges come before values, because a slider holds setValue to its range: a near plane of -20
  // would show as 0 while 0..100 was in force.
  SetSliderRanges();
  ShowPlanes();
}

bool ThreeDViewingPage::OnSetActive() {
  ThreeDPage::OnSetActive();
  Reload();
  return true;
}

bool ThreeDViewingPage::OnApply() {
  Apply();
  return true;
}

void ThreeDViewingPage::hideEvent(QHideEvent* event) {
  ThreeDPage::hideEvent(event);
  // A spontaneous hide comes from the window system, as when the window is minimised; only a hide
  // by the program applies the values.
  if (!event->spontaneous()) Apply();
}

// Orthographic planes may lie behind the eye, perspective planes start at 0. A slider outside its
// new range is moved to the nearer end, and the blocker keeps that from reaching TakeSliders and
// replacing the planes.
void ThreeDViewingPage::SetSliderRanges() {
  const bool orthographic = projection_ == CVesk3DView::orthographic;
  for (QSlider* slider : {nearSlider_, farSlider_}) {
    const QSignalBlocker block(slider);
    slider->setRange(orthographic ? -50 : 0, orthographic ? 50 : 100);
  }
}

// The sliders hold whole numbers and the edits the full value: 12.7 puts the slider at 12 and
// shows 12.7. Unblocked, the slider would send its 12 back through TakeSliders.
void ThreeDViewingPage::ShowPlanes() {
  const QSignalBlocker blockNear(nearSlider_);
  const QSignalBlocker blockFar(farSlider_);
  nearSlider_->setValue(static_cast<int>(nearPlane_));
  farSlider_->setValue(static_cast<int>(farPlane_));
  nearEdit_->setText(PlaneText(nearPlane_));
  farEdit_->setText(PlaneText(farPlane_));
}

void ThreeDViewingPage::TakeSliders() {
  // While an edit is typed in, the sliders follow it rather than lead.
  if (nearEdit_->hasFocus() || farEdit_->hasFocus()) return;
  nearPlane_ = static_cast<float>(nearSlider_->value());
  farPlane_ = static_cast<float>(farSlider_->value());
  nearEdit_->setText(PlaneText(nearPlane_));
  farEdit_->setText(PlaneText(farPlane_));
  Apply();
}

// A plane changes only when ExchangeNumber answers true; otherwise it keeps its value, and Apply
// still runs. The edits are not rewritten, which leaves the typing undisturbed, and the sliders
// follow with their signals blocked.
void ThreeDViewingPage::TakeEdits() {
  double value = nearPlane_;
  if (ExchangeNumber(0, Exchange::fromControls, *nearEdit_, value)) nearPlane_ = static_cast<float>(value);
  value = farPlane_;
  if (ExchangeNumber(0, Exchange::fromControls, *farEdit_, value)) farPlane_ = static_cast<float>(value);
  {
    const QSignalBlocker blockNear(nearSlider_);
    const QSignalBlocker blockFar(farSlider_);
    nearSlider_->setValue(static_cast<int>(nearPlane_));
    farSlider_->setValue(static_cast<int>(farPlane_));
  }
  Apply();
}

void ThreeDViewingPage::Apply() {
  CVesk3DView* view = Current3DView();
  if (!view) return;
  view->SetViewing(projection_, nearPlane_, farPlane_);
  view->UpdateProjection(true);
}

// --- Matrix ---

ThreeDMatrixPage::ThreeDMatrixPage()
    : ThreeDPage(id, tr("Matrix")),
      grid_(new GridCtrl(GridCtrl::elementFloat, 4, 4, numberFormat, this)),
      valueEdit_(new QLineEdit(this)),
      setButton_(new QPushButton(tr("&Set"), this)),
      resetButton_(new QPushButton(tr("&Reset"), this)),
      identityButton_(new QPushButton(tr("&Identity"), this)),
      applyButton_(new QPushButton(tr("&Apply"), this)),
      appendButton_(new QPushButton(tr("A&ppend"), this)) {
  const std::vector<std::string> headings{"x", "y", "z", "w"};
  grid_->Fill(headings, headings, 1400, 450);
  auto* edit = new QHBoxLayout;
  edit->addWidget(valueEdit_);
  edit->addWidget(setButton_);
  auto* buttons = new QHBoxLayout;
  for (QPushButton* button : {resetButton_, identityButton_, applyButton_, appendButton_})
    buttons->addWidget(button);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(grid_);
  layout->addLayout(edit);
  layout->addLayout(buttons);

  connect(grid_, &QTableWidget::currentCellChanged, this,
          [this] { CellTextToEdit(*grid_, *valueEdit_); });
  connect(setButton_, &QPushButton::clicked, this, [this] { EditTextToCell(*valueEdit_, *grid_); });
  // Reset and Identity change only the grid; the shared matrix takes the numbers when Apply is
  // pressed or the page is hidden.
  connect(resetButton_, &QPushButton::clicked, this, [this] { ShowMatrix(SharedMatrix3D()); });
  connect(identityButton_, &QPushButton::clicked, this, [this] { ShowMatrix(identityMatrix); });
  connect(applyButton_, &QPushButton::clicked, this, [this] { ApplyToView(); });
  ShowMatrix(SharedMatrix3D());
}

void ThreeDMatrixPage::Reload() { ShowMatrix(SharedMatrix3D()); }

bool ThreeDMatrixPage::OnSetActive() {
  ThreeDPage::OnSetActive();
  Reload();
  return true;
}

// The grid is stored in the shared matrix even with no 3-D view, unlike in ApplyToView, which then
// returns before reading it.
void ThreeDMatrixPage::hideEvent(QHideEvent* event) {
  ThreeDPage::hideEvent(event);
  if (event->spontaneous()) return;
  ReadGridIntoSharedMatrix();
  if (CVesk3DView* view = Current3DView()) view->UpdateProjection(false);
}

// Takes a copy, because ExchangeValues uses one array argument for both directions and needs it
// writable; false fills the grid, true reads it.
void ThreeDMatrixPage::ShowMatrix(std::array<float, 16> matrix) {
  // The format is shared by every grid; this one writes its own.
  GridCtrl::SetNumberFormat(numberFormat);
  grid_->ExchangeValues(false, matrix);
}

void ThreeDMatrixPage::ReadGridIntoSharedMatrix() { grid_->ExchangeValues(true, SharedMatrix3D()); }

void ThreeDMatrixPage::ApplyToView() {
  CVesk3DView* view = Current3DView();
  if (!view) return;
  // Read first, so that the matrix holds the grid's numbers when the view is given its address.
  ReadGridIntoSharedMatrix();
  view->SetMatrix(&SharedMatrix3D());
  view->UpdateProjection(true);
}

// --- Sheet ---

ThreeDPropSheet::ThreeDPropSheet(QWidget* parent)
    : PropSheet(parent), viewing_(new ThreeDViewingPage), matrix_(new ThreeDMatrixPage) {
  AddPage(viewing_);
  AddPage(matrix_);
}

// The title is empty with no document. Grid numbers not yet applied give way to the shared matrix.
void ThreeDPropSheet::Refresh(void*) {
  const CVeskDoc* document = GetCurrentDocument();
  setWindowTitle(document ? tr("Properties for %1").arg(QString::fromStdString(document->GetTitle()))
                          : QString());
  viewing_->Reload();
  matrix_->Reload();
}

}  // namespace vesk
