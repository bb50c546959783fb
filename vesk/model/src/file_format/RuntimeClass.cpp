#include "vesk/model/file_format/RuntimeClass.h"

namespace vesk {

bool RuntimeClass::IsDerivedFrom(const RuntimeClass& other) const {
  for (const RuntimeClass* c = this; c; c = c->base)
    if (c == &other) return true;
  return false;
}

const RuntimeClass* ClassCatalog::Find(std::string_view name) const {
  for (const RuntimeClass* c : classes_)
    if (c->name == name) return c;
  return nullptr;
}

}  // namespace vesk
