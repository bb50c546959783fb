/*
 * Edits the target name and calculation flag of an observation whose source is fixed. The values
 * live in members: the constructor seeds them from the source, ShowValues copies them into the
 * controls, and accept reads the controls back. OnPick can fill in the target name from a picker
 * dialog.
 */
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "vesk/model/host/ApplicationResources.h"
#include "vesk/model/items/VeskItem.h"
#include "vesk/ui/ObjectDialogs.h"

namespace vesk {

ObservationDialog::ObservationDialog(VeskItem* source, int captionId, QWidget* parent)
    : QDialog(parent),
      runPicker([](PickObjectDialog& picker) { return picker.exec() == QDialog::Accepted; }),
      source_(source),
      sourceEdit_(new QLineEdit(this)),
      targetEdit_(new QLineEdit(this)),
      calculationBox_(new QCheckBox("&Calculation", this)),
      pick_(new QPushButton("Pick...", this)) {
  if (source_) {
    sourceName_ = source_->GetName(0);
    calculation_ = source_->IsInCalculation();
  }
  setWindowTitle(QString::fromStdString(ModelString(captionId)));
  sourceEdit_->setReadOnly(true);
  auto* fields = new QFormLayout;
  fields->addRow("Source", sourceEdit_);
  fields->addRow("Target", targetEdit_);
  fields->addRow(calculationBox_, pick_);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  connect(buttons, &QDialogButtonBox::accepted, this, &ObservationDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &ObservationDialog::reject);
  connect(pick_, &QPushButton::clicked, this, [this] { OnPick(); });
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(fields);
  layout->addWidget(buttons);
  ShowValues();
}

void ObservationDialog::ShowValues() {
  sourceEdit_->setText(QString::fromStdString(sourceName_));
  targetEdit_->setText(QString::fromStdString(targetName_));
  calculationBox_->setChecked(calculation_);
}

void ObservationDialog::OnPick() {
  // The source tells the picker which kind of object to list, so without one there is nothing to
  // offer.
  if (!source_) return;
  PickObjectDialog picker(source_, nullptr);
  // The picker starts out holding the source, so confirming it without choosing another object
  // returns the source, which is no target.
  if (!runPicker(picker) || picker.Item() == source_ || !picker.Item()) return;
  targetName_ = picker.Item()->GetName(0);
  ShowValues();
}

void ObservationDialog::accept() {
  // Read back before QDialog::accept ends the dialog, so the caller finds the final values. The
  // typed target text is taken as it stands.
  targetName_ = targetEdit_->text().toStdString();
  calculation_ = calculationBox_->isChecked();
  QDialog::accept();
}

}  // namespace vesk
