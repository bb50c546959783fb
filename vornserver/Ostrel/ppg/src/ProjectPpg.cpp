/*
 * Builds the page's controls and keeps its dirty mark. Every line edit comes from addEdit, whose
 * connection marks the page dirty on a text change, so typing, stepping the number and choosing a
 * file need no marking of their own. Apply clears the mark through the same setDirty, which tells
 * listeners.
 */
#include "ostrel/ProjectPpg.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include "shared/util_trace.h"
#include "ui/UiService.h"

namespace ostrel {

ProjectPpg::ProjectPpg(QWidget* parent) : QWidget(parent) {
  auto* layout = new QVBoxLayout(this);

  // The number field and its up-down control step one value together.
  auto* numberRow = new QHBoxLayout;
  QLineEdit* number = addEdit("1000");
  auto* spin = new QSpinBox(this);
  spin->setObjectName("1001");
  spin->setAccessibleName("Spin1");
  spin->setButtonSymbols(QAbstractSpinBox::UpDownArrows);
  spin->setRange(0, 9999);
  // Stepping from 0 to 7 writes "7" into the edit, and that text change marks the page dirty.
  connect(spin, &QSpinBox::valueChanged, number,
          [number](int value) { number->setText(QString::number(value)); });
  numberRow->addWidget(number);
  numberRow->addWidget(spin);
  layout->addLayout(numberRow);
  auto* maximum = new QLabel("max: ", this);
  maximum->setObjectName("1006");
  layout->addWidget(maximum);

  auto* settings = new QFormLayout;
  settings->addRow("dim", addEdit("1007"));
  settings->addRow("istat", addEdit("1008"));
  settings->addRow("itermax", addEdit("1009"));
  settings->addRow("valstop", addEdit("1010"));
  auto* fileRow = new QHBoxLayout;
  fileName_ = addEdit("1011");
  auto* open = new QPushButton("Open...", this);
  open->setObjectName("3016");
  connect(open, &QPushButton::clicked, this, &ProjectPpg::chooseFile);
  fileRow->addWidget(fileName_);
  fileRow->addWidget(open);
  settings->addRow("filename", fileRow);
  layout->addLayout(settings);

  auto* earth = new QGroupBox("Earth", this);
  // The layout belongs to the group box, so the edits added to it, made as children of the page,
  // move under the box.
  auto* model = new QFormLayout(earth);
  model->addRow("typ", addEdit("2006"));
  model->addRow("r", addEdit("2107"));
  model->addRow("h0", addEdit("2208"));
  model->addRow("x0(0)", addEdit("2209"));
  model->addRow("x0(1)", addEdit("2110"));
  model->addRow("x0(2)", addEdit("2111"));
  layout->addWidget(earth);
}

QString ProjectPpg::title() { return QStringLiteral("project"); }

QLineEdit* ProjectPpg::addEdit(const char* id) {
  auto* edit = new QLineEdit(this);
  edit->setObjectName(id);
  connect(edit, &QLineEdit::textChanged, this, [this] { setDirty(true); });
  return edit;
}

void ProjectPpg::chooseFile() {
  ui::FileDialogRequest request;
  request.mode = ui::FileDialogMode::Open;
  request.initialName = fileName_->text().toStdString();
  // A dialog that returns no file leaves the name, and so the dirty mark, as it was.
  if (const auto chosen = ui::service().chooseFile(request))
    fileName_->setText(QString::fromStdString(*chosen));
}

void ProjectPpg::setDirty(bool dirty) {
  // Listeners hear changes only: typing three letters into a clean page emits one signal.
  if (dirty_ == dirty) return;
  dirty_ = dirty;
  emit dirtyChanged(dirty);
}

HRESULT ProjectPpg::Apply() {
  TraceFormat("CProjectPpg::Apply", "");
  setDirty(false);
  return S_OK;
}

}  // namespace ostrel
