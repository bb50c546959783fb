/*
 * Routes command ids to registered handlers and keeps one application-wide target. CommandTable
 * looks an id up among the single ids first and then in the ranges; running and updating a command
 * share that lookup. Commands that edit can be held back as a group by refusesEdits_.
 */
#include "vesk/ui/CommandTarget.h"

#include <algorithm>

#include "vesk/ui/CommandIds.h"

namespace vesk {
namespace {

CommandTarget*& InstalledApplicationCommands() {
  static CommandTarget* route = nullptr;
  return route;
}

}  // namespace

// A command missing from this list runs even while edits are refused, so a new editing command has
// to be added here.
bool IsEditingCommand(unsigned id) {
  using namespace command;
  static constexpr unsigned editing[] = {
      editUndo,       editRedo,      editCut,        editPaste,         pasteHere,
      editDelete,     clearAll,      importVornFile, importDxfFile,     importTrgFile,
      importParallel, stdDeviations, newStation,     newPoint,          newScaleBar,
      newLine,        newDirection,  newDistance,    newTriplet,        newHeightDifference,
      newRelation,    loadParameterFile};
  return std::find(std::begin(editing), std::end(editing), id) != std::end(editing);
}

// Only the pointer is kept: the target must outlive its use here or be replaced, with null for
// none.
void SetApplicationCommands(CommandTarget* route) { InstalledApplicationCommands() = route; }

CommandTarget* ApplicationCommands() { return InstalledApplicationCommands(); }

void CommandTable::On(unsigned id, Run run, Update update) {
  // Registering an id again replaces its handler. The wrapper drops the id, so that single
  // commands and ranges share one handler type.
  handlers_[id] = {[run = std::move(run)](unsigned) { run(); }, std::move(update)};
}

void CommandTable::OnRange(unsigned first, unsigned last, std::function<void(unsigned)> run,
                           Update update) {
  ranges_.push_back({first, last, {std::move(run), std::move(update)}});
}

// A single id wins over a range that contains it, and among overlapping ranges the one registered
// first wins. Both bounds belong to the range.
const CommandTable::Handler* CommandTable::Find(unsigned id) const {
  if (const auto found = handlers_.find(id); found != handlers_.end()) return &found->second;
  for (const Range& range : ranges_)
    if (id >= range.first && id <= range.last) return &range.handler;
  return nullptr;
}

bool CommandTable::HandlesCommand(unsigned id) const { return Find(id) != nullptr; }

void CommandTable::OnCommand(unsigned id) {
  const Handler* handler = Find(id);
  // refusesEdits_ is asked last, so it runs only for a command that has a handler and edits.
  if (!handler || (refusesEdits_ && IsEditingCommand(id) && refusesEdits_())) return;
  handler->run(id);
}

void CommandTable::OnUpdateCommand(CommandState& state) {
  const Handler* handler = Find(state.Id());
  if (handler && handler->update) handler->update(state);
}

}  // namespace vesk
