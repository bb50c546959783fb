#include "vesk/model/file_format/RuntimeClass.h"

namespace vesk {

bool RuntimeClass::IsDerivedFrom(const RuntimeClass& other) const {
  for (const RuntimeClass* c = this; c; c = c->base)
    if (c == &other) return true;
  return false;
}

bool RuntimeClass::IsDerivedFrom(std::string_view className) const {
  for (const RuntimeClass* c = this; c; c = c->base)
    if (c->name == className) return true;
  return false;
}

const RuntimeClass* ClassCatalog::Find(std::string_view name) const {
  for (const RuntimeClass* c : classes_)
    if (c->name == name) return c;
  return nullptr;
}

}  // namespace vesk
