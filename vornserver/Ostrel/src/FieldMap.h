#pragma once

#include <string>
#include <string_view>

namespace ostrel {

// The names that travel between the Project and its clients, by group. A
// name may stand in several groups ("sx1" is an input key, an ellipse figure
// and an object result).
enum FieldGroup : int {
  FIELD_GLOBAL = 0,       // the record of Results(0)
  FIELD_ELLIPSE = 1,      // "ErrorEllipse" records and Results(1)
  FIELD_OBJECT = 2,       // Results(2)
  FIELD_MEASUREMENT = 3,  // Results(3)
  FIELD_INPUT = -1,       // keys that DoInput reads
  FIELD_NONE = 9,         // the empty name
};

// The names of the entries of `group`, in index order, joined by CR LF.
std::string FieldNames(int group);

}  // namespace ostrel
