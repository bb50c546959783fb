#pragma once

#include <string>

#include "com/types.h"
#include "com/unknown.h"

namespace brevic {

// Marks an object as being dumped for the life of the guard. A record or
// collection may hold itself, directly or further down; its dump then stops
// where the object comes round again instead of recursing without end.
class DiagVisit {
public:
  explicit DiagVisit(IUnknown* identity);
  ~DiagVisit();
  DiagVisit(const DiagVisit&) = delete;
  DiagVisit& operator=(const DiagVisit&) = delete;

  // False when the object was already being dumped further up.
  bool first() const { return first_; }

private:
  IUnknown* identity_;
  bool first_;
};

// The line prefix of a dump level: `indent` tabs (none for a negative level).
std::string diagPrefix(SHORT indent);

// Dumps a nested object with its own diag when it is a record or a collection;
// any other object is not dumped.
void diagNested(IUnknown* object, SHORT indent);

}  // namespace brevic
