#pragma once

#include "vesk/model/calculation/ErrorEllipses.h"
#include "vesk/model/painting/Colour.h"
#include "vesk/ui/PropPage.h"

class QLineEdit;
class QSlider;

namespace vesk {

class EllipsePicture;
class GridCtrl;
class Location;
class ParameterBlock;

// The magnification slider runs over six decades: position 0 draws an
// ellipse a million times enlarged, 60 at its true size, 10 steps a decade.
inline constexpr int ellipseSliderMaximum = 60;
double EllipseScaleFromSlider(int position);
// The position of a magnification, within the slider's range; a scale that
// is not positive (or not a number) takes the end of true size.
int SliderFromEllipseScale(double scale);

// "Ellipse": the error ellipses of an item per plane (Major, Minor, Phi),
// the picture of the chosen plane's ellipse, and the magnification all views
// draw ellipses with (the current block's ellipse scale) on a slider and
// in an edit. The magnification changes live; Apply and OK keep it, Cancel
// brings back the one of the last apply.
class EllipsePage : public PropPage {
public:
  explicit EllipsePage(QWidget* parent = nullptr);

  // The page shows copies of the item's ellipses and position in the colour;
  // the picture starts on the plane of the document's 2-D view. The next
  // activation fills the controls anew.
  void SetData(const ErrorEllipses& ellipses, const Location& location, Colour colour);

  bool OnSetActive() override;
  bool OnApply() override;
  void OnCancel() override;

  double Scale() const { return scale_; }
  double CommittedScale() const { return committedScale_; }
  EllipsePicture* Picture() const { return picture_; }
  GridCtrl* Grid() const { return grid_; }
  QSlider* Slider() const { return slider_; }
  QLineEdit* ScaleEdit() const { return scaleEdit_; }

protected:
  void DoDataExchange(Exchange direction) override;

private:
  static ParameterBlock& Block();
  void Initialise();
  void FillGrid();
  void RowEntered(int row);
  void SyncSlider();
  void SliderMoved(int position);
  void ScaleTyped();
  // The block takes the scale and the views draw with it.
  void ShowInViews(double scale);

  EllipsePicture* picture_;
  QSlider* slider_;
  QLineEdit* scaleEdit_;
  GridCtrl* grid_;
  // 0 until the page is filled for its data.
  double scale_ = 0.0;
  // 0 until the first filling.
  double committedScale_ = 0.0;
  bool enteringRow_ = false;
};

}  // namespace vesk
