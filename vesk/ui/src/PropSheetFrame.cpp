/*
 * Keeps one property sheet in a tool window shared by the whole program. ShowModelessSheet builds
 * the frame on its first call and afterwards reuses it, refreshing the sheet it already holds.
 * Closing or Escape only hides the frame; ClosePropertySheet deletes it, after which the next call
 * builds a new one.
 */
#include "vesk/ui/PropSheetFrame.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QCursor>
#include <QEvent>
#include <QPointer>
#include <QVBoxLayout>

#include "vesk/model/host/ApplicationResources.h"
#include "vesk/ui/PropSheet.h"
#include "vesk/ui/ScreenFit.h"
#include "vesk_resources_strings.h"

namespace vesk {
namespace {

// The QPointer turns null by itself when the frame is deleted, however that happens.
QPointer<PropSheetFrame>& SheetFrame() {
  static QPointer<PropSheetFrame> frame;
  return frame;
}

}  // namespace

PropSheetFrame::PropSheetFrame(std::unique_ptr<PropSheet> sheet)
    : QWidget(nullptr, Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      sheet_(sheet.release()) {
  setWindowTitle(QString::fromStdString(ModelString(vesk_resources::IDS_3D_PROPERTIES)));
  setFocusPolicy(Qt::StrongFocus);
  // Makes the released sheet a child of the frame, which deletes it from now on. Qt::Widget
  // replaces its dialog window flags, so it is embedded instead of floating.
  sheet_->setParent(this, Qt::Widget);
  sheet_->HideButtons();
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(sheet_);
  sheet_->show();
  adjustSize();
  // Escape ends the hosted sheet like a dialog: the frame goes as its close
  // box would, with the sheet ready for the next showing.
  connect(sheet_, &QDialog::finished, this, [this] {
    sheet_->show();
    hide();
  });
}

PropSheetFrame::~PropSheetFrame() = default;

void PropSheetFrame::closeEvent(QCloseEvent* event) {
  // Ignoring the event keeps Qt from closing the window, so the sheet and its pages survive for
  // the next showing.
  event->ignore();
  hide();
}

void PropSheetFrame::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  // The sheet remembers its page when its frame loses activation.
  if (event->type() == QEvent::ActivationChange) {
    QEvent forwarded(QEvent::ActivationChange);
    QCoreApplication::sendEvent(sheet_, &forwarded);
  }
}

void PropSheetFrame::focusInEvent(QFocusEvent* event) {
  QWidget::focusInEvent(event);
  sheet_->setFocus();
}

void ShowModelessSheet(std::unique_ptr<PropSheet> sheet, int position, const QWidget* mainWindow) {
  QPointer<PropSheetFrame>& frame = SheetFrame();
  if (!frame) {
    frame = new PropSheetFrame(std::move(sheet));
    frame->setAttribute(Qt::WA_DeleteOnClose, false);
  } else {
    // The existing frame keeps its own sheet, so the one passed in is deleted unused; callers must
    // not hold on to it.
    sheet.reset();
    frame->Sheet().Refresh(nullptr);
  }
  // Shown first: the frame's decoration is known only then.
  frame->show();
  // Position 0 opens at the mouse pointer and 1 in the main window's bottom-right corner. Any
  // other value, or 1 without a main window, goes to the screen origin.
  if (position == 0)
    PlaceOnScreen(*frame, QCursor::pos(), Anchor::topLeft);
  else if (position == 1 && mainWindow)
    PlaceOnScreen(*frame, mainWindow->frameGeometry().bottomRight(), Anchor::bottomRight);
  else
    PlaceOnScreen(*frame, QPoint(0, 0), Anchor::topLeft);
  frame->raise();
}

// Not null even while the frame is hidden: it tells that a sheet exists, not that it is visible.
PropSheet* GetOpenSheet() { return SheetFrame() ? &SheetFrame()->Sheet() : nullptr; }

PropSheetFrame* GetSheetFrame() { return SheetFrame(); }

void ClosePropertySheet() { delete SheetFrame().data(); }

}  // namespace vesk
