/*
 * Wraps a progress display from the ui service, which exists only after Create succeeds. Until
 * then position changes are dropped.
 */
#include "data_util/ProgressDialog.h"

#include <algorithm>

ProgressDialog::ProgressDialog(std::string_view caption, std::string_view description1,
                               std::string_view description2)
    : caption_(caption), description1_(description1), description2_(description2) {}

bool ProgressDialog::Create() {
  progress_ = ui::service().beginProgress(caption_, 100);
  if (!progress_) return false;
  progress_->setText(description1_);
  progress_->setDetail(description2_);
  progress_->setValue(0);
  return true;
}

// The text is stored even without a display, so a description set before Create is shown by it.
// Line numbers up to 1 mean the first line, others the second.
void ProgressDialog::SetDescription(int line, std::string_view text) {
  (line <= 1 ? description1_ : description2_) = text;
  if (!progress_) return;
  if (line <= 1)
    progress_->setText(text);
  else
    progress_->setDetail(text);
}

void ProgressDialog::SetPosition(int percent) {
  if (progress_) progress_->setValue(std::clamp(percent, 0, 100));
}
