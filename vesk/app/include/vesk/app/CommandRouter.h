#pragma once

#include <functional>
#include <map>
#include <vector>

#include <QObject>

#include "vesk/ui/CommandTarget.h"

class QAction;

namespace vesk {

// Sends each command to the first target of the route that handles it: the
// active view, its frame, its document, the document's other views, the main
// frame, the application. Each command has one action, shared by menus,
// toolbars and shortcuts. The idle update, after the events that may change
// what a command can do (input, focus, window states, queued calls other than
// its own, a new clipboard), gives every action the state its handler sets
// (disabled when nobody handles the command) and then runs the idle handlers
// (status panes, titles). While it lives it is the application's command
// route for menus that views show themselves.
class CommandRouter : public QObject, public CommandTarget {
public:
  using Route = std::function<std::vector<CommandTarget*>()>;

  explicit CommandRouter(Route route);
  ~CommandRouter() override;

  // The command's action, made on first use from the command catalogue.
  QAction* Action(unsigned id);
  // The first target of the route that handles the command; null for none.
  CommandTarget* Handler(unsigned id) const;
  // The command's state as its handler sets it; disabled without a handler,
  // and unchecked when its action has a check mark.
  CommandState Query(unsigned id) const;
  // Runs the command; false when nobody handles it or it is disabled.
  bool Execute(unsigned id);

  // --- CommandTarget: the whole route ---
  bool HandlesCommand(unsigned id) const override { return Handler(id) != nullptr; }
  void OnCommand(unsigned id) override { Execute(id); }
  void OnUpdateCommand(CommandState& state) override { state = Query(state.Id()); }

  // Runs at the end of every idle update.
  void AddIdleHandler(std::function<void()> handler);
  // The idle update, now.
  void UpdateCommands();
  // An idle update once the events waiting now are handled.
  void ScheduleUpdate();

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  Route route_;
  std::map<unsigned, QAction*> actions_;
  std::vector<std::function<void()>> idleHandlers_;
  bool updateScheduled_ = false;
};

}  // namespace vesk
