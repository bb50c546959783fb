/*
 * Moves values between dialog controls and variables, in the direction given. The mask can switch
 * off showing or taking. The result is true only when a value was taken from a control; input that
 * cannot be read leaves the variable unchanged.
 */
#include "vesk/ui/DataExchange.h"

#include <QAbstractButton>
#include <QLineEdit>
#include <QString>

#include "shared/stdstring.h"
#include "shared/util_text.h"

namespace vesk {

bool ExchangeNumber(unsigned mask, Exchange direction, QLineEdit& edit, double& value) {
  if (direction == Exchange::toControls) {
    if (!(mask & exchangeNoShow)) {
      CStdString text;
      // Fifteen significant digits show 0.1 as "0.1"; seventeen would show 0.10000000000000001.
      text.Format("%.15g", value);
      edit.setText(QString::fromStdString(text));
    }
    return false;
  }
  if (mask & exchangeNoTake) return false;
  double number = 0.0;
  if (!IsNumber(edit.text().toStdString(), &number)) return false;
  value = number;
  return true;
}

bool ExchangeNumber(unsigned mask, Exchange direction, QLineEdit& edit, int& value) {
  if (direction == Exchange::toControls) {
    if (!(mask & exchangeNoShow)) edit.setText(QString::number(value));
    return false;
  }
  if (mask & exchangeNoTake) return false;
  bool whole = false;
  // Text such as "3.5", an empty edit or a number beyond the range of int fails, and `value`
  // stays.
  const int number = edit.text().trimmed().toInt(&whole);
  if (whole) value = number;
  return whole;
}

bool ExchangeRadio(unsigned mask, Exchange direction, std::span<QAbstractButton* const> group,
                   int& index) {
  if (direction == Exchange::toControls) {
    if (!(mask & exchangeNoShow)) {
      for (std::size_t i = 0; i < group.size(); ++i) {
        // An exclusive group refuses to uncheck its checked button.
        const bool exclusive = group[i]->autoExclusive();
        group[i]->setAutoExclusive(false);
        // An index outside the group, such as -1, leaves every button unchecked.
        group[i]->setChecked(static_cast<int>(i) == index);
        group[i]->setAutoExclusive(exclusive);
      }
    }
    return false;
  }
  if (mask & exchangeNoTake) return false;
  // The position in `group` is the value; with no button checked, `index` keeps its old one.
  for (std::size_t i = 0; i < group.size(); ++i) {
    if (group[i]->isChecked()) {
      index = static_cast<int>(i);
      return true;
    }
  }
  return false;
}

}  // namespace vesk
