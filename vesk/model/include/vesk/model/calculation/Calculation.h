#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "vesk/model/calculation/ErrorEllipses.h"

namespace vesk {

class CVeskDoc;
class Network;
class ParameterBlock;
struct RuntimeClass;

// Ends a calculation whose abort was asked for; it stands for the integer
// cancel signal 2.
struct CalculationAborted {};

// What a worker's calculation is handed instead of the network: everything
// the run needs of it, taken on the thread that owns the network, so that the
// worker never reads the model.
class CalculationInput {
public:
  virtual ~CalculationInput() = default;
};

// The error ellipses a calculation gave one object or relation, for the item
// of that id and class.
struct CalculationResult {
  std::uint32_t itemId;
  const RuntimeClass* itemClass;
  ErrorEllipses ellipses;
};

// What adjusts a network: the application installs the one that drives the
// adjustment server, tests a double. The document's own object calculates on
// the user-interface thread with the document's network. A worker's object is
// made on the user-interface thread, which takes its input; it then
// calculates on the worker alone and, after its end, is deleted by whichever
// of the two threads lets go of it last.
class Calculation {
public:
  virtual ~Calculation() = default;
  // One adjustment of `network` with the block's settings; the results (error
  // ellipses) go into the network. True on success; false with a failure
  // already reported. May throw CalculationAborted once `abortRequested` is
  // set.
  virtual bool Calculate(Network& network, const ParameterBlock& block,
                         const std::atomic<bool>& abortRequested) = 0;
  // A worker's calculation in two steps. TakeInput runs on the thread that
  // owns the network, before the object goes to the worker; it may assign
  // the items' ids. CalculateInput then runs there and, on success, hands back
  // the results by item. By default the input is a copy of the network,
  // which Calculate adjusts.
  virtual std::unique_ptr<CalculationInput> TakeInput(const Network& network,
                                                      const ParameterBlock& block);
  virtual bool CalculateInput(CalculationInput& input, const std::atomic<bool>& abortRequested,
                              std::vector<CalculationResult>& results);
  // A worker's calculation, on the worker before its input is handed over,
  // while TakeInput runs: it may take in what TakeInput hands it early. It
  // must return once TakeInput has ended, however that ends. Nothing by
  // default.
  virtual void StartOnWorker() noexcept {}
  // A worker's calculation, on the worker once its end is reported: drops
  // what the run holds that nothing reads any more, so that the
  // user-interface thread need not. Nothing by default.
  virtual void ReleaseRun() noexcept {}
};

// The document whose calculation the calling thread runs, or null: what the
// run tells the status bar belongs to that document. A document's worker and
// its calculation on the user-interface thread name it while they run.
const CVeskDoc* CalculatingDocument();
class CalculatingDocumentScope {
public:
  explicit CalculatingDocumentScope(const CVeskDoc* document);
  ~CalculatingDocumentScope();
  CalculatingDocumentScope(const CalculatingDocumentScope&) = delete;
  CalculatingDocumentScope& operator=(const CalculatingDocumentScope&) = delete;

private:
  const CVeskDoc* previous_;
};

// Puts each result into the object or relation of the network that has its id
// and class; results of items that are gone are dropped.
void ApplyCalculationResults(Network& network, const std::vector<CalculationResult>& results);

// Makes calculation objects.
using CalculationFactory = std::function<std::unique_ptr<Calculation>()>;
// Installs the factory (an empty one removes it).
void SetCalculationFactory(CalculationFactory factory);
// A new calculation object; null without a factory.
std::unique_ptr<Calculation> MakeCalculation();

}  // namespace vesk
