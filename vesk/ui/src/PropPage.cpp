/*
 * Base of a property page that sets up its controls on first activation and tracks unapplied
 * edits. OnChange marks the page, OnApply reads the controls, and EndApply reports the change and
 * clears the mark.
 */
#include "vesk/ui/PropPage.h"

#include "vesk/model/host/ViewAccess.h"
#include "vesk/ui/PropSheet.h"

namespace vesk {

PropPage::PropPage(const QString& title, QWidget* parent) : QWidget(parent), title_(title) {}

void PropPage::OnChange() {
  if (sheet_) sheet_->SetPageChanged(*this, true);
  modified_ = true;
}

bool PropPage::OnApply() {
  // The mark outlives this call; PropSheet stops applying at a page still modified after OnApply.
  if (!created_ || !modified_) return false;
  DoDataExchange(Exchange::fromControls);
  return true;
}

bool PropPage::EndApply(int refreshMode) {
  NotifyMainFrame(refreshMode, modified_ ? 1 : 0);
  modified_ = false;
  if (sheet_) sheet_->PageApplied(*this);
  return true;
}

void PropPage::OnCancel() { modified_ = false; }

void PropPage::ClearModified() {
  modified_ = false;
  if (sheet_) sheet_->SetPageChanged(*this, false);
}

bool PropPage::LoadControls() {
  if (created_) DoDataExchange(Exchange::toControls);
  return true;
}

bool PropPage::OnSetActive() {
  if (!created_) {
    // Set before OnInitDialog, so LoadControls already works when called from there.
    created_ = true;
    OnInitDialog();
  }
  return true;
}

void PropPage::OnInitDialog() { DoDataExchange(Exchange::toControls); }

}  // namespace vesk
