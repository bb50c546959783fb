/*
 * Checks that objects take ids from the serial counter, that the registry maps those ids back to
 * objects, and that kinds and type names follow class infos and string resources. GetObjectId
 * draws a number and registers the object, copying drops the id, and reading a record in object id
 * mode passes it on to the new object. The registry and the default module are reached through
 * static calls and hold state between them, so the tests undo what they set.
 */
#include <memory>
#include <string>
#include <vector>

#include "ModelTesting.h"
#include "shared/ItemTypes.h"
#include "shared/util_resource.h"
#include "vesk/model/document/PlayGround.h"
#include "vesk/model/document/PointerHolder.h"
#include "vesk/model/host/ApplicationResources.h"
#include "vesk/model/items/Measurement.h"
#include "vesk/model/items/ObjectIdRegistry.h"

namespace vesk::test {
namespace {

class ObjectIdTest : public ModelTest {};

TEST_F(ObjectIdTest, IdsAreAssignedOnDemandFromTheSerialCounter) {
  VeskObject object;
  EXPECT_EQ(object.CurrentObjectId(), 0u);
  // Drawing a number here pins down what the counter gives next: if this is 41, the id below must
  // be 42. Nothing may draw another number between the two lines.
  const int last = NextSerialNumber();
  const std::uint32_t id = object.GetObjectId();
  EXPECT_EQ(id, static_cast<std::uint32_t>(last + 1));
  EXPECT_EQ(object.GetObjectId(), id);
  EXPECT_EQ(ObjectIdRegistry::Lookup(id), &object);
}

TEST_F(ObjectIdTest, ATransactionNotKeptPutsBackEveryMappingItChanged) {
  VeskObject first;
  VeskObject second;
  const auto mapped = static_cast<std::uint32_t>(NextSerialNumber());
  const auto unmapped = static_cast<std::uint32_t>(NextSerialNumber());
  ObjectIdRegistry::Register(mapped, &first);
  {
    ObjectIdRegistry::Transaction outer;
    ObjectIdRegistry::Register(mapped, &second);
    {
      // A kept inner transaction leaves its changes to the outer one.
      ObjectIdRegistry::Transaction inner;
      ObjectIdRegistry::Register(unmapped, &second);
      // This is the second change to the id inside the outer transaction: it went from first to
      // second, and now it goes altogether. Undoing must reach back to first, the state before the
      // outer transaction, and not stop at second.
      ObjectIdRegistry::Remove(mapped);
      inner.Keep();
    }
    EXPECT_EQ(ObjectIdRegistry::Lookup(unmapped), &second);
    EXPECT_EQ(ObjectIdRegistry::Lookup(mapped), nullptr);
  }
  EXPECT_EQ(ObjectIdRegistry::Lookup(mapped), &first);
  EXPECT_EQ(ObjectIdRegistry::Lookup(unmapped), nullptr);

  {
    ObjectIdRegistry::Transaction kept;
    ObjectIdRegistry::Register(unmapped, &first);
    kept.Keep();
  }
  EXPECT_EQ(ObjectIdRegistry::Lookup(unmapped), &first);
  // A kept outermost transaction leaves its mapping in place, so both ids have to be removed by
  // hand before the two local objects are gone.
  ObjectIdRegistry::Remove(unmapped);
  ObjectIdRegistry::Remove(mapped);
}

TEST_F(ObjectIdTest, RegistryMapsAndForgetsIds) {
  VeskObject object;
  const std::uint32_t unused = static_cast<std::uint32_t>(NextSerialNumber());
  EXPECT_EQ(ObjectIdRegistry::Lookup(unused), nullptr);
  EXPECT_FALSE(ObjectIdRegistry::Remove(unused));
  ObjectIdRegistry::Register(unused, &object);
  EXPECT_EQ(ObjectIdRegistry::Lookup(unused), &object);
  EXPECT_TRUE(ObjectIdRegistry::Remove(unused));
  EXPECT_EQ(ObjectIdRegistry::Lookup(unused), nullptr);
  {
    // Its id is still 0 when it is destroyed, so its destructor has nothing of its own to remove
    // and must leave alone the mapping made during its lifetime.
    VeskObject withoutId;
    ObjectIdRegistry::Register(unused, &object);
  }
  EXPECT_EQ(ObjectIdRegistry::Lookup(unused), &object);
  ObjectIdRegistry::Remove(unused);
}

TEST_F(ObjectIdTest, CopiesStartWithoutAnId) {
  VeskObject original;
  const std::uint32_t id = original.GetObjectId();
  // An id stands for one object. If construction or assignment carried it over, two objects would
  // claim one registry entry, and destroying the copy could disturb the original's mapping.
  VeskObject copy(original);
  EXPECT_EQ(copy.CurrentObjectId(), 0u);
  copy = original;
  EXPECT_EQ(copy.CurrentObjectId(), 0u);
  EXPECT_EQ(ObjectIdRegistry::Lookup(id), &original);
}

TEST_F(ObjectIdTest, TheIdPartIsStoredOnlyInObjectIdMode) {
  TestItem item;
  // Drawn before the first record is written, so that the item has an id to leave out. Equal
  // records in the other modes then mean that it was skipped.
  const std::uint32_t id = item.GetObjectId();
  const auto recordSize = [&item]() {
    Archive out;
    item.Serialize(out);
    return out.Bytes();
  };
  const Bytes withoutDocument = recordSize();
  for (const int mode : {CVeskDoc::modeNormal, CVeskDoc::modeSnapshot, CVeskDoc::modeDocumentFile}) {
    // Serialize takes no mode argument, so the mode reaches it through this object. It ends with
    // each pass, which keeps the modes from overlapping.
    DocumentInMode document(mode);
    EXPECT_EQ(recordSize(), withoutDocument) << "mode " << mode;
  }
  DocumentInMode snapshot(CVeskDoc::modeObjectIds);
  const Bytes withId = recordSize();
  ASSERT_EQ(withId.size(), withoutDocument.size() + 4);
  // The id comes last in the record, lowest byte first: 0x01020304 would end it with 04 03 02 01.
  EXPECT_EQ(Bytes(withId.end() - 4, withId.end()),
            (Bytes{static_cast<std::uint8_t>(id), static_cast<std::uint8_t>(id >> 8),
                   static_cast<std::uint8_t>(id >> 16), static_cast<std::uint8_t>(id >> 24)}));
}

// A snapshot read back while the objects it was taken from still live: the
// replacements take over the ids, and destroying the old objects afterwards
// must not remove the replacements' mappings.
TEST_F(ObjectIdTest, DestroyingAnOldObjectKeepsItsReplacementsMapping) {
  DocumentInMode snapshot(CVeskDoc::modeObjectIds);
  auto old = std::make_unique<TestItem>(5);
  // Its id is not asked for, so it must come back with 0: neither writing nor reading may draw a
  // number for it.
  TestItem neverNamed(6);
  const std::uint32_t id = old->GetObjectId();
  Archive out;
  out.WriteObject(old.get());
  out.WriteObject(&neverNamed);

  Archive in = Reader(out.Bytes());
  auto replacement = in.ReadOwnedObject<TestItem>();
  auto unnamed = in.ReadOwnedObject<TestItem>();
  EXPECT_EQ(replacement->CurrentObjectId(), id);
  EXPECT_EQ(ObjectIdRegistry::Lookup(id), replacement.get());
  EXPECT_EQ(unnamed->CurrentObjectId(), 0u);

  // Both objects hold the same id here, but the registry already points to the replacement. The
  // destructor must leave a mapping alone that names another object.
  old.reset();
  EXPECT_EQ(ObjectIdRegistry::Lookup(id), replacement.get());
  const PointerHolder holder(*replacement);
  EXPECT_EQ(holder.Resolve(), replacement.get());
  replacement.reset();
  EXPECT_EQ(ObjectIdRegistry::Lookup(id), nullptr);
  EXPECT_EQ(holder.Resolve(), nullptr);
}

// Stand-ins for the model classes, by name and base, for the kind tests;
// their invariants never hold.
class KindOf : public VeskObject {
public:
  explicit KindOf(const RuntimeClass& rtc) : rtc_(rtc) {}
  const RuntimeClass& GetRuntimeClass() const override { return rtc_; }
  // Failing each time makes the call visible: CheckConsistency can give true here just when it has
  // not relied on AssertValid.
  bool AssertValid() const override { return false; }

private:
  const RuntimeClass& rtc_;
};

TEST(ObjectKinds, PredicatesAndTypeIdsFollowTheClassTree) {
  // These infos sit at local addresses, not at those of the real classes, so the predicates have
  // to recognise them by name and base chain. Each one keeps its base's address, which is why
  // bases are declared first.
  const RuntimeClass object{"Object", &VeskItem::classInfo};
  const RuntimeClass station{"Station", &object};
  const RuntimeClass point{"Point", &object};
  const RuntimeClass scaleBar{"ScaleBar", &object};
  const RuntimeClass observation{"Observation", &VeskItem::classInfo};
  const RuntimeClass direction{"Direction", &observation};
  const RuntimeClass directionScaleBar{"DirectionScaleBar", &direction};
  const RuntimeClass distance{"Distance", &observation};
  const RuntimeClass triplet{"Triplet", &observation};
  const RuntimeClass directionDistance{"DirectionDistance", &observation};
  const RuntimeClass relation{"Relation", &observation};
  const RuntimeClass heightDifference{"HeightDifference", &observation};
  const RuntimeClass dxfElement{"DxfElement", &VeskItem::classInfo};
  struct Case {
    const RuntimeClass& rtc;
    int typeId;
    bool isObject, isObservation, isDirection, isDistance;
    // Tells whether CheckConsistency goes on to AssertValid for the class. A Station does, so
    // false is expected; a bare Object does not and passes with true.
    bool checksInvariants;
  };
  const std::vector<Case> cases = {
      {station, IDS_STATION, true, false, false, false, true},
      {point, IDS_POINT, true, false, false, false, true},
      {scaleBar, IDS_SCALEBAR, true, false, false, false, true},
      {object, 0, true, false, false, false, false},
      {direction, IDS_DIRECTION, false, true, true, false, false},
      {directionScaleBar, IDS_DIRECTION, false, true, true, false, false},
      {distance, IDS_DISTANCE, false, true, false, true, false},
      {triplet, IDS_DIRDIST, false, true, false, false, false},
      {heightDifference, IDS_HEIGHT, false, true, false, false, false},
      {directionDistance, 0, false, true, false, false, false},
      {relation, 0, false, true, false, false, false},
      {dxfElement, 0, false, false, false, false, true},
      {PlayGround::classInfo, 0, false, false, false, false, true},
      {Measurement::classInfo, 0, false, false, false, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.rtc.name));
    const KindOf o(c.rtc);
    EXPECT_EQ(o.GetTypeId(), c.typeId);
    EXPECT_EQ(o.IsObject(), c.isObject);
    EXPECT_EQ(o.IsObservation(), c.isObservation);
    EXPECT_EQ(o.IsDirection(), c.isDirection);
    EXPECT_EQ(o.IsDistance(), c.isDistance);
    EXPECT_EQ(o.IsVeskItem(), c.isObject || c.isObservation || &c.rtc == &dxfElement);
    EXPECT_EQ(o.IsPlayGround(), &c.rtc == &PlayGround::classInfo);
    EXPECT_EQ(o.IsMeasurement(), &c.rtc == &Measurement::classInfo);
    EXPECT_EQ(o.IsDxfElement(), &c.rtc == &dxfElement);
    EXPECT_EQ(o.IsRelation(), &c.rtc == &relation);
    EXPECT_EQ(o.IsDirectionDistance(), &c.rtc == &directionDistance);
    EXPECT_EQ(o.CheckConsistency(), !c.checksInvariants);
  }
}

// The type ids name the item types through the application's string table,
// so the shared item vocabulary finds them by those names.
TEST(TypeNames, ResolveThroughTheApplicationsStringTable) {
  CStdString::SetDefaultModule(&ApplicationResources());
  for (const int id : {IDS_RELATION, IDS_STATION, IDS_POINT, IDS_DIRECTION, IDS_DISTANCE, IDS_HEIGHT, IDS_DIRDIST}) {
    SCOPED_TRACE(id);
    EXPECT_EQ(TypeStringIdFromName(LoadResString(id)), id);
  }
  EXPECT_EQ(CollectionStringIdFromName(LoadResString(IDS_HORIZONTAL)), IDS_HORIZONTAL);
  EXPECT_EQ(CollectionStringIdFromName(LoadResString(IDS_VERTICAL)), IDS_VERTICAL);
  EXPECT_EQ(LoadResString(IDS_SCALEBAR), "Scale");
  CStdString::SetDefaultModule(nullptr);
}

TEST(ProgramModule, IsTheDefaultModuleOnceOneIsSet) {
  // Without a default module the application's resources are the fallback. This check relies on no
  // module being left set, hence the resets to null.
  EXPECT_EQ(&GetProgramModule(), &ApplicationResources());
  const ResourceModule other{};
  CStdString::SetDefaultModule(&other);
  EXPECT_EQ(&GetProgramModule(), &other);
  CStdString::SetDefaultModule(nullptr);
}

}  // namespace
}  // namespace vesk::test
