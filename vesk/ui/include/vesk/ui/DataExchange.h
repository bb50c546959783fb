#pragma once

#include <span>

class QAbstractButton;
class QLineEdit;

namespace vesk {

// Direction of a dialog's data exchange.
enum class Exchange { toControls, fromControls };

// Exchange masks: only the two low bits count.
inline constexpr unsigned exchangeNoShow = 1;  // the value is not shown
inline constexpr unsigned exchangeNoTake = 2;  // the control's value is not taken

// Shows the value in the edit, or takes the edit's text when it is a number:
// true only when a number was taken; anything else leaves the value as it
// was.
bool ExchangeNumber(unsigned mask, Exchange direction, QLineEdit& edit, double& value);
// The same for a whole number.
bool ExchangeNumber(unsigned mask, Exchange direction, QLineEdit& edit, int& value);
// Checks the group's button at the index (none for an index outside the
// group), or takes the index of the checked button: true only when one was
// checked; else the index stays.
bool ExchangeRadio(unsigned mask, Exchange direction, std::span<QAbstractButton* const> group,
                   int& index);

}  // namespace vesk
