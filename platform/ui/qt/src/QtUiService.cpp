/*
 * Shows the service's questions and progress as Qt widgets. The calls that touch widgets first
 * test the thread: elsewhere a question hands copies of its arguments to GuiThreadCalls, which
 * runs the same method again on the user-interface thread, where the test passes and the dialog is
 * made. Progress and wait cursors are posted with no answer to wait for. Key and quit events are
 * caught by event filters that are installed on the application only while a pump runs.
 */
#include "ui/QtUiService.h"

#include <QApplication>
#include <QCursor>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QListWidget>
#include <QMessageBox>
#include <QProgressDialog>
#include <QPushButton>
#include <QRegularExpression>
#include <QTreeView>
#include <QVBoxLayout>
#include <QWidget>

#include <atomic>
#include <cctype>
#include <functional>
#include <string>
#include <utility>

#include "LockKeys.h"
#include "GuiThreadCalls.h"
#include "ui/GuiThread.h"

namespace ui {
namespace {

// Passes the length along, since a string_view need not end in a null character.
QString fromUtf8(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// messageBox uses this both to add the buttons and to find the clicked one again, so each answer
// that buttonsOf can give needs its own case here.
QMessageBox::StandardButton standardButton(int answer) {
  switch (answer) {
    case IDOK: return QMessageBox::Ok;
    case IDCANCEL: return QMessageBox::Cancel;
    case IDABORT: return QMessageBox::Abort;
    case IDRETRY: return QMessageBox::Retry;
    case IDIGNORE: return QMessageBox::Ignore;
    case IDYES: return QMessageBox::Yes;
    case IDNO: return QMessageBox::No;
    default: return QMessageBox::NoButton;
  }
}

// Only the icon bits are compared, so the button and default bits of the same type do not disturb
// the choice.
QMessageBox::Icon iconOf(unsigned type) {
  switch (type & MB_ICONMASK) {
    case MB_ICONHAND: return QMessageBox::Critical;
    case MB_ICONQUESTION: return QMessageBox::Question;
    case MB_ICONEXCLAMATION: return QMessageBox::Warning;
    case MB_ICONASTERISK: return QMessageBox::Information;
    default: return QMessageBox::NoIcon;
  }
}

// Used directly on the user-interface thread, or through OtherThreadProgress, which makes and
// drives it there.
class DialogProgress : public Progress {
public:
  // A modal dialog handles events while its value is set; a modeless one
  // leaves that to the running event loop.
  DialogProgress(std::string_view title, int maximum, bool modal)
      : dialog_(QString(), QObject::tr("Cancel"), 0, maximum, QApplication::activeWindow()) {
    dialog_.setWindowTitle(fromUtf8(title));
    if (modal) dialog_.setWindowModality(Qt::WindowModal);
    // Milliseconds: work that Qt expects to finish sooner than half a second shows no dialog.
    dialog_.setMinimumDuration(500);
    // The first value starts Qt's clock for that estimate.
    dialog_.setValue(0);
    // The keyboard as the user pressed Cancel, not as it is when polled later.
    QObject::connect(&dialog_, &QProgressDialog::canceled, [this] {
      // Caps Lock counts as Shift: a cancel with it on is reported as one with Shift though no key
      // is held.
      shiftAtCancel_ =
          QGuiApplication::queryKeyboardModifiers().testFlag(Qt::ShiftModifier) || capsLockOn();
      // Empty for a modal dialog, whose owner polls cancelled() instead.
      if (onCancel_) onCancel_(shiftAtCancel_);
    });
  }
  // Told, with the Shift state, when the user cancels.
  void setOnCancel(std::function<void(bool withShift)> onCancel) {
    onCancel_ = std::move(onCancel);
  }
  void setMaximum(int maximum) override { dialog_.setMaximum(maximum); }
  // Qt's auto-reset and auto-close are left on, so a value equal to the maximum resets and hides
  // the dialog.
  void setValue(int value) override { dialog_.setValue(value); }
  void setText(std::string_view text) override {
    // Text and detail share one label, so each is kept to be joined again when the other changes.
    text_ = fromUtf8(text);
    showLines();
  }
  void setDetail(std::string_view text) override {
    detail_ = fromUtf8(text);
    showLines();
  }
  bool cancelled() const override { return dialog_.wasCanceled(); }
  bool cancelledWithShift() const override { return dialog_.wasCanceled() && shiftAtCancel_; }

private:
  // The line break stays even when a part is empty, so the label keeps its two lines.
  void showLines() { dialog_.setLabelText(text_ + QLatin1Char('\n') + detail_); }

  QProgressDialog dialog_;
  QString text_;
  QString detail_;
  bool shiftAtCancel_ = false;
  std::function<void(bool)> onCancel_;
};

// Progress that a thread other than the user-interface thread drives: each
// call is posted to a modeless dialog there, and the cancel comes back
// through atomics, so the thread never waits.
class OtherThreadProgress : public Progress {
public:
  OtherThreadProgress(std::string_view title, int maximum) : shared_(std::make_shared<Shared>()) {
    // The title is copied because the caller's view may be gone when the posted call runs. The
    // constructor returns before the dialog exists.
    postToGuiThread([shared = shared_, title = std::string(title), maximum] {
      shared->dialog = std::make_unique<DialogProgress>(title, maximum, false);
      // The shared state owns the dialog and the dialog owns this handler; a strong pointer here
      // would close a cycle that keeps both alive until the dialog is reset.
      shared->dialog->setOnCancel([weak = std::weak_ptr<Shared>(shared)](bool withShift) {
        if (const std::shared_ptr<Shared> state = weak.lock()) {
          // Stored before the cancelled flag, so a thread that sees the cancel also sees the Shift
          // state that belongs to it.
          state->withShift = withShift;
          state->cancelled = true;
        }
      });
    });
  }
  ~OtherThreadProgress() override {
    // A widget may only be destroyed on the user-interface thread, so the deletion is posted. The
    // lambda's own reference keeps the shared state alive after this object is gone.
    postToGuiThread([shared = shared_] { shared->dialog.reset(); });
  }
  void setMaximum(int maximum) override {
    forward([maximum](Progress& dialog) { dialog.setMaximum(maximum); });
  }
  void setValue(int value) override {
    forward([value](Progress& dialog) { dialog.setValue(value); });
  }
  void setText(std::string_view text) override {
    forward([text = std::string(text)](Progress& dialog) { dialog.setText(text); });
  }
  void setDetail(std::string_view text) override {
    forward([text = std::string(text)](Progress& dialog) { dialog.setDetail(text); });
  }
  bool cancelled() const override { return shared_->cancelled; }
  bool cancelledWithShift() const override { return shared_->cancelled && shared_->withShift; }

private:
  struct Shared {
    std::unique_ptr<DialogProgress> dialog;  // user-interface thread only
    std::atomic<bool> cancelled{false};
    std::atomic<bool> withShift{false};
  };

  void forward(std::function<void(Progress&)> call) {
    postToGuiThread([shared = shared_, call = std::move(call)] {
      // A call that finds no dialog does nothing.
      if (shared->dialog) call(*shared->dialog);
    });
  }

  std::shared_ptr<Shared> shared_;
};

// Swallows the first press of the watched key and keeps what it meant.
class KeyWatchFilter : public QObject {
public:
  explicit KeyWatchFilter(char key) : key_(key) {}
  int result() const { return result_; }

  bool eventFilter(QObject* watched, QEvent* event) override {
    const bool key = event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease;
    // Releases are passed on as well as presses, because keyStateFilter follows Shift and Control
    // by both. Once a result is kept, later keys go to their widgets untouched.
    if (result_ == 0 && key) {
      result_ = keyStateFilter(key_, keyMessageOf(*static_cast<QKeyEvent*>(event)));
      // Returning true ends the event here, so the focused widget never gets the watched key.
      if (result_ != 0) return true;
    }
    return QObject::eventFilter(watched, event);
  }

private:
  char key_;
  int result_ = 0;
};

// Tells a file's type without reading a file that is none of the regular
// kind: Qt's own provider reads the first bytes of each file the dialog
// lists, and a named pipe there would hold the dialog until someone wrote
// into it.
class UnreadSpecialFiles : public QFileIconProvider {
public:
  QIcon icon(const QFileInfo& info) const override {
    // The generic icon is asked for by kind, not by file, so nothing is opened.
    return special(info) ? QFileIconProvider::icon(QFileIconProvider::File) : QFileIconProvider::icon(info);
  }
  QString type(const QFileInfo& info) const override {
    return special(info) ? QObject::tr("Special File") : QFileIconProvider::type(info);
  }

private:
  // True for pipes, sockets and devices. A path that does not exist is not special and goes to
  // Qt's provider.
  static bool special(const QFileInfo& info) { return info.exists() && !info.isFile() && !info.isDir(); }
};

}  // namespace

QString qtNameFilter(const FileFilter& filter) {
  QString description = fromUtf8(filter.description).trimmed();
  // Only a last pair of parentheses goes: "Images (raw) (*.bmp)" becomes "Images (raw)". Trimming
  // comes first, as a trailing blank would keep the pattern from matching at the end.
  description.remove(QRegularExpression(QStringLiteral("\\s*\\([^()]*\\)$")));
  QString patterns = fromUtf8(filter.patterns);
  patterns.replace(QLatin1Char(';'), QLatin1Char(' '));
  // simplified() folds the double blank that "*.txt; *.log" leaves after the replacement.
  return description + QStringLiteral(" (") + patterns.simplified() + QLatin1Char(')');
}

KeyMessage keyMessageOf(const QKeyEvent& event) {
  KeyMessage message;
  message.down = event.type() == QEvent::KeyPress;
  // Qt codes letters by their upper-case and digits by their own character.
  message.key = event.key() == Qt::Key_Shift     ? KEY_SHIFT
                : event.key() == Qt::Key_Control ? KEY_CONTROL
                                                 : event.key();
  // The event's own modifiers let keyStateFilter count a Shift or Control whose press it was never
  // shown.
  message.shift = event.modifiers().testFlag(Qt::ShiftModifier);
  message.control = event.modifiers().testFlag(Qt::ControlModifier);
  return message;
}

QtUiService::QtUiService() : calls_(std::make_unique<GuiThreadCalls>()) {}

QtUiService::~QtUiService() = default;

int QtUiService::messageBox(std::string_view text, std::string_view caption, unsigned type) {
  // The strings are copied because a released asker returns at once, while the posted question may
  // still have to run or its box may still be open.
  if (!onGuiThread())
    return calls_->ask<int>([this, text = std::string(text), caption = std::string(caption),
                             type] { return messageBox(text, caption, type); },
                            dismissedAnswerOf(type));
  QMessageBox box(iconOf(type), fromUtf8(caption), fromUtf8(text), QMessageBox::NoButton,
                  QApplication::activeWindow());
  for (int answer : buttonsOf(type)) box.addButton(standardButton(answer));
  box.setDefaultButton(standardButton(defaultButtonOf(type)));
  // With no escape answer, as for Yes and No, Qt is left to find an escape button by its own
  // rules.
  if (const int escape = escapeButtonOf(type); escape != 0)
    box.setEscapeButton(standardButton(escape));
  box.exec();
  // The clicked button is mapped back by asking the box for the button of each answer, so the
  // result is an ID of the type's own list and not a Qt value.
  for (int answer : buttonsOf(type))
    if (box.clickedButton() == box.button(standardButton(answer))) return answer;
  // Reached when the box closed with none of its buttons clicked.
  return dismissedAnswerOf(type);
}

namespace {

// The details' columns as wide as what they show (a size of "665 bytes", a
// date); the name takes what is left.
void showDetailsWhole(QFileDialog& dialog) {
  // The view is looked up by the object name it has inside Qt's own dialog; where it is not found,
  // the columns stay as they are.
  auto* details = dialog.findChild<QTreeView*>(QStringLiteral("treeView"));
  if (!details) return;
  QHeaderView* header = details->header();
  // Otherwise the last column would also claim the spare width meant for column 0, the name.
  header->setStretchLastSection(false);
  header->setSectionResizeMode(0, QHeaderView::Stretch);
  for (int column = 1; column < header->count(); ++column)
    header->setSectionResizeMode(column, QHeaderView::ResizeToContents);
}

}  // namespace

std::optional<std::string> QtUiService::chooseFile(const FileDialogRequest& request) {
  if (!onGuiThread())
    return calls_->ask<std::optional<std::string>>(
        [this, request] { return chooseFile(request); }, std::nullopt);
  // Declared before the dialog so that it is destroyed after it: the dialog uses the provider but
  // does not own it.
  UnreadSpecialFiles types;
  QFileDialog dialog(QApplication::activeWindow());
  dialog.setIconProvider(&types);
  const bool open = request.mode == FileDialogMode::Open;
  dialog.setAcceptMode(open ? QFileDialog::AcceptOpen : QFileDialog::AcceptSave);
  if (!request.title.empty()) dialog.setWindowTitle(fromUtf8(request.title));
  // Saving, or opening without fileMustExist, also accepts a name that does not exist yet.
  dialog.setFileMode(open && request.fileMustExist ? QFileDialog::ExistingFile
                                                   : QFileDialog::AnyFile);
  dialog.setOption(QFileDialog::DontConfirmOverwrite, !request.confirmOverwrite);
  // Qt adds the suffix only to a name typed without one: with "txt", "report" becomes
  // "report.txt".
  if (!request.defaultExtension.empty())
    dialog.setDefaultSuffix(fromUtf8(request.defaultExtension));
  QStringList nameFilters;
  for (const FileFilter& filter : request.filters) nameFilters << qtNameFilter(filter);
  if (!nameFilters.isEmpty()) dialog.setNameFilters(nameFilters);
  // The folder is set before the name, so that a bare name is selected in that folder.
  if (!request.initialFolder.empty()) dialog.setDirectory(fromUtf8(request.initialFolder));
  if (!request.initialName.empty()) dialog.selectFile(fromUtf8(request.initialName));
  showDetailsWhole(dialog);
  // Cancelling and an empty selection both give an empty result, the same as a released question.
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
  return dialog.selectedFiles().front().toStdString();
}

std::optional<std::size_t> QtUiService::chooseItem(std::string_view caption,
                                                   const std::vector<std::string>& names,
                                                   std::size_t selected) {
  if (!onGuiThread())
    return calls_->ask<std::optional<std::size_t>>(
        [this, caption = std::string(caption), names, selected] {
          return chooseItem(caption, names, selected);
        },
        std::nullopt);
  QDialog dialog(QApplication::activeWindow());
  dialog.setWindowTitle(fromUtf8(caption));
  // The list, the buttons and the layout are children of the dialog, which deletes them when it
  // leaves scope.
  auto* list = new QListWidget(&dialog);
  for (const std::string& name : names) list->addItem(fromUtf8(name));
  // An index past the end selects nothing here: of three names, 0 to 2 set a row and 3 does not.
  if (selected < names.size()) list->setCurrentRow(static_cast<int>(selected));
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
  QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
  QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
  // The double-clicked item is already the current row, so accepting returns it just as OK would.
  QObject::connect(list, &QListWidget::itemDoubleClicked, &dialog, &QDialog::accept);
  auto* layout = new QVBoxLayout(&dialog);
  layout->addWidget(list);
  layout->addWidget(buttons);
  // The row is -1 when no item is current, as in an empty list, so OK then gives no choice.
  if (dialog.exec() != QDialog::Accepted || list->currentRow() < 0) return {};
  return static_cast<std::size_t>(list->currentRow());
}

// The caller owns the result, and destroying it takes the dialog away. The modal kind is itself a
// widget's owner and must be used and destroyed on the user-interface thread.
std::unique_ptr<Progress> QtUiService::beginProgress(std::string_view title, int maximum) {
  if (!onGuiThread()) return std::make_unique<OtherThreadProgress>(title, maximum);
  return std::make_unique<DialogProgress>(title, maximum, true);
}

// Qt stacks override cursors: after two begins, one end still leaves the wait cursor showing.
void QtUiService::beginWaitCursor() {
  if (!onGuiThread())
    postToGuiThread([] { QApplication::setOverrideCursor(Qt::WaitCursor); });
  else
    QApplication::setOverrideCursor(Qt::WaitCursor);
}

void QtUiService::endWaitCursor() {
  if (!onGuiThread())
    postToGuiThread([] { QApplication::restoreOverrideCursor(); });
  else
    QApplication::restoreOverrideCursor();
}

// Handles what is pending and returns without waiting for more. The result is 0 when the key was
// not pressed, else the code from keyStateFilter.
int QtUiService::pumpEvents(char key) {
  if (!onGuiThread()) return 0;
  KeyWatchFilter watch(key);
  // Installed on the application, the filter sees key events before the widgets they are meant
  // for.
  if (key != 0) qApp->installEventFilter(&watch);
  QApplication::processEvents(QEventLoop::AllEvents);
  if (key != 0) qApp->removeEventFilter(&watch);
  return watch.result();
}

bool QtUiService::pumpEvent() {
  if (!onGuiThread()) return true;
  // Qt has no quit message in its queue: a quit request is the Quit event the
  // application receives, and it ends the application's loop by itself.
  struct QuitWatch : QObject {
    bool quit = false;
    bool eventFilter(QObject* watched, QEvent* event) override {
      // The filter sees the events of other objects too, so only a Quit sent to the application
      // itself counts.
      if (watched == qApp && event->type() == QEvent::Quit) quit = true;
      // Lets the event through, so the application still acts on the quit request.
      return false;
    }
  } watch;
  qApp->installEventFilter(&watch);
  // Blocks until there is an event to handle, unlike pumpEvents.
  QApplication::processEvents(QEventLoop::WaitForMoreEvents);
  qApp->removeEventFilter(&watch);
  return !watch.quit;
}

bool QtUiService::modifierDown(ModifierKey key) const {
  // A released question reads as a key that is not down.
  if (!onGuiThread())
    return calls_->ask<bool>([this, key] { return modifierDown(key); }, false);
  // The lock keys tell whether they are toggled on, not whether they are held.
  if (key == ModifierKey::CapsLock) return capsLockOn();
  if (key == ModifierKey::NumLock) return numLockOn();
  // The keyboard's state now, not as of the last event handled.
  const Qt::KeyboardModifiers held = QGuiApplication::queryKeyboardModifiers();
  // A key that is neither a lock key nor Shift is read as Control.
  return held.testFlag(key == ModifierKey::Shift ? Qt::ShiftModifier : Qt::ControlModifier);
}

// This call and the ones down to waitingQuestions work on the list under its mutex and post
// nothing, so they may come from any thread, even while the user-interface thread is busy.
void QtUiService::answerWaitingQuestions(std::thread::id asker) { calls_->answerWaiting(asker); }

void QtUiService::beginDefaultAnswers(std::thread::id asker) { calls_->beginDefaults(asker); }

void QtUiService::endDefaultAnswers(std::thread::id asker) { calls_->endDefaults(asker); }

std::size_t QtUiService::waitingQuestions() const { return calls_->waitingCount(); }

bool QtUiService::cursorInWindow(WindowId window, int& x, int& y) const {
  if (!onGuiThread()) {
    using Point = std::optional<std::pair<int, int>>;
    // The question fills its own cx and cy, not the caller's x and y: after a release the asker
    // may have returned, and its references would point at variables that are gone.
    const Point cursor = calls_->ask<Point>(
        [this, window]() -> Point {
          int cx = 0;
          int cy = 0;
          if (!cursorInWindow(window, cx, cy)) return std::nullopt;
          return std::pair(cx, cy);
        },
        std::nullopt);
    // On failure x and y keep the values the caller gave them.
    if (!cursor) return false;
    x = cursor->first;
    y = cursor->second;
    return true;
  }
  // Gives null for the id 0 and for an id that belongs to no widget of this application.
  const QWidget* widget = window != 0 ? QWidget::find(static_cast<WId>(window)) : nullptr;
  if (!widget) return false;
  // Relative to the widget's top left corner and not limited to its area: with the widget at (100,
  // 50) and the cursor at (90, 60) the result is (-10, 10), and the call still returns true.
  const QPoint client = widget->mapFromGlobal(QCursor::pos());
  x = client.x();
  y = client.y();
  return true;
}

bool QtUiService::modifyWindowFlags(WindowId window, unsigned remove, unsigned add) {
  if (!onGuiThread())
    return calls_->ask<bool>(
        [this, window, remove, add] { return modifyWindowFlags(window, remove, add); }, false);
  QWidget* widget = window != 0 ? QWidget::find(static_cast<WId>(window)) : nullptr;
  if (!widget) return false;
  const auto old = static_cast<unsigned>(widget->windowFlags().toInt());
  // Flags are removed first, so one named in both sets ends up set: old 5, remove 4, add 2 gives
  // 3.
  const unsigned changed = (old & ~remove) | add;
  // False also means that nothing had to change; returning here spares the window being hidden and
  // shown again.
  if (changed == old) return false;
  // New flags hide the window (Qt makes its frame anew).
  const bool visible = widget->isVisible();
  // The visibility is read before this call, which would make it false; a window that was hidden
  // stays hidden.
  widget->setWindowFlags(Qt::WindowFlags::fromInt(static_cast<int>(changed)));
  if (visible) widget->show();
  return true;
}

}  // namespace ui
