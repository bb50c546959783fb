#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace vesk {

// What the user is told of one calculation: the status line at its end and,
// for the details window, what lies behind that line.
struct CalculationReport {
  bool succeeded = false;
  // The one line the status bar shows at the end: a failure's reason, or the
  // note that matters most, short, and then the run's count of ellipses.
  std::string summary;
  // Everything the user is told, each sentence whole: how the run ended, then
  // the notes (how the datum was completed, which standard deviations the
  // engine replaced, what was left out), the one that matters most first.
  std::vector<std::string> sentences;
  // What lies behind the notes, for the details: each list under its heading.
  std::vector<std::string> lists;
  // The engine's messages during the run, in order.
  std::vector<std::string> engineLines;
};

// The details window's content, one per process like the window: the report
// of the last calculation and the listing of the engine run last handed to
// the window.
struct CalculationDetails {
  // How many reports were published before this one: a new count is a new
  // calculation's end.
  std::uint64_t reportCount = 0;
  CalculationReport report;
  // The listing's file (empty when no run is shown) and its text as read
  // (empty when it was not read).
  std::filesystem::path listing;
  std::string listingText;
};

// Each callable from any thread; the listener hears of every change after it
// was made, on the thread that made it.
void PublishCalculationReport(CalculationReport report);
void ShowListingInDetails(std::filesystem::path listing, std::string text);
CalculationDetails CurrentCalculationDetails();
// One listener (an empty one removes it).
void SetCalculationDetailsListener(std::function<void()> listener);

}  // namespace vesk
