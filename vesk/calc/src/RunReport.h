#pragma once

#include <string>
#include <vector>

#include "vesk/calc/CalculationDetails.h"

namespace vesk {

class Network;
class ParameterBlock;

// What a calculation's input holds that the engine takes in its own way,
// named for the user.
struct InputNotes {
  // Observation components whose standard deviation the engine weighs as
  // 1e-8 ("distance S1 -> P1").
  std::vector<std::string> tinyStdDevs;
  // Stations and points in the calculation that no observation ties in, and
  // so are left out like control points ("Point P7").
  std::vector<std::string> objectsLeftOut;
};

// Reads the network's items in the calculation; the thread that owns the
// network.
InputNotes NoteInput(const Network& network, const ParameterBlock& block);

// The report of a run that the engine ended with `code` (0: success, with
// `ellipses` read back), from the input's notes and the engine's lines.
CalculationReport EngineRunReport(const InputNotes& input, int code, int ellipses,
                                  std::vector<std::string> engineLines);
// The report of a calculation that failed outside the engine: `error` says why.
CalculationReport FailedCalculationReport(const std::string& error,
                                          std::vector<std::string> engineLines);

}  // namespace vesk
