#pragma once

#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include <QApplication>
#include <QTimer>

#include "vesk/model/document/CVeskDoc.h"

namespace vesk {
class ImportDialogWindow;
class Network;
}

namespace vesk::test {

// Handles events until the condition holds; false when it did not in time.
bool ProcessEventsUntil(const std::function<bool()>& condition,
                        std::chrono::seconds patience = std::chrono::seconds(60));

// Runs the action on the next dialog of the class once it is the modal window.
template <class Dialog>
void WhenShown(std::function<void(Dialog&)> action) {
  auto* poll = new QTimer(QApplication::instance());
  QObject::connect(poll, &QTimer::timeout, [poll, action] {
    auto* window = dynamic_cast<Dialog*>(QApplication::activeModalWidget());
    if (!window || !window->isVisible()) return;
    poll->stop();
    poll->deleteLater();
    action(*window);
  });
  poll->start(10);
}
// Runs `open`, which shows a modal window; once the window has settled (what
// it queued on showing has run), `look` sees it, and it closes as Escape
// would close it. False when none showed.
bool LookAtModalWindow(const std::function<void()>& open,
                       const std::function<void(QWidget&)>& look);
// Runs the action on the next import dialog that shows.
void WhenTheDialogShows(std::function<void(ImportDialogWindow&)> action);

// Answers the next name-conflict dialog that shows with "Append next &free
// number to prefix".
void AppendANumberWhenAConflictShows();
// Clicks "&Import", then "&Done" in the next import dialog that shows; the
// messages it listed then go to `messages` when given.
void ImportAllWhenTheDialogShows(std::vector<std::string>* messages = nullptr);
// Presses Esc in the next import dialog that shows (an export's, say).
void CloseTheDialogWhenItShows();

// Counts the document's calculations whose results reached the views.
class CalculationWatch : public DocumentObserver {
public:
  explicit CalculationWatch(CVeskDoc& document) : document_(document) { document_.AddObserver(this); }
  ~CalculationWatch() override { document_.RemoveObserver(this); }
  CalculationWatch(const CalculationWatch&) = delete;
  CalculationWatch& operator=(const CalculationWatch&) = delete;
  void OnUpdate(int hint, VeskObject*) override { calculated += hint == CVeskDoc::hintCalculated ? 1 : 0; }
  int calculated = 0;

private:
  CVeskDoc& document_;
};

// Every object with its name, coordinates, rotations, states and error
// ellipses, and every observation with its ends and its components' values
// and standard deviations, one line each: two networks are the same when
// their texts are.
std::string NetworkText(const Network& network);

}  // namespace vesk::test
