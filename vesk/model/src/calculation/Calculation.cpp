/*
 * Runs a calculation on a detached copy of the network and carries the results back by item id.
 * TakeInput copies network and settings, CalculateInput computes on that copy and collects
 * ellipses under the original ids, and ApplyCalculationResults writes them into a network. A
 * replaceable factory, guarded by a mutex, makes the calculations.
 */
#include "vesk/model/calculation/Calculation.h"

#include <mutex>
#include <unordered_map>
#include <utility>

#include "vesk/model/document/ParameterBlock.h"
#include "vesk/model/items/Object.h"
#include "vesk/model/items/ObservationClasses.h"
#include "vesk/model/network/Network.h"

namespace vesk {
namespace {

// Each thread has its own value, so a scope opened on one thread is not seen on another.
thread_local const CVeskDoc* calculatingDocument = nullptr;

std::mutex factoryMutex;
CalculationFactory& Factory() {
  static CalculationFactory factory;
  return factory;
}

// The network copied with its settings, each copy of an object or relation
// knowing its original's id.
struct NetworkCopy : CalculationInput {
  std::unique_ptr<Network> network;
  std::vector<Network::CopiedItem> originals;
  ParameterBlock block;
};

}  // namespace

std::unique_ptr<CalculationInput> Calculation::TakeInput(const Network& network,
                                                         const ParameterBlock& block) {
  auto input = std::make_unique<NetworkCopy>();
  input->network = network.CopyDetached(input->originals);
  input->block = block;
  return input;
}

bool Calculation::CalculateInput(CalculationInput& input, const std::atomic<bool>& abortRequested,
                                 std::vector<CalculationResult>& results) {
  // The cast is unchecked: the input must be one that TakeInput made.
  auto& copy = static_cast<NetworkCopy&>(input);
  // On failure the results are left as they were passed in.
  if (!Calculate(*copy.network, copy.block, abortRequested)) return false;
  results.reserve(copy.originals.size());
  for (const auto& [item, originalId] : copy.originals) {
    if (item->IsObject())
      results.push_back({originalId, &item->GetRuntimeClass(), static_cast<const Object&>(*item).ellipses});
    else if (item->IsRelation())
      results.push_back(
          {originalId, &item->GetRuntimeClass(), static_cast<const Relation&>(*item).relativeEllipse});
  }
  return true;
}

const CVeskDoc* CalculatingDocument() { return calculatingDocument; }

// Remembers the previous document so that nested scopes restore it in turn; they must end on the
// thread that opened them.
CalculatingDocumentScope::CalculatingDocumentScope(const CVeskDoc* document)
    : previous_(std::exchange(calculatingDocument, document)) {}

CalculatingDocumentScope::~CalculatingDocumentScope() { calculatingDocument = previous_; }

// Matches by id, not by pointer, so a result whose item is no longer in the network is skipped.
// Items with id 0 are left out, and of several with the same id the first one listed receives the
// result.
void ApplyCalculationResults(Network& network, const std::vector<CalculationResult>& results) {
  std::unordered_map<std::uint32_t, VeskItem*> byId;
  byId.reserve(network.GetAllObjects().size() + network.GetRelations().size());
  for (const ItemList* list : {&network.GetAllObjects(), &network.GetRelations()})
    for (VeskItem* item : *list)
      if (const std::uint32_t id = item->CurrentObjectId()) byId.emplace(id, item);
  for (const CalculationResult& result : results) {
    const auto found = byId.find(result.itemId);
    // The class must match as well, which also makes the casts below fit the kind of item that
    // gave the result.
    if (found == byId.end() || &found->second->GetRuntimeClass() != result.itemClass) continue;
    VeskItem& item = *found->second;
    if (item.IsObject())
      static_cast<Object&>(item).ellipses = result.ellipses;
    else
      static_cast<Relation&>(item).relativeEllipse = result.ellipses;
  }
}

void SetCalculationFactory(CalculationFactory factory) {
  const std::lock_guard lock(factoryMutex);
  Factory() = std::move(factory);
}

std::unique_ptr<Calculation> MakeCalculation() {
  // The factory is copied under the lock but called after its release, so a slow factory holds up
  // nobody and one that sets a new factory does not deadlock. With none set, the result is null.
  CalculationFactory factory;
  {
    const std::lock_guard lock(factoryMutex);
    factory = Factory();
  }
  return factory ? factory() : nullptr;
}

}  // namespace vesk
