#pragma once

#include <QDialog>

#include "vesk/model/network/NameConflicts.h"

class QLineEdit;
class QPushButton;
class QRadioButton;

namespace vesk {

// "Adding Objects - Conflict Resolution": shows the state of a conflict
// dialog and hands every click and edit to it.
class ConflictResolutionDialog : public QDialog {
 public:
  ConflictResolutionDialog(ConflictDialog& state, QWidget* parent = nullptr);

  QRadioButton* ChoiceButton(int choice) const;
  QLineEdit* PrefixEdit() const { return prefix_; }
  QPushButton* ApplyButton() const { return apply_; }
  QPushButton* ApplyToAllButton() const { return applyToAll_; }

  void reject() override;

 private:
  void ShowState();

  ConflictDialog& state_;
  QRadioButton* append_;
  QRadioButton* changePrefix_;
  QRadioButton* drop_;
  QLineEdit* prefix_;
  QPushButton* apply_;
  QPushButton* applyToAll_;
};

// Shows the dialog modally over the application's active window.
class QtConflictChooser : public ConflictChooser {
 public:
  bool Choose(ConflictDialog& dialog) override;
};

}  // namespace vesk
