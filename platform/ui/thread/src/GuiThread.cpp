#include "ui/GuiThread.h"

#include <deque>
#include <mutex>

#include <QCoreApplication>
#include <QMetaObject>
#include <QThread>

namespace ui {
namespace {

struct PostedTasks {
  std::mutex mutex;
  std::deque<std::function<void()>> tasks;
};

PostedTasks& Posted() {
  static PostedTasks posted;
  return posted;
}

void RunPostedTasks() {
  PostedTasks& posted = Posted();
  for (;;) {
    std::function<void()> task;
    {
      const std::lock_guard lock(posted.mutex);
      if (posted.tasks.empty()) return;
      task = std::move(posted.tasks.front());
      posted.tasks.pop_front();
    }
    task();
  }
}

}  // namespace

bool onGuiThread() {
  const QCoreApplication* application = QCoreApplication::instance();
  return !application || QThread::currentThread() == application->thread();
}

void postToGuiThread(std::function<void()> task) {
  QCoreApplication* application = QCoreApplication::instance();
  if (!application) {
    task();
    return;
  }
  // The queued call carries nothing, and is made under the mutex that the
  // user-interface thread takes before Qt frees it.
  const std::lock_guard lock(Posted().mutex);
  Posted().tasks.push_back(std::move(task));
  QMetaObject::invokeMethod(application, [] { RunPostedTasks(); }, Qt::QueuedConnection);
}

}  // namespace ui
