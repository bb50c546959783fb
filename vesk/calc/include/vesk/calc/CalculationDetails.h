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
  // The one line the status bar shows at the end.
  std::string summary;
  // What the application found: why the run failed, how the datum was
  // completed, which standard deviations weigh as 1e-8, what was left out.
  std::vector<std::string> notes;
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
