#include "vesk/ui/ScreenFit.h"

#include <algorithm>

#include <QGuiApplication>
#include <QLayout>
#include <QMargins>
#include <QScreen>
#include <QWidget>
#include <QWindow>

namespace vesk {
namespace {

// The window's decoration. Before the window system has framed it, the
// decoration of the first framed window it belongs to stands in for its own.
QMargins FrameMargins(const QWidget& window) {
  for (const QWidget* framed = &window; framed;
       framed = framed->parentWidget() ? framed->parentWidget()->window() : nullptr) {
    // The window system's answer is fresher than the widget's copy of it.
    if (const QWindow* handle = framed->windowHandle(); handle && !handle->frameMargins().isNull())
      return handle->frameMargins();
    const QRect outer = framed->frameGeometry();
    const QRect inner = framed->geometry();
    if (outer != inner)
      return {inner.left() - outer.left(), inner.top() - outer.top(), outer.right() - inner.right(),
              outer.bottom() - inner.bottom()};
  }
  return {};
}

// The rectangle moved the least distance that puts it inside the area; one
// larger than the area keeps its top-left corner in it.
QRect MoveInto(QRect rect, const QRect& area) {
  rect.moveLeft(std::max(area.left(), std::min(rect.left(), area.right() - rect.width() + 1)));
  rect.moveTop(std::max(area.top(), std::min(rect.top(), area.bottom() - rect.height() + 1)));
  return rect;
}

// The frame fitted into the available area at its centre, given to the
// window. The window's own rectangle is set, not its frame's position: a
// window not framed yet would otherwise land off by its decoration.
void SetFrame(QWidget& window, QRect frame, const QMargins& margins) {
  const QRect area = AvailableAreaAt(frame.center());
  if (area.isEmpty()) return;
  // A window does not shrink below its minimum size: its title bar shows.
  const QSize size =
      FitInto(frame, area).marginsRemoved(margins).size().expandedTo(window.minimumSize());
  frame.setSize(size.grownBy(margins));
  window.setGeometry(MoveInto(frame, area).marginsRemoved(margins));
}

}  // namespace

QRect FitInto(QRect rect, const QRect& area) {
  if (area.isEmpty()) return rect;
  rect.setSize(rect.size().boundedTo(area.size()));
  return MoveInto(rect, area);
}

QRect AvailableAreaAt(QPoint point) {
  QScreen* screen = QGuiApplication::screenAt(point);
  if (!screen) screen = QGuiApplication::primaryScreen();
  return screen ? screen->availableGeometry() : QRect();
}

void PlaceOnScreen(QWidget& window, QPoint point, Anchor anchor) {
  // Controls made since the window's layout last ran count too.
  if (QLayout* layout = window.layout()) layout->activate();
  const QMargins margins = FrameMargins(window);
  const QSize size = window.size().expandedTo(window.sizeHint()).grownBy(margins);
  QRect frame(point, size);
  if (anchor == Anchor::bottomRight) frame.moveBottomRight(point);
  SetFrame(window, frame, margins);
}

void KeepOnScreen(QWidget& window) {
  const QMargins margins = FrameMargins(window);
  SetFrame(window, window.geometry().marginsAdded(margins), margins);
}

}  // namespace vesk
