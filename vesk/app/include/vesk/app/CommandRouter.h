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
// what a command can do (input, focus, queued calls), gives every action the
// state its handler sets (disabled when nobody handles the command) and then
// runs the idle handlers (status panes, titles).
class CommandRouter : public QObject {
public:
  using Route = std::function<std::vector<CommandTarget*>()>;

  explicit CommandRouter(Route route);
  ~CommandRouter() override;

  // The command's action, made on first use from the command catalogue.
  QAction* Action(unsigned id);
  // The first target of the route that handles the command; null for none.
  CommandTarget* Handler(unsigned id) const;
  // The command's state as its handler sets it; disabled without a handler.
  CommandState Query(unsigned id) const;
  // Runs the command; false when nobody handles it or it is disabled.
  bool Execute(unsigned id);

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
