// Reads arbitrary bytes as an object archive: a file version byte, then an
// object list of items with positions and names, then a counted text.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "vesk/model/file_format/Archive.h"
#include "vesk/model/items/VeskItem.h"

namespace {

using namespace vesk;

// An item that can refer to another item, so that input can link objects to each other.
class FuzzItem : public VeskItem {
public:
  static const RuntimeClass classInfo;
  FuzzItem() : VeskItem(8) {}
  const RuntimeClass& GetRuntimeClass() const override { return classInfo; }
  void Serialize(Archive& ar) override {
    position.Serialize(ar);
    shortName_.Set(ar.ReadFixedText(9));
    // The pointer is kept without being adopted, unlike the members of FuzzGroup, so the item does
    // not delete what it refers to.
    other = ar.ReadObjectAs<FuzzItem>();
    VeskItem::Serialize(ar);
  }
  FuzzItem* other = nullptr;
};

class FuzzGroup : public VeskObject {
public:
  static const RuntimeClass classInfo;
  const RuntimeClass& GetRuntimeClass() const override { return classInfo; }
  void Serialize(Archive& ar) override {
    // Adopt turns each raw pointer into an owning one. The list takes any VeskObject, so groups
    // can contain further groups.
    for (VeskObject* object : ar.ReadObjectList()) members.push_back(ar.Adopt(object));
  }
  std::vector<std::unique_ptr<VeskObject>> members;
};

const RuntimeClass FuzzItem::classInfo{"Item", &VeskItem::classInfo, 14, &CreateObject<FuzzItem>};
const RuntimeClass FuzzGroup::classInfo{"Group", &VeskObject::classInfo, 14, &CreateObject<FuzzGroup>};
const ClassCatalog catalog{&FuzzItem::classInfo, &FuzzGroup::classInfo};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // The first byte is used as the schema; without this check, size - 1 would wrap round for empty
  // input.
  if (size == 0) return 0;
  Archive ar(std::span(data + 1, size - 1), catalog);
  ar.SetObjectSchema(data[0]);
  ar.SetFileVersion();
  // An ArchiveError is an accepted refusal of malformed input. Any other exception escapes and
  // ends the run.
  try {
    std::vector<std::unique_ptr<VeskObject>> owned;
    for (VeskObject* object : ar.ReadObjectList()) owned.push_back(ar.Adopt(object));
    ar.ReadString();
  } catch (const ArchiveError&) {
  }
  return 0;
}
