#pragma once

#include <array>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "brevic/IBrevic.h"
#include "com/com_bstr.h"
#include "com/com_variant.h"
#include "com/ptr.h"
#include "shared/ItemTypes.h"
#include "shared/stdstring.h"

// Files loose network items, one at a time, into a network record: one
// sub-record per group word ("Station", "Point", "Distance", "Direction",
// "Triplet", "Height Difference", "Relation", or any other type word as it
// came), each holding objects under their names and observations under
// "source -> target". On the way a direction with "realH" and "realV" is split
// into its horizontal and vertical angle, angles and a distance between the
// same two points are gathered into a Triplet entry, and a "Fixed" item merges
// its fields into the station or point it names.
//
// An entry that is already taken is never replaced: a repeated observation (or
// a second object of one name) goes to the first free entry "<key> (2)",
// "<key> (3)", ... of its group, so every item reaches the network.
//
// Failing record calls throw com::ComError; AddItem does not catch them. A
// refusal that is the item's own fault answers false and leaves a trace line.
class NetworkBuilder {
public:
  // Files into `holder`'s record. When the holder has none yet, the builder
  // keeps the holder and gives it a new record on the first item filed.
  explicit NetworkBuilder(com::ComPtr<IBrevic>& holder);

  // The network record; null while nothing was filed into an empty holder.
  com::ComPtr<IBrevic> Root() const;

  // Files one item under `typeWord`; false for an empty item, an item that is
  // neither object nor link, a "Fixed" item naming no station or point, and a
  // direction that cannot be split. Removes the item's "type" field.
  bool AddItem(std::string_view typeWord, IBrevic* item);
  // A field of an item given by value: its key (the caller's, which must
  // outlive the call) and its value.
  using ItemField = std::pair<BSTR, com::ComVariant>;
  // Files an item given by its fields as AddItem files a new record holding
  // them (put in order): the network gets the same records and values. The
  // values are taken. A direction read with both angles, its ends as texts
  // and nothing else but their deviations, is made into its two components
  // at once instead of a record that is then split.
  bool AddFields(std::string_view typeWord, std::span<ItemField> fields);

  // The key of a link's entries in the observation groups, "source -> target".
  class RelationKey {
  public:
    explicit RelationKey(CStdString name);
    // Named from its ends' texts as a record holds them, without a round trip
    // through UTF-8.
    RelationKey(std::u16string_view source, std::u16string_view target);

    const CStdString& name();
    BSTR key() const { return key_.get(); }
    // False for a name that holds "|": it is a path of several steps, which
    // only the path calls file.
    bool keyed() const { return keyed_; }

  private:
    // Keyed unless the name holds "|"; the key made from the name if need be.
    void keyName();

    std::optional<CStdString> name_;  // made from the key when first asked for
    bool keyed_ = true;
    com::ComBSTR key_;
  };
  // An item's records as AddFields makes them from its fields, not yet filed.
  struct MadeItem {
    com::ComPtr<IBrevic> record;          // the item, or a direction's horizontal angle
    com::ComPtr<IBrevic> vertical;        // a direction's vertical angle, else null
    std::optional<RelationKey> relation;  // a link's; without one the item is filed as AddItem files it
    // An object's place, "group|name", once it is ready to be put there: its
    // "type" taken away and its status fields converted as AddItem does.
    std::optional<CStdString> objectPath;
    // A direction's entry holding both its angles, as a relation met for the
    // first time gets it; let go where the relation has entries already.
    com::ComPtr<IBrevic> directionEntry;
  };
  // Makes the records of items given by their fields. It reads nothing a
  // builder changes, so items can be made on one thread while a builder files
  // those made before on another.
  class ItemMaker {
  public:
    ItemMaker();
    // What AddFields makes of the fields; the values are taken.
    MadeItem Make(std::string_view typeWord, std::span<ItemField> fields) const;

  private:
    static MadeItem objectOf(std::string_view typeWord, com::ComPtr<IBrevic> record);

    CStdString direction_;  // the type word of the items made into their two angles
    com::ComBSTR horizontalKey_, verticalKey_;  // their keys in a direction's entry
  };
  // Files an item an ItemMaker made, as AddFields files it.
  bool AddMade(std::string_view typeWord, MadeItem made);
  // Turns a direction item into its horizontal (IDS_HORIZONTAL) or vertical
  // (IDS_VERTICAL) component ("realH"/"stdH" or "realV"/"stdV" become "real"
  // and "std", the other pair is removed) and files it. False, changing
  // nothing, when the item lacks the value or already has "real" or "std".
  bool Add(int typeId, IBrevic* item);
  // The entry at the group word of `typeId`, "|", `path`; nothing is created.
  bool Find(int typeId, std::string_view path, com::ComPtr<IBrevic>* item) const;
  bool Has(int typeId, std::string_view path) const;
  // Stores `item` at `path` ("group|entry" or "group|entry|component"),
  // creating the records on the way; when that place is taken, at the first
  // free entry "<entry> (n)". Returns the item.
  com::ComPtr<IBrevic> Put(std::string_view path, IBrevic* item);
  // Moves the Direction entry of `path` into the Triplet entry of `path`, and
  // the Distance entry into its "Distance" component.
  void MakeTriplet(std::string_view path);

private:
  com::ComPtr<IBrevic> root();
  // The group record of a word ("Station", "Triplet", ...) in the network,
  // kept once looked up, and so is its absence until makeGroup creates it: a
  // network of many items asks for its groups again and again, also for those
  // it does not have (a distance asks for the Distance group, which a network
  // of triplets never gets). Null when the network has none.
  com::ComPtr<IBrevic> group(std::string_view word) const;
  com::ComPtr<IBrevic> makeGroup(std::string_view word);
  // The same by a type's string id, kept by id: the observation groups are
  // asked for several times an item.
  com::ComPtr<IBrevic> groupOf(int typeId) const;
  com::ComPtr<IBrevic> makeGroupOf(int typeId);
  // Where a type id's word and group are kept, for the ids of item types.
  static std::optional<std::size_t> typeSlot(int id);
  // The text of a resource string, loaded once: the group words are asked
  // for several times an item.
  const CStdString& word(int id) const;
  // The key of an entry's component ("Horizontal", "Distance", ...), made
  // once: every observation is filed under one.
  BSTR componentKey(std::string_view component);
  // A path's steps as record keys, each converted once: a network of many
  // items walks the same steps several times an item.
  using Steps = std::vector<com::ComBSTR>;
  static Steps splitPath(std::string_view path);
  static com::ComPtr<IBrevic> childOf(IBrevic* record, BSTR key, bool create);
  // The record `count` steps below `record`; null when one is missing and not created.
  static com::ComPtr<IBrevic> reach(com::ComPtr<IBrevic> record, const Steps& steps, std::size_t count,
                                    bool create);
  // Whether the field the steps name below `record` exists.
  static bool taken(const com::ComPtr<IBrevic>& record, const Steps& steps);
  bool addFixed(IBrevic* item);
  // A relation's entries in the observation groups, each looked up once while
  // an item is filed: those groups hold hundreds of thousands of entries.
  class Relation;
  // AddItem; the two components of a split direction share their relation.
  bool addItem(std::string_view typeWord, IBrevic* item, Relation* relation);
  bool addLink(std::string_view typeWord, IBrevic* item, Relation* relation);
  // MakeTriplet and Put of a component for a relation, through its entries.
  void makeTriplet(Relation& relation);
  void putComponent(Relation& relation, int groupId, std::string_view component, IBrevic* item);
  bool splitDirection(IBrevic* item, Relation& relation);
  // Files the two components of a split direction through their relation.
  bool addComponents(IBrevic* horizontal, IBrevic* vertical, Relation& relation,
                     com::ComPtr<IBrevic> entry = nullptr);
  // Moves the record under `fromKey` of `from` to `toKey` of `to`: the record
  // itself when that place is free, else its fields into the record there.
  static void moveEntry(const com::ComPtr<IBrevic>& from, BSTR fromKey, const com::ComPtr<IBrevic>& to,
                        BSTR toKey);
  // Puts `entry` at `toKey` of `to`, or when `taken` (the record there) is
  // not null, its fields into that record.
  static void placeEntry(IBrevic* entry, IBrevic* to, BSTR toKey, IBrevic* taken);

  com::ComPtr<IBrevic> own_;
  com::ComPtr<IBrevic>* holder_ = nullptr;
  mutable std::map<std::string, com::ComPtr<IBrevic>, std::less<>> groups_;
  mutable std::map<int, CStdString> words_;
  static constexpr std::size_t typeSlots = IDS_DIRDIST - IDS_RELATION + 1;
  mutable std::array<std::optional<CStdString>, typeSlots> typeWords_;
  mutable std::array<std::optional<com::ComPtr<IBrevic>>, typeSlots> typeGroups_;
  std::vector<std::pair<std::string, com::ComBSTR>> componentKeys_;
  ItemMaker maker_;
};

// Merges a "Fixed" item into an object: status fields are converted first and
// then copied as 16-bit integers (a status of 2 removes the target's field);
// every other field is moved (records and collections copied deeply). The
// source keeps its status fields only.
void CopyItemFields(IBrevic* source, IBrevic* target);
