#include "vesk/ui/WaitLoop.h"

#include <QCoreApplication>
#include <QEvent>
#include <QObject>
#include <QPointer>

namespace vesk {
namespace {

bool quitting = false;

// Notes the application's quit event without taking it away.
class QuitWatcher : public QObject {
protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == QCoreApplication::instance() && event->type() == QEvent::Quit) quitting = true;
    return false;
  }
};

void WatchForQuit() {
  // Goes with its application; a later application gets its own.
  static QPointer<QuitWatcher> watcher;
  QCoreApplication* application = QCoreApplication::instance();
  if (watcher || !application) return;
  watcher = new QuitWatcher;
  watcher->setParent(application);
  application->installEventFilter(watcher);
}

}  // namespace

bool WaitLoop() {
  WatchForQuit();
  if (!quitting) QCoreApplication::processEvents();
  return !quitting;
}

bool IsQuitting() { return quitting; }

void SetQuitting(bool on) { quitting = on; }

}  // namespace vesk
