#pragma once

#include <vector>

#include "vesk/model/items/StdDevModel.h"
#include "vesk/ui/PropPage.h"

class QLineEdit;

namespace vesk {

class GridCtrl;
class StdDevTabbedSheet;

// One way of giving a standard deviation, as a tab of a StdDevTabbedSheet: a
// fixed value, a ramp between two distances, a function of the distance (of
// a distance or of an angle), or the weights of approximate values. The page
// shows and edits the sheet's copy of the model; making the page current
// gives the copy the page's kind.
class StdDevTabbedPage : public PropPage {
public:
  enum class Form { fixed, ramp, distanceFunction, angleFunction, weights };

  // Edits of the forms, by the value they hold.
  static constexpr int editFixedValue = 1038;
  static constexpr int editConstant = 1039;      // the functions' constant
  static constexpr int editSlope = 1040;         // the distance function's factor
  static constexpr int editStationLocation = 562;
  static constexpr int editStationRotation = 565;
  static constexpr int editPointLocation = 568;

  StdDevTabbedPage(Form form, StdDevTabbedSheet& sheet);

  Form GetForm() const { return form_; }
  // The model kind the page gives: 0 fixed, 1 ramp, 2 and 3 the functions,
  // -1 the weights.
  int Kind() const;
  // Unless the sheet is being rebuilt, the copy takes the page's kind, which
  // counts as an edit when it changed.
  bool OnSetActive() override;

  // The edit of the id on this page; null when the page has none.
  QLineEdit* Edit(int id) const;
  // The ramp's table: row "Value" (value, highValue), row "Ramp" (lowBound,
  // highBound), columns "low" and "high"; null on other pages.
  GridCtrl* Grid() const { return grid_; }
  // The focus to the control that shows the copy's value `member`.
  void FocusValue(double StdDevModel::*member);
  // The four cells into the copy, then the edit is reported. A cell that is
  // no number stores nothing: the table shows the copy again and takes the
  // focus. Whether the cells were taken.
  bool ReadRamp();

protected:
  void DoDataExchange(Exchange direction) override;

private:
  struct Field {
    int id;
    double StdDevModel::*member;
    QLineEdit* edit;
  };

  void BuildFields();
  void BuildRamp();
  // A field of the member, with its What's This text.
  QLineEdit* AddField(int id, double StdDevModel::*member, const QString& help);
  void FillRamp();
  bool ReadRampCells();
  void EditRampCell(int row, int column);
  // The controls into the copy, then the sheet reports the edit.
  void Notify();

  Form form_;
  StdDevTabbedSheet& sheet_;
  std::vector<Field> fields_;
  GridCtrl* grid_ = nullptr;
};

}  // namespace vesk
