#pragma once

#include <string>
#include <vector>

#include "vesk/calc/CalculationDetails.h"

namespace vesk {

class Network;
class ParameterBlock;

// A standard deviation too small for the engine to divide by, which it
// replaces: the reading ("vertical angle S2 -> P1"), the value in the
// document's unit ("0.000003 gon") and the engine's unit it was tested and
// replaced in ("rad").
struct ReplacedStdDev {
  std::string reading;
  std::string value;
  std::string engineUnit;
};

// What a calculation's input holds that the engine takes in its own way,
// named for the user.
struct InputNotes {
  // Of readings, then of weighted coordinates and rotations.
  std::vector<ReplacedStdDev> replacedStdDevs;
  // Stations and points in the calculation that no observation ties in, and
  // so are left out like control points ("Point P7").
  std::vector<std::string> objectsLeftOut;
};

// Reads the network's items in the calculation; the thread that owns the
// network.
InputNotes NoteInput(const Network& network, const ParameterBlock& block);

// The report of a run that the engine ended with `code` (0: success, with
// `ellipses` objects and relations given an error ellipse), from the input's
// notes and the engine's lines.
CalculationReport EngineRunReport(const InputNotes& input, int code, int ellipses,
                                  std::vector<std::string> engineLines);
// The report of a calculation that failed outside the engine: `error` says why.
CalculationReport FailedCalculationReport(const std::string& error,
                                          std::vector<std::string> engineLines);

}  // namespace vesk
