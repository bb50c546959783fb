#include "vesk/ui/PropSheet.h"

#include <algorithm>

#include <QAction>
#include <QDialogButtonBox>
#include <QEvent>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>
#include <QWhatsThis>

#include "vesk/model/document/CVeskDoc.h"
#include "vesk/model/host/ApplicationResources.h"
#include "vesk/model/host/GlobalAccessors.h"
#include "vesk/ui/PropPage.h"
#include "vesk/ui/ScreenFit.h"
#include "vesk/ui/TabOrder.h"
#include "vesk_resources_strings.h"

namespace vesk {

PropSheet::PropSheet(QWidget* parent)
    : QDialog(parent),
      tabs_(new QTabWidget(this)),
      buttons_(new QDialogButtonBox(
          QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Apply, this)) {
  setWindowTitle(QString::fromStdString(ModelString(vesk_resources::IDS_APP_TITLE)));
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(tabs_);
  layout->addWidget(buttons_);
  connect(buttons_, &QDialogButtonBox::accepted, this, &PropSheet::accept);
  connect(buttons_, &QDialogButtonBox::rejected, this, &PropSheet::reject);
  connect(ApplyButton(), &QPushButton::clicked, this, [this] { OnApply(); });
  connect(tabs_, &QTabWidget::currentChanged, this, [this] { ActivateCurrentPage(); });
  ApplyButton()->setEnabled(false);
  // The main window's Context Help cannot be reached from a sheet: the sheet
  // has its own, and the next click shows a field's help instead of changing
  // the field.
  auto* contextHelp = new QAction(this);
  contextHelp->setShortcut(QKeySequence::WhatsThis);
  connect(contextHelp, &QAction::triggered, this, [] { QWhatsThis::enterWhatsThisMode(); });
  addAction(contextHelp);
}

void PropSheet::AddPage(PropPage* page) {
  page->SetSheet(this);
  pages_.push_back(page);
  tabs_->addTab(page, page->Title());
}

PropPage* PropSheet::GetPage(int index) const {
  return index >= 0 && index < GetPageCount() ? pages_[static_cast<std::size_t>(index)] : nullptr;
}

int PropSheet::GetActiveIndex() const { return tabs_->currentIndex(); }

void PropSheet::SetActivePage(int index) {
  if (GetPage(index)) tabs_->setCurrentIndex(index);
}

void PropSheet::SetPageTitle(const PropPage& page, const QString& text) {
  const int index = tabs_->indexOf(const_cast<PropPage*>(&page));
  if (index >= 0) tabs_->setTabText(index, text);
}

int* PropSheet::LastPageIndex() {
  // Below -1: the base class remembers nothing.
  static int noMemory = -2;
  noMemory = -2;
  return &noMemory;
}

bool PropSheet::OnApply() {
  const bool all = ApplyPages();
  if (all) changedPages_.clear();
  UpdateApplyButton();
  if (appliedAny_) CancelButton()->setText(tr("Close"));
  return all;
}

void PropSheet::SetPageChanged(const PropPage& page, bool changed) {
  const auto found = std::find(changedPages_.begin(), changedPages_.end(), &page);
  if (changed && found == changedPages_.end()) changedPages_.push_back(&page);
  if (!changed && found != changedPages_.end()) changedPages_.erase(found);
  UpdateApplyButton();
}

void PropSheet::PageApplied(const PropPage& page) {
  appliedAny_ = true;
  SetPageChanged(page, false);
}

void PropSheet::HideButtons() { buttons_->hide(); }

QPushButton* PropSheet::OkButton() const { return buttons_->button(QDialogButtonBox::Ok); }

QPushButton* PropSheet::CancelButton() const {
  return buttons_->button(QDialogButtonBox::Cancel);
}

QPushButton* PropSheet::ApplyButton() const { return buttons_->button(QDialogButtonBox::Apply); }

void PropSheet::accept() {
  if (ApplyPages()) QDialog::accept();
}

void PropSheet::reject() {
  for (PropPage* page : pages_)
    if (page->IsCreated()) page->OnCancel();
  QDialog::reject();
}

void PropSheet::showEvent(QShowEvent* event) {
  const bool first = !initialised_;
  if (first) OnInitDialog();
  QDialog::showEvent(event);
  RestoreRememberedPage();
  ActivateCurrentPage();
  // Placed once its page holds all its controls, so that it is as large as
  // they ask for.
  if (first) PlaceOnParentCorner();
}

void PropSheet::hideEvent(QHideEvent* event) {
  RememberActivePage();
  QDialog::hideEvent(event);
}

void PropSheet::changeEvent(QEvent* event) {
  QDialog::changeEvent(event);
  if (event->type() != QEvent::ActivationChange) return;
  if (!isActiveWindow()) {
    RememberActivePage();
    return;
  }
  // Placed before a window manager framed it, with the parent's decoration
  // standing in for its own: once framed (it is by its first activation) it
  // is brought onto the screen again, decoration included.
  if (!framed_ && isWindow()) KeepOnScreen(*this);
  framed_ = true;
}

void PropSheet::resizeEvent(QResizeEvent* event) {
  QDialog::resizeEvent(event);
  // A page that grows keeps the sheet on the screen.
  if (initialised_ && isWindow() && isVisible()) KeepOnScreen(*this);
}

void PropSheet::OnInitDialog() {
  initialised_ = true;
  if (const CVeskDoc* document = GetCurrentDocument(); document && document->IsLocked())
    ShowReadOnly(QString::fromStdString(ModelString(vesk_resources::IDS_LOCKED_SHEET)));
  Refresh(context_);
}

void PropSheet::ShowReadOnly(const QString& reason) {
  readOnly_ = true;
  for (PropPage* page : pages_) page->setEnabled(false);
  OkButton()->hide();
  ApplyButton()->hide();
  CancelButton()->setText(tr("Close"));
  auto* note = new QLabel(reason, this);
  note->setWordWrap(true);
  auto* layout = static_cast<QVBoxLayout*>(this->layout());
  layout->insertWidget(layout->indexOf(buttons_), note);
}

void PropSheet::PlaceOnParentCorner() {
  // A sheet hosted in a frame is placed by its frame.
  if (!isWindow()) return;
  const QWidget* parent = parentWidget() ? parentWidget()->window() : nullptr;
  if (parent)
    PlaceOnScreen(*this, parent->frameGeometry().bottomRight(), Anchor::bottomRight);
  else
    PlaceOnScreen(*this, frameGeometry().topLeft(), Anchor::topLeft);
}

void PropSheet::RememberActivePage() {
  int* last = LastPageIndex();
  if (initialised_ && *last >= -1) *last = GetActiveIndex();
}

void PropSheet::RestoreRememberedPage() {
  int* last = LastPageIndex();
  if (*last < -1) return;
  if (*last >= GetPageCount()) *last = -1;
  if (*last >= 0) SetActivePage(*last);
}

void PropSheet::ActivateCurrentPage() {
  if (!initialised_) return;
  if (PropPage* page = GetPage(GetActiveIndex())) page->OnSetActive();
  // The buttons were made before the pages, and a page may have made fields
  // just now.
  SetTabOrderByLayout(*this);
}

bool PropSheet::ApplyPages() {
  if (readOnly_) return false;
  for (PropPage* page : pages_) {
    page->OnApply();
    if (page->IsModified()) {
      tabs_->setCurrentWidget(page);
      return false;
    }
  }
  return true;
}

void PropSheet::UpdateApplyButton() { ApplyButton()->setEnabled(!changedPages_.empty()); }

}  // namespace vesk
