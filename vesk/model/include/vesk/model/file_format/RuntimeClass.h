#pragma once

#include <initializer_list>
#include <memory>
#include <string_view>
#include <vector>

namespace vesk {

class VeskObject;

// The run-time description of a model class: its name (also its name in
// archives), its base class, the schema its objects are stored under and how
// an archive creates one. Each class defines one as its static `classInfo`.
struct RuntimeClass {
  // Classes that are never stored as objects of their own.
  static constexpr unsigned notStored = 0xFFFF;

  std::string_view name;
  const RuntimeClass* base = nullptr;
  unsigned schema = notStored;
  // Null for classes an archive must not create.
  std::unique_ptr<VeskObject> (*create)() = nullptr;

  bool IsDerivedFrom(const RuntimeClass& other) const;
  // Whether this class or one of its bases carries the name.
  bool IsDerivedFrom(std::string_view className) const;
};

// Creates a default-constructed T for an archive.
template <class T>
std::unique_ptr<VeskObject> CreateObject() {
  return std::make_unique<T>();
}

// The classes an archive may create while it reads, found by name.
class ClassCatalog {
public:
  ClassCatalog(std::initializer_list<const RuntimeClass*> classes) : classes_(classes) {}
  // Null for a name that is not in the catalog.
  const RuntimeClass* Find(std::string_view name) const;

private:
  std::vector<const RuntimeClass*> classes_;
};

}  // namespace vesk
