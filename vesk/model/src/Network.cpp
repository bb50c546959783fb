#include "vesk/model/Network.h"

#include <algorithm>
#include <cctype>

#include "vesk/model/Object.h"

namespace vesk {
namespace {

bool EqualNoCase(std::string_view a, std::string_view b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
    return std::tolower(static_cast<unsigned char>(x)) ==
           std::tolower(static_cast<unsigned char>(y));
  });
}

}  // namespace

const RuntimeClass Network::classInfo{"Network", &VeskObject::classInfo, 14,
                                      &CreateObject<Network>};

Network::Network() {
  for (int kind = 1; kind <= 5; ++kind) importStatistics_[kind];
}

Network::~Network() = default;

Object* Network::AddObject(std::unique_ptr<Object> object, int) {
  if (!object) return nullptr;
  objects_.push_back(std::move(object));
  return objects_.back().get();
}

VeskItem* Network::FindByName(std::string_view typeName, std::string_view name, int mode) const {
  for (const std::unique_ptr<Object>& object : objects_) {
    if (!typeName.empty() && object->GetTypeName() != typeName) continue;
    if (EqualNoCase(object->GetDisplayName(mode), name)) return object.get();
  }
  return nullptr;
}

RunningStats* Network::GetImportStatistics(int kind) {
  const auto found = importStatistics_.find(kind);
  return found == importStatistics_.end() ? nullptr : &found->second;
}

}  // namespace vesk
