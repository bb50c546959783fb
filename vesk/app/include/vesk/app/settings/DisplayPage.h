#pragma once

#include <array>
#include <functional>

#include "vesk/app/settings/PlanePreview.h"
#include "vesk/model/document/ParameterBlock.h"
#include "vesk/ui/PropPage.h"

class QAbstractButton;
class QCheckBox;
class QComboBox;
class QPushButton;
class QSlider;

namespace vesk {

class CVeskDoc;
class GridCtrl;
class PlayGround;

// The offset the next apply of a Display page subtracts from every object of
// the network; (0, 0, 0) when none is pending.
std::array<double, 3>& PendingOffset();

// The "Display" page: the boundary table (Min, Max, Def and Zoom per axis),
// the plane's origin and span on four sliders around a preview, the length
// unit, the axis labelling and the offset of the whole network. The table,
// the sliders, the unit and "Set Reasonable Boundary" change the block (and
// with a document its frame and network) at once; Reset and Cancel bring
// back the block as it was when the sheet was built or last applied.
class DisplayPage : public PropPage {
public:
  // Clears the pending offset.
  DisplayPage(CVeskDoc* document, ParameterBlock& block, QWidget* parent = nullptr);

  // The members take the block's boundary switch, unit and axis order.
  void Refresh();
  bool OnSetActive() override;
  // Writes the switches, unit and axis order, then shifts the network by the
  // pending offset, which returns to 0.
  bool OnApply() override;
  // Reset, then the views are refreshed with rescaling.
  void OnCancel() override;
  // The block as it stands becomes what Reset and Cancel return to.
  void TakeSnapshot() { snapshot_ = block_; }
  // Told the unit before and after whenever the page changed the block's
  // length unit (a unit radio, Reset), so that other pages convert what
  // they show.
  std::function<void(int, int)> onUnitChange;

  // The block (with a document also its unit) as the snapshot holds it.
  void Reset();
  // Reads the table into the block: false, with nothing stored, when a cell
  // is no number, a zoom factor is 0 or a range is empty (which is reported).
  bool ReadGrid();

  GridCtrl* Grid() const { return grid_; }
  PlanePreview* Preview() const { return preview_; }
  QComboBox* PlaneCombo() const { return planeCombo_; }
  QSlider* HorzOriginSlider() const { return horzOrigin_; }
  QSlider* HorzSpanSlider() const { return horzSpan_; }
  QSlider* VertOriginSlider() const { return vertOrigin_; }
  QSlider* VertSpanSlider() const { return vertSpan_; }
  QAbstractButton* UnitRadio(int unit) const { return unitRadios_[static_cast<std::size_t>(unit)]; }
  QPushButton* OffsetButton() const { return offsetButton_; }
  QPushButton* ReasonableBoundaryButton() const { return reasonableButton_; }

protected:
  void OnInitDialog() override;
  void DoDataExchange(Exchange direction) override;

private:
  void BuildLayout();
  // Every field's What's This text.
  void DescribeFields();
  void ConnectControls();
  void FillControls();
  void SetupGrid();
  void FillGrid();
  void PlaneChanged();
  void Changed();
  void ResetSliders();
  void SliderMoved(QSlider* slider);
  void UnitClicked();
  void TellUnitChange(int before) const;
  void EditCell(int row, int column);
  void SetReasonableBoundary();
  void EditOffset();
  void UpdatePreview();
  PlayGround* Frame() const;

  CVeskDoc* document_;
  ParameterBlock& block_;
  ParameterBlock snapshot_;
  int plane_ = 0;
  int showBoundary_ = 0;
  int unit_ = -1;
  int axisOrder_ = -1;
  PlanePreview::Settings previewSettings_;

  QSlider* horzOrigin_;
  QSlider* horzSpan_;
  QSlider* vertSpan_;
  QSlider* vertOrigin_;
  PlanePreview* preview_;
  QComboBox* planeCombo_;
  QCheckBox* boundaryCheck_;
  std::array<QAbstractButton*, 4> unitRadios_{};
  std::array<QAbstractButton*, 2> axisRadios_{};
  GridCtrl* grid_;
  QPushButton* resetButton_;
  QPushButton* reasonableButton_;
  QPushButton* offsetButton_;
};

}  // namespace vesk
