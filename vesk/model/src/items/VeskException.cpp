/*
 * Builds an exception whose text is the model string of the code, filled with the arguments.
 */
#include "vesk/model/items/VeskException.h"

#include "vesk/model/host/ApplicationResources.h"

namespace vesk {

VeskException VeskException::FromString(int code, std::initializer_list<std::string_view> args) {
  return VeskException(code, FormatModelString(code, args));
}

}  // namespace vesk
