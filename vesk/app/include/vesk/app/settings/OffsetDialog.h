#pragma once

#include <array>

#include <QDialog>

class QLineEdit;

namespace vesk {

// "Offset for Network Objects": the x, y and z of an offset, labelled with
// the axis labels of the axis order. On OK `Values` holds the numbers typed;
// a text that is no number keeps the dialog open on that edit.
class OffsetDialog : public QDialog {
public:
  OffsetDialog(const std::array<double, 3>& values, int axisOrder, QWidget* parent = nullptr);

  const std::array<double, 3>& Values() const { return values_; }
  QLineEdit* Edit(int axis) const { return edits_[static_cast<std::size_t>(axis)]; }

  void accept() override;

private:
  std::array<double, 3> values_;
  std::array<QLineEdit*, 3> edits_{};
};

}  // namespace vesk
