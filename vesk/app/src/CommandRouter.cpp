#include "vesk/app/CommandRouter.h"

#include <QAction>
#include <QClipboard>
#include <QEvent>
#include <QGuiApplication>
#include <QTimer>

#include "vesk/app/CommandCatalogue.h"
#include "vesk/ui/ContextMenu.h"

namespace vesk {
namespace {

// Events after which a command may be able to do something else.
bool MayChangeCommands(QEvent::Type type) {
  switch (type) {
    case QEvent::WindowStateChange:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::Wheel:
    case QEvent::FocusIn:
    case QEvent::WindowActivate:
    case QEvent::Show:
    case QEvent::Hide:
    case QEvent::Close:
    case QEvent::Drop:
    case QEvent::MetaCall:  // queued calls: workers ending, automation
    case QEvent::DeferredDelete: return true;
    default: return false;
  }
}

}  // namespace

CommandRouter::CommandRouter(Route route) : route_(std::move(route)) {
  QCoreApplication::instance()->installEventFilter(this);
  // Another program's copy changes what Paste can do, and comes as no event.
  connect(QGuiApplication::clipboard(), &QClipboard::dataChanged, this, &CommandRouter::ScheduleUpdate);
  SetApplicationCommands(this);
  SetCommandShortcuts(CommandShortcut);
}

CommandRouter::~CommandRouter() {
  if (ApplicationCommands() == this) {
    SetApplicationCommands(nullptr);
    SetCommandShortcuts({});
  }
  QCoreApplication::instance()->removeEventFilter(this);
}

QAction* CommandRouter::Action(unsigned id) {
  if (const auto found = actions_.find(id); found != actions_.end()) return found->second;
  auto* action = new QAction(this);
  DescribeCommand(*action, id);
  QObject::connect(action, &QAction::triggered, this, [this, id] { Execute(id); });
  actions_.emplace(id, action);
  return action;
}

CommandTarget* CommandRouter::Handler(unsigned id) const {
  for (CommandTarget* target : route_())
    if (target && target->HandlesCommand(id)) return target;
  return nullptr;
}

CommandState CommandRouter::Query(unsigned id) const {
  CommandState state(id);
  if (CommandTarget* handler = Handler(id)) {
    handler->OnUpdateCommand(state);
    return state;
  }
  state.Enable(false);
  // A button that showed a document's switch is no longer pressed once no
  // document handles it.
  if (const auto found = actions_.find(id); found != actions_.end() && found->second->isCheckable())
    state.SetCheck(false);
  return state;
}

bool CommandRouter::Execute(unsigned id) {
  CommandTarget* handler = Handler(id);
  if (!handler) return false;
  CommandState state(id);
  handler->OnUpdateCommand(state);
  if (!state.IsEnabled()) return false;
  handler->OnCommand(id);
  ScheduleUpdate();
  return true;
}

void CommandRouter::AddIdleHandler(std::function<void()> handler) {
  idleHandlers_.push_back(std::move(handler));
}

void CommandRouter::UpdateCommands() {
  updateScheduled_ = false;
  for (const auto& [id, action] : actions_) {
    const CommandState state = Query(id);
    action->setEnabled(state.IsEnabled());
    if (state.Check()) {
      action->setCheckable(true);
      action->setChecked(*state.Check());
    }
  }
  for (const std::function<void()>& handler : idleHandlers_) handler();
}

void CommandRouter::ScheduleUpdate() {
  if (updateScheduled_) return;
  updateScheduled_ = true;
  QTimer::singleShot(0, this, [this] { UpdateCommands(); });
}

bool CommandRouter::eventFilter(QObject* watched, QEvent* event) {
  // A key's shortcut is looked up right after this: it meets the states of
  // this moment, not of the last pass (a selection made without an event).
  if (event->type() == QEvent::ShortcutOverride)
    UpdateCommands();
  // The router's own queued call is the pass itself: were it a reason for
  // another, a pass run at once (above) while one waits would start them
  // for ever.
  else if (MayChangeCommands(event->type()) && watched != this)
    ScheduleUpdate();
  return QObject::eventFilter(watched, event);
}

}  // namespace vesk
