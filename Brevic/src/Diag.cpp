/*
 * Keeps dumps of records and collections that hold themselves from running in circles, by a
 * per-thread stack that DiagVisit fills and empties, while diagNested hands control to the nested
 * object's own diag.
 */
#include "Diag.h"

#include <algorithm>
#include <vector>

#include "brevic/IBrevic.h"
#include "com/ptr.h"

namespace brevic {
namespace {

// The objects whose dump is in progress on this thread, outermost first.
thread_local std::vector<IUnknown*> dumpPath;

}  // namespace

DiagVisit::DiagVisit(IUnknown* identity)
    : identity_(identity), first_(std::find(dumpPath.begin(), dumpPath.end(), identity) == dumpPath.end()) {
  if (first_) dumpPath.push_back(identity_);
}

DiagVisit::~DiagVisit() {
  // Only the guard that pushed may pop, and guards must end in reverse order of creation.
  if (first_) dumpPath.pop_back();
}

std::string diagPrefix(SHORT indent) { return std::string(std::max<SHORT>(indent, 0), '\t'); }

void diagNested(IUnknown* object, SHORT indent) {
  const com::ComPtr<IUnknown> nested(object);
  if (const auto record = nested.as<IBrevic>()) {
    record->diag(indent);
  } else if (const auto collection = nested.as<IBrevics>()) {
    collection->diag(indent);
  }
}

}  // namespace brevic
