/*
 * Lets a test act on modal dialogs while the call that opened them is still blocked, and turns a
 * network into text that can be compared. A modal dialog runs an event loop of its own, so timers
 * started beforehand keep firing inside it; their handlers find the dialog, click in it and so let
 * the blocked call return. The one-shot helpers must therefore be called before the command that
 * shows the dialog.
 */
#include "EndToEnd.h"

#include <cstdio>
#include <memory>

#include <QApplication>
#include <QDialog>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>

#include "vesk/model/document/ParameterBlock.h"
#include "vesk/model/host/GlobalAccessors.h"
#include "vesk/model/items/Object.h"
#include "vesk/model/items/Observation.h"
#include "vesk/model/network/NameConflicts.h"
#include "vesk/model/network/Network.h"
#include "vesk/ui/ConflictResolutionDialog.h"
#include "vesk/ui/ImportDialogWindow.h"

namespace vesk::test {
namespace {

// Applies the format to one value at a time, so the format takes exactly one double and brings its
// own separator: " %g" with {1, 0} gives " 1 0". The longest text " %.17g" can produce is 25
// characters, which fits the buffer.
std::string Figures(const char* format, std::initializer_list<double> values) {
  std::string text;
  char number[40];
  for (const double value : values) {
    std::snprintf(number, sizeof number, format, value);
    text += number;
  }
  return text;
}

}  // namespace

bool ProcessEventsUntil(const std::function<bool()>& condition, std::chrono::seconds patience) {
  const auto end = std::chrono::steady_clock::now() + patience;
  while (!condition()) {
    // The condition is tested before the clock, so one that already holds succeeds even with no
    // patience left. The deadline is looked at only between rounds and does not interrupt a
    // handler that blocks.
    if (std::chrono::steady_clock::now() > end) return false;
    QApplication::processEvents(QEventLoop::AllEvents, 10);
  }
  return true;
}

bool LookAtModalWindow(const std::function<void()>& open,
                       const std::function<void(QWidget&)>& look) {
  bool seen = false;
  int rounds = 0;
  QTimer poll;
  QObject::connect(&poll, &QTimer::timeout, [&] {
    QWidget* window = QApplication::activeModalWidget();
    // The short circuit counts only ticks that find a visible modal window. Ticks one to four
    // return and the fifth goes on, so events the window queued on showing get their turn first.
    if (!window || !window->isVisible() || ++rounds < 5) return;
    // Stopped before `look` runs: if `look` handles events itself, another tick would enter this
    // handler again.
    poll.stop();
    seen = true;
    look(*window);
    if (auto* dialog = qobject_cast<QDialog*>(window))
      dialog->reject();
    else
      window->close();
  });
  poll.start(10);
  // Returns once the modal window has closed, so `seen` is final by then. It stays false if the
  // window goes before the fifth tick.
  open();
  return seen;
}

void WhenTheDialogShows(std::function<void(ImportDialogWindow&)> action) {
  WhenShown<ImportDialogWindow>(std::move(action));
}

void AppendANumberWhenAConflictShows() {
  WhenShown<ConflictResolutionDialog>([](ConflictResolutionDialog& dialog) {
    QTest::mouseClick(dialog.ChoiceButton(choiceAppendNumber), Qt::LeftButton);
    QTest::mouseClick(dialog.ApplyButton(), Qt::LeftButton);
  });
}

void ImportAllWhenTheDialogShows(std::vector<std::string>* messages) {
  WhenTheDialogShows([messages](ImportDialogWindow& window) {
    QTest::mouseClick(window.ImportButton(), Qt::LeftButton);
    // Read after Import has filled the list and before Done ends the dialog. A null `messages`
    // skips the loop; otherwise the texts are appended to what the vector holds.
    for (int row = 0; messages && row < window.Messages()->count(); ++row)
      messages->push_back(window.Messages()->item(row)->text().toStdString());
    QTest::mouseClick(window.DoneButton(), Qt::LeftButton);
  });
}

void CloseTheDialogWhenItShows() {
  WhenTheDialogShows([](ImportDialogWindow& window) { QTest::keyClick(&window, Qt::Key_Escape); });
}

std::string NetworkText(const Network& network) {
  std::string text;
  for (const VeskItem* item : network.GetAllObjects()) {
    const auto& object = static_cast<const Object&>(*item);
    const ErrorEllipses& e = object.ellipses;
    // Seventeen significant digits tell any two different finite doubles apart, so even a change
    // in the last bit shows in the text. The order of the objects counts too.
    text += std::string(object.GetRuntimeClass().name) + " " + object.GetName(0) +
            Figures(" %.17g", {object.position.x, object.position.y, object.position.z,
                               object.rotation.x, object.rotation.y, object.rotation.z}) +
            Figures(" %g", {double(object.position.state[0]), double(object.position.state[1]),
                            double(object.position.state[2]), double(object.rotation.state[0]),
                            double(object.rotation.state[1]), double(object.rotation.state[2])}) +
            " ellipses" +
            Figures(" %.17g", {e.major[0], e.minor[0], e.phi[0], e.major[1], e.minor[1], e.phi[1],
                               e.major[2], e.minor[2], e.phi[2], e.sx[0], e.sx[1], e.sx[2]}) +
            "\n";
  }
  const ParameterBlock& block = *GetParameterBlock(network.GetDocument());
  for (const VeskItem* item : network.GetAllObservations()) {
    const auto& observation = static_cast<const Observation&>(*item);
    text += std::string(observation.GetRuntimeClass().name) + " " + observation.from->GetName(0) +
            " " + observation.to->GetName(0);
    // Components the observation lacks add nothing. The standard deviation is evaluated from its
    // model with the document's parameter block, so it can differ between documents whose
    // parameters differ.
    for (int kind = Measurement::kindDistance; kind <= Measurement::kindHeightDifference; ++kind)
      if (const Measurement* component = observation.GetComponent(kind))
        text += Figures(" %.17g", {component->GetValue(),
                                   component->GetStdDevModel(block).Evaluate(&observation)});
    text += "\n";
  }
  return text;
}

}  // namespace vesk::test
