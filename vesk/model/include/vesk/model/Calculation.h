#pragma once

#include <atomic>
#include <functional>
#include <memory>

namespace vesk {

class Network;
class ParameterBlock;

// Ends a calculation whose abort was asked for; it stands for the integer
// cancel signal 2.
struct CalculationAborted {};

// What adjusts a network: the application installs the one that drives the
// adjustment server, tests a double. One object serves one thread: the
// document's own runs on the user-interface thread with the document's
// network, a worker's on its thread with a copy made for it.
class Calculation {
public:
  virtual ~Calculation() = default;
  // One adjustment of `network` with the block's settings; the results (error
  // ellipses) go into the network. True on success; false with a failure
  // already reported. May throw CalculationAborted once `abortRequested` is
  // set.
  virtual bool Calculate(Network& network, const ParameterBlock& block,
                         const std::atomic<bool>& abortRequested) = 0;
  // Shows the details of the last calculation, where there are any.
  virtual void ShowDetails() {}
};

// Makes calculation objects; called on the thread that will use the object.
using CalculationFactory = std::function<std::unique_ptr<Calculation>()>;
// Installs the factory (an empty one removes it).
void SetCalculationFactory(CalculationFactory factory);
// A new calculation object; null without a factory.
std::unique_ptr<Calculation> MakeCalculation();

}  // namespace vesk
