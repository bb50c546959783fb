#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "ui/MessageBoxTypes.h"

namespace ui {

// One entry of a file dialog's type list, e.g. {"DAT Files (*.dat)", "*.dat"};
// several patterns are separated by ';'.
struct FileFilter {
  std::string description;
  std::string patterns;

  bool operator==(const FileFilter&) const = default;
};

enum class FileDialogMode { Open, Save };

// Modifier keys whose state can be asked at any time. Caps Lock and Num Lock
// are "down" while they are toggled on; a service that cannot read a key's
// state answers false.
enum class ModifierKey { Shift, Control, CapsLock, NumLock };

// A window as the toolkit names it to code without widgets (for Qt a widget's
// winId()); 0 is no window.
using WindowId = std::uintptr_t;

struct FileDialogRequest {
  FileDialogMode mode = FileDialogMode::Open;
  std::string title;  // what the dialog is for ("Import DXF File"); empty: the toolkit's own
  std::string initialName;    // name (or path) shown in the name field; may be empty
  std::string initialFolder;  // folder shown first; empty for the dialog's own choice
  std::string defaultExtension;  // appended to a typed name without one; no dot
  std::vector<FileFilter> filters;
  bool fileMustExist = false;     // an open dialog accepts only existing files
  bool confirmOverwrite = false;  // a save dialog asks before replacing a file
};

// A progress indicator shown while an operation runs; closed when destroyed.
// It carries two lines of description above its bar.
class Progress {
public:
  virtual ~Progress() = default;
  virtual void setMaximum(int maximum) = 0;
  virtual void setValue(int value) = 0;
  // The first description line.
  virtual void setText(std::string_view text) = 0;
  // The second description line.
  virtual void setDetail(std::string_view text) = 0;
  // True once the user asked to stop the operation.
  virtual bool cancelled() const = 0;
  // True when Shift was held, or Caps Lock on, as the user cancelled: callers
  // keep what was done so far instead of discarding it.
  virtual bool cancelledWithShift() const = 0;
};

// What a library may ask of, or show to, the user. The application installs
// the real implementation; tests install a scripted one; without either the
// headless default answers as a user who dismisses everything would
// (see service()). Calls come from the user-interface thread, unless the
// installed service says it answers other threads too.
class UiService {
public:
  virtual ~UiService() = default;

  // Shows text with caption and the MB_* type; returns the ID* of the button
  // pressed.
  virtual int messageBox(std::string_view text, std::string_view caption,
                         unsigned type) = 0;
  // The chosen path, or nothing when the user cancelled.
  virtual std::optional<std::string> chooseFile(const FileDialogRequest& request) = 0;
  // Lets the user pick one of `names`, shown in the given order with the one at
  // `selected` chosen at first (none when it is out of range). The position
  // picked, or nothing when the user cancelled.
  virtual std::optional<std::size_t> chooseItem(std::string_view caption,
                                                const std::vector<std::string>& names,
                                                std::size_t selected) = 0;
  // Opens a progress indicator running from 0 to maximum.
  virtual std::unique_ptr<Progress> beginProgress(std::string_view title, int maximum) = 0;
  // The wait cursor nests: each begin is matched by one end.
  virtual void beginWaitCursor() = 0;
  virtual void endWaitCursor() = 0;
  // Handles the user-interface events that are waiting, without waiting for
  // more. With a key (a letter or digit; 0 for none) a key press of that key,
  // in either case, ends the handling at once and is not passed on; the result
  // is then 1 + 2 when Shift was down + 4 when Control was down, else 0.
  virtual int pumpEvents(char key) = 0;
  // Handles the next user-interface event, waiting for one when none is
  // waiting; false when the application was asked to quit meanwhile. A service
  // without events (this default) returns true at once.
  virtual bool pumpEvent() { return true; }
  // Whether the key is held down at the time of the call. A service without a
  // keyboard (this default) answers false.
  virtual bool modifierDown(ModifierKey) const { return false; }
  // The mouse cursor in the client coordinates of the window; false, nothing
  // set, when there is no such window (always, in this default).
  virtual bool cursorInWindow(WindowId, int& /*x*/, int& /*y*/) const { return false; }
  // Gives the window the toolkit's window flags (flags without `remove`) with
  // `add`; false, nothing done, when that changes nothing or there is no such
  // window (always, in this default).
  virtual bool modifyWindowFlags(WindowId, unsigned /*remove*/, unsigned /*add*/) {
    return false;
  }

  // Questions from other threads, for a service that answers them: such a
  // thread waits until the user-interface thread has answered, so code on
  // that thread must release it before it waits for it to end.
  // answerWaitingQuestions answers what the thread waits on now as
  // dismissing it would; from beginDefaultAnswers to endDefaultAnswers (they
  // nest) so is every question of the thread, waiting or asked meanwhile. A
  // service that answers on the calling thread (these defaults) has nothing
  // to release.
  virtual void answerWaitingQuestions(std::thread::id /*asker*/) {}
  virtual void beginDefaultAnswers(std::thread::id /*asker*/) {}
  virtual void endDefaultAnswers(std::thread::id /*asker*/) {}
};

// The installed service, or the headless default: message boxes answer with
// the button that dismissing gives (the default button when the box cannot be
// dismissed) and write their text to standard error, file dialogs and item
// choices are cancelled, progress is not shown, and no events are pumped.
UiService& service();

// Whether a service is installed; false while the headless default answers.
bool serviceInstalled();

// Installs a service (not owned; it must outlive its installation). Null
// restores the headless default.
void setService(UiService* installed);

// Installs a service for the lifetime of the scope, then restores the previous one.
class ServiceScope {
public:
  explicit ServiceScope(UiService& installed);
  ~ServiceScope();
  ServiceScope(const ServiceScope&) = delete;
  ServiceScope& operator=(const ServiceScope&) = delete;

private:
  UiService* previous_;
};

// Answers the questions of another thread as dismissing them would for the
// lifetime of the scope (see UiService::beginDefaultAnswers).
class DefaultAnswers {
public:
  explicit DefaultAnswers(std::thread::id asker);
  ~DefaultAnswers();
  DefaultAnswers(const DefaultAnswers&) = delete;
  DefaultAnswers& operator=(const DefaultAnswers&) = delete;

private:
  UiService& service_;
  std::thread::id asker_;
};

// Shows the wait cursor of the current service for the lifetime of the scope.
class WaitCursor {
public:
  WaitCursor();
  ~WaitCursor();
  WaitCursor(const WaitCursor&) = delete;
  WaitCursor& operator=(const WaitCursor&) = delete;

private:
  UiService& service_;
};

}  // namespace ui
