/*
 * Looks up the program's strings by id and fills in their arguments. An id without a string gives
 * empty text, so callers never handle a null pointer.
 */
#include "vesk/model/host/ApplicationResources.h"

#include "shared/stdstring.h"
#include "vesk_resources_strings.h"

namespace vesk {

const ResourceModule& ApplicationResources() {
  static const ResourceModule module{&vesk_resources::loadString, nullptr, {}};
  return module;
}

// A default module that has been set wins over the built-in table.
const ResourceModule& GetProgramModule() {
  const ResourceModule* module = CStdString::DefaultModule();
  return module ? *module : ApplicationResources();
}

std::string ModelString(int id) {
  const char* text = vesk_resources::loadString(id);
  return text ? text : "";
}

std::string FormatModelString(int id, std::initializer_list<std::string_view> args) {
  const std::string format = ModelString(id);
  std::string text;
  auto arg = args.begin();
  for (std::size_t i = 0; i < format.size(); ++i) {
    // Inserted text is not scanned again, and a "%s" left over once the arguments run out is
    // copied literally.
    if (format[i] == '%' && i + 1 < format.size() && format[i + 1] == 's' && arg != args.end()) {
      text += *arg++;
      ++i;
    } else {
      text += format[i];
    }
  }
  return text;
}

}  // namespace vesk
