#pragma once

class QEvent;
class QObject;
class QWidget;

namespace vesk {

// The modal import dialog that runs now; null when none does. The dialog
// registers itself just before it runs and unregisters when it returns; it
// is held weakly, so a dialog that goes away unregisters itself.
QWidget* RunningImportDialog();
void SetRunningImportDialog(QWidget* dialog);

// The application's key filter hands a running import dialog its keys first:
// a key press or release aimed at a widget inside the dialog is offered to
// the dialog's eventFilter(receiver, event) before the widget sees it (this
// is how Ctrl+S reaches a running import pass). True when the dialog handled
// it, so that it goes no further.
bool OfferKeyToRunningImportDialog(QObject* receiver, QEvent* event);

}  // namespace vesk
