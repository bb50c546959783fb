#pragma once

#include <functional>
#include <map>
#include <optional>
#include <vector>

namespace vesk {

// What the idle update asks of a command's menu items and buttons: enabled
// and checked. A command nobody handles stays disabled.
class CommandState {
public:
  explicit CommandState(unsigned id) : id_(id) {}

  unsigned Id() const { return id_; }
  void Enable(bool on = true) { enabled_ = on; }
  bool IsEnabled() const { return enabled_; }
  // A command that never sets it has no check mark.
  void SetCheck(bool checked) { check_ = checked; }
  const std::optional<bool>& Check() const { return check_; }

private:
  unsigned id_;
  bool enabled_ = true;
  std::optional<bool> check_;
};

// A view, frame, document or window that handles commands. The command
// router offers a command to the targets of the active view's route in turn
// (view, frame, document, the document's other views, main frame,
// application); the first that handles it runs it and sets its state.
class CommandTarget {
public:
  virtual ~CommandTarget() = default;
  virtual bool HandlesCommand(unsigned id) const = 0;
  virtual void OnCommand(unsigned id) = 0;
  // The state of a handled command; enabled unless the target says otherwise.
  virtual void OnUpdateCommand(CommandState&) {}
};

// Whether the command changes the document it acts on: undo and redo, cut,
// paste and delete, the imports, loading parameters, the list's editing of
// several items and the tools that insert objects and observations.
bool IsEditingCommand(unsigned id);

// A command target built from a table of handlers.
class CommandTable : public CommandTarget {
public:
  using Run = std::function<void()>;
  using Update = std::function<void(CommandState&)>;

  // Handles the command from now on; an update handler is optional.
  void On(unsigned id, Run run, Update update = {});
  // Handles each command of the range [first, last] with the id.
  void OnRange(unsigned first, unsigned last, std::function<void(unsigned)> run,
               std::function<void(CommandState&)> update = {});
  // Asked before every editing command (IsEditingCommand) of the table runs,
  // however it was reached; the command does nothing when it answers true.
  void GuardEdits(std::function<bool()> refuses) { refusesEdits_ = std::move(refuses); }

  bool HandlesCommand(unsigned id) const override;
  void OnCommand(unsigned id) override;
  void OnUpdateCommand(CommandState& state) override;

private:
  struct Handler {
    std::function<void(unsigned)> run;
    Update update;
  };
  const Handler* Find(unsigned id) const;

  std::map<unsigned, Handler> handlers_;
  std::function<bool()> refusesEdits_;
  struct Range {
    unsigned first;
    unsigned last;
    Handler handler;
  };
  std::vector<Range> ranges_;
};

// What a document window offers the router: the targets of its active view's
// route, from the view to the document's other views.
class CommandRoute {
public:
  virtual ~CommandRoute() = default;
  virtual std::vector<CommandTarget*> CommandTargets() = 0;
};

// The application's whole command route, for widgets that show menus of
// their own: the router installs it (borrowed; null removes it). Null when
// none is installed.
void SetApplicationCommands(CommandTarget* route);
CommandTarget* ApplicationCommands();

}  // namespace vesk
