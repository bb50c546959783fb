/*
 * Asks for an offset on each of the three axes, with labels that follow the axis order. The
 * caller's values are copied in, and Values gives the caller the result once the dialog is
 * accepted.
 */
#include "vesk/app/settings/OffsetDialog.h"

#include <cmath>

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>

#include "vesk/model/items/ItemTexts.h"
#include "vesk/ui/DataExchange.h"

namespace vesk {

OffsetDialog::OffsetDialog(const std::array<double, 3>& values, int axisOrder, QWidget* parent)
    : QDialog(parent), values_(values) {
  setWindowTitle(tr("Offset for Network Objects"));
  auto* layout = new QFormLayout(this);
  for (int axis = 0; axis < 3; ++axis) {
    QLineEdit*& edit = edits_[static_cast<std::size_t>(axis)];
    edit = new QLineEdit(this);
    ExchangeNumber(0, Exchange::toControls, *edit, values_[static_cast<std::size_t>(axis)]);
    layout->addRow(QString::fromStdString(AxisLabel(axis, false, axisOrder) + "-Offset"), edit);
  }
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  layout->addRow(buttons);
  connect(buttons, &QDialogButtonBox::accepted, this, &OffsetDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &OffsetDialog::reject);
}

void OffsetDialog::accept() {
  // Fields are read into a copy, so one bad entry leaves values_ as it was, even if the fields
  // before it were good.
  std::array<double, 3> read = values_;
  for (std::size_t axis = 0; axis < 3; ++axis) {
    // The offset moves every object: only finite numbers are taken.
    if (!ExchangeNumber(0, Exchange::fromControls, *edits_[axis], read[axis]) ||
        !std::isfinite(read[axis])) {
      // Returning without calling QDialog::accept keeps the dialog open, with the refused entry
      // selected for retyping.
      edits_[axis]->setFocus();
      edits_[axis]->selectAll();
      return;
    }
  }
  values_ = read;
  QDialog::accept();
}

}  // namespace vesk
