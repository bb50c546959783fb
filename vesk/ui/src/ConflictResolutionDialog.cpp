/*
 * Shows a ConflictDialog state as a modal window that asks what to do about an object name already
 * in the network. The state holds the answer: each click or keystroke goes to it first, and
 * ShowState then brings the buttons in line with it. The exec result only tells whether one of the
 * Apply buttons or a cancel ended the window.
 */
#include "vesk/ui/ConflictResolutionDialog.h"

#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "vesk/ui/TabOrder.h"

namespace vesk {

ConflictResolutionDialog::ConflictResolutionDialog(ConflictDialog& state, QWidget* parent)
    : QDialog(parent),
      state_(state),
      append_(new QRadioButton(tr("Append next &free number to prefix"), this)),
      changePrefix_(new QRadioButton(tr("&Change prefix to:"), this)),
      drop_(new QRadioButton(tr("&Drop object"), this)),
      prefix_(new QLineEdit(QString::fromStdString(state.Prefix()), this)),
      apply_(new QPushButton(tr("Appl&y"), this)),
      applyToAll_(new QPushButton(tr("Apply to &All"), this)) {
  setWindowTitle(tr("Adding Objects - Conflict Resolution"));
  auto* name = new QLineEdit(QString::fromStdString(state.Name()), this);
  // Read-only rather than a label, so the name can still be selected and copied.
  name->setReadOnly(true);
  prefix_->setMaxLength(static_cast<int>(conflictPrefixWidth));
  auto* cancel = new QPushButton(tr("Cancel"), this);

  auto* nameRow = new QHBoxLayout;
  nameRow->addWidget(new QLabel(tr("Object Name"), this));
  nameRow->addWidget(name);
  nameRow->addWidget(new QLabel(tr("already exists in the network."), this));
  auto* choices = new QGridLayout;
  choices->addWidget(append_, 0, 0, 1, 2);
  choices->addWidget(changePrefix_, 1, 0);
  choices->addWidget(prefix_, 1, 1);
  choices->addWidget(drop_, 2, 0, 1, 2);
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(apply_);
  buttons->addWidget(applyToAll_);
  buttons->addWidget(cancel);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(nameRow);
  // The note takes a row only when the state has one.
  if (!state.Note().empty()) {
    auto* note = new QLabel(QString::fromStdString(state.Note()), this);
    note->setWordWrap(true);
    layout->addWidget(note);
  }
  layout->addLayout(choices);
  layout->addLayout(buttons);

  for (QRadioButton* button : {append_, changePrefix_, drop_})
    connect(button, &QRadioButton::clicked, this, [this, button] {
      state_.OnChoice(button == append_ ? choiceAppendNumber
                      : button == drop_ ? choiceDrop
                                        : choiceChangePrefix);
      ShowState();
      // Choosing the prefix option leads straight on to typing the prefix.
      if (button == changePrefix_) prefix_->setFocus();
    });
  // Connected after the edit got its first text, so filling it does not count as a prefix change.
  connect(prefix_, &QLineEdit::textChanged, this, [this](const QString& text) {
    state_.OnPrefixChange(text.toStdString());
    ShowState();
  });
  connect(apply_, &QPushButton::clicked, this, [this] {
    // The state takes the answer before accept ends the exec, since the caller of Choose reads the
    // state afterwards.
    state_.OnApply();
    accept();
  });
  connect(applyToAll_, &QPushButton::clicked, this, [this] {
    state_.OnApplyToAll();
    accept();
  });
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

  ShowState();
  // Runs once all controls are in their layouts, whose order it follows.
  SetTabOrderByLayout(*this);
  (state.FocusOnApplyToAll() ? applyToAll_ : apply_)->setDefault(true);
  (state.FocusOnApplyToAll() ? applyToAll_ : apply_)->setFocus();
}

// Null for a value that is none of the three choices; ShowState then leaves the radio buttons as
// they are.
QRadioButton* ConflictResolutionDialog::ChoiceButton(int choice) const {
  switch (choice) {
    case choiceAppendNumber: return append_;
    case choiceChangePrefix: return changePrefix_;
    case choiceDrop: return drop_;
    default: return nullptr;
  }
}

// Overridden rather than handled at the Cancel button, because Escape and closing the window also
// end in reject, and the state must hear of each.
void ConflictResolutionDialog::reject() {
  state_.OnCancel();
  QDialog::reject();
}

void ConflictResolutionDialog::ShowState() {
  if (QRadioButton* checked = ChoiceButton(state_.CheckedChoice())) checked->setChecked(true);
  // Both Apply buttons follow one flag, so an answer the state does not accept can be applied
  // neither once nor to all.
  apply_->setEnabled(state_.ApplyEnabled());
  applyToAll_->setEnabled(state_.ApplyEnabled());
}

bool QtConflictChooser::Choose(ConflictDialog& dialog) {
  // The parent may be null when no window is active; the dialog is then a top-level window.
  ConflictResolutionDialog window(dialog, QApplication::activeWindow());
  return window.exec() == QDialog::Accepted;
}

}  // namespace vesk
