#pragma once

#include <array>

#include "vesk/ui/PropPage.h"
#include "vesk/ui/PropSheet.h"

class QLineEdit;
class QPushButton;
class QRadioButton;
class QSlider;

namespace vesk {

class CVesk3DView;
class GridCtrl;

// A page of the 3-D properties sheet, known by its dialog id. Its changes
// go to the current 3-D view (Get3DView) at once; without one they stay in
// the page.
class ThreeDPage : public PropPage {
public:
  int DialogId() const { return dialogId_; }
  // Fills the controls again from the current 3-D view.
  virtual void Reload() = 0;

protected:
  ThreeDPage(int dialogId, const QString& title);
  static CVesk3DView* Current3DView();

private:
  int dialogId_;
};

// Viewing (dialog 102): the projection, orthographic or perspective, and the
// near and far planes, each with a slider (-50 to 50 orthographic, 0 to 100
// perspective) and an edit. Every change applies to the view.
class ThreeDViewingPage : public ThreeDPage {
public:
  static constexpr int id = 102;
  ThreeDViewingPage();

  int Projection() const { return projection_; }
  float NearPlane() const { return nearPlane_; }
  float FarPlane() const { return farPlane_; }
  QRadioButton& ProjectionButton(int projection) const;
  QSlider& NearSlider() const { return *nearSlider_; }
  QSlider& FarSlider() const { return *farSlider_; }
  QLineEdit& NearEdit() const { return *nearEdit_; }
  QLineEdit& FarEdit() const { return *farEdit_; }

  // Projection and planes from the current 3-D view, into the controls.
  void Reload() override;
  // Projection and planes into the current 3-D view, whose projection is
  // then taken anew.
  void Apply();
  bool OnSetActive() override;
  bool OnApply() override;

protected:
  // Leaving the page applies it.
  void hideEvent(QHideEvent* event) override;

private:
  void SetSliderRanges();
  void ShowPlanes();
  void TakeSliders();
  void TakeEdits();

  int projection_;
  float nearPlane_ = 4.0F;
  float farPlane_ = 25.0F;
  QRadioButton* orthographicButton_;
  QRadioButton* perspectiveButton_;
  QSlider* nearSlider_;
  QSlider* farSlider_;
  QLineEdit* nearEdit_;
  QLineEdit* farEdit_;
};

// Matrix (dialog 188): the shared matrix in a 4 x 4 grid, cell (r, c)
// holding element 4 (r - 1) + (c - 1). "&Set" writes the edit's number into
// the current cell, "&Reset" shows the shared matrix again, "&Identity" the
// identity, "&Apply" makes the grid the shared matrix and the view's matrix;
// "A&ppend" does nothing. Leaving the page keeps the grid in the shared
// matrix without giving it to the view.
class ThreeDMatrixPage : public ThreeDPage {
public:
  static constexpr int id = 188;
  static constexpr const char* numberFormat = "%-15.3lf";
  ThreeDMatrixPage();

  GridCtrl& Grid() const { return *grid_; }
  QLineEdit& ValueEdit() const { return *valueEdit_; }
  QPushButton& SetButton() const { return *setButton_; }
  QPushButton& ResetButton() const { return *resetButton_; }
  QPushButton& IdentityButton() const { return *identityButton_; }
  QPushButton& ApplyButton() const { return *applyButton_; }
  QPushButton& AppendButton() const { return *appendButton_; }

  void Reload() override;
  bool OnSetActive() override;

protected:
  void hideEvent(QHideEvent* event) override;

private:
  void ShowMatrix(std::array<float, 16> matrix);
  void ReadGridIntoSharedMatrix();
  void ApplyToView();

  GridCtrl* grid_;
  QLineEdit* valueEdit_;
  QPushButton* setButton_;
  QPushButton* resetButton_;
  QPushButton* identityButton_;
  QPushButton* applyButton_;
  QPushButton* appendButton_;
};

// The modeless 3-D properties sheet: Viewing, then Matrix. Its title names
// the 3-D view's document ("Properties for <title>"), or is empty without
// one.
class ThreeDPropSheet : public PropSheet {
public:
  explicit ThreeDPropSheet(QWidget* parent = nullptr);

  ThreeDViewingPage& ViewingPage() const { return *viewing_; }
  ThreeDMatrixPage& MatrixPage() const { return *matrix_; }
  // The title and both pages anew.
  void Refresh(void* context) override;

private:
  ThreeDViewingPage* viewing_;
  ThreeDMatrixPage* matrix_;
};

}  // namespace vesk
