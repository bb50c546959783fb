/*
 * Remembers the running import dialog and lets its event filter see key events meant for widgets
 * inside it. The dialog is not owned; once deleted it reads as null.
 */
#include "vesk/ui/RunningImportDialog.h"

#include <QEvent>
#include <QPointer>
#include <QWidget>

namespace vesk {
namespace {

QPointer<QWidget>& Running() {
  static QPointer<QWidget> dialog;
  return dialog;
}

}  // namespace

QWidget* RunningImportDialog() { return Running().data(); }

void SetRunningImportDialog(QWidget* dialog) { Running() = dialog; }

bool OfferKeyToRunningImportDialog(QObject* receiver, QEvent* event) {
  if (event->type() != QEvent::KeyPress && event->type() != QEvent::KeyRelease) return false;
  QWidget* dialog = RunningImportDialog();
  auto* target = qobject_cast<QWidget*>(receiver);
  // The dialog itself gets its keys anyway.
  if (!dialog || !target || target == dialog || !dialog->isAncestorOf(target)) return false;
  // The filter is called directly, without being installed; true means the dialog consumed the
  // key.
  return dialog->eventFilter(receiver, event);
}

}  // namespace vesk
