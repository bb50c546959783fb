/*
 * Hands out one shared resource module that loads its texts through vesk_resources::loadString.
 */
#include "vesk/model/ApplicationResources.h"

#include "vesk_resources_strings.h"

namespace vesk {

const ResourceModule& ApplicationResources() {
  static const ResourceModule module{&vesk_resources::loadString, nullptr, {}};
  return module;
}

}  // namespace vesk
