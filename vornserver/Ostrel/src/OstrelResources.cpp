/*
 * Builds one shared resource module around a string loader on first call.
 */
#include "OstrelResources.h"

#include "ostrel_resources_strings.h"

namespace ostrel {

const ResourceModule& OstrelResources() {
  static const ResourceModule module{&ostrel_resources::loadString, nullptr, {}};
  return module;
}

}  // namespace ostrel
