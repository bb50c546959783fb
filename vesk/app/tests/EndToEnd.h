#pragma once

#include <chrono>
#include <functional>
#include <string>

#include "vesk/model/document/CVeskDoc.h"

namespace vesk {
class Network;
}

namespace vesk::test {

// Handles events until the condition holds; false when it did not in time.
bool ProcessEventsUntil(const std::function<bool()>& condition,
                        std::chrono::seconds patience = std::chrono::seconds(60));

// Answers the next name-conflict dialog that shows with "Append next &free
// number to prefix".
void AppendANumberWhenAConflictShows();
// Clicks "&Import", then "&Done" in the next import dialog that shows.
void ImportAllWhenTheDialogShows();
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
