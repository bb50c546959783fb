#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <initializer_list>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "vesk/model/items/Geometry.h"
#include "vesk/model/items/Location.h"
#include "vesk/model/items/VeskItem.h"
#include "vesk/model/items/VeskObject.h"
#include "vesk/model/network/FlatMap.h"
#include "vesk/model/network/ItemPlacement.h"
#include "vesk/model/network/ItemSequence.h"
#include "vesk/model/network/NameIndex.h"
#include "vesk/model/network/RunningStats.h"

namespace vesk {

class CVeskDoc;
class DeviceContext;
class Direction;
class Distance;
class Object;
class Observation;
class ParameterBlock;
class VeskItem;

// One data file of an import or export through a data connection.
struct DataFileSpec {
  // Index of the data-format table (3 engine input, 4 output, 9 parameters).
  int formatIndex = -1;
  std::string formatKey;
  std::string fileName;
};

using ItemList = std::vector<VeskItem*>;

// Minimum X, Y, Z, then maximum X, Y, Z.
using Extent = std::array<double, 6>;

// The stations, points, scale bars and observations of a document. The
// network owns every item of its all-objects and all-observations lists; the
// typed lists borrow them. It refuses self-loops and duplicate observations
// and numbers observations that share their two ends.
//
// It keeps its objects filed by name and its observations by their ends, so
// that adding, finding and taking out an item costs little more whatever the
// network's size; the items tell it when their names or ends change. The
// lists it hands out are current between its operations: one held across a
// change is brought up to date when a list is asked for again.
class Network : public VeskObject, private ItemWatcher {
 public:
  static const RuntimeClass classInfo;

  explicit Network(CVeskDoc* document = nullptr);
  ~Network() override;
  Network(const Network&) = delete;
  Network& operator=(const Network&) = delete;
  const RuntimeClass& GetRuntimeClass() const override { return classInfo; }
  CVeskDoc* GetDocument() const { return document_; }

  const ItemList& GetAllObjects() const { return allObjects_.Items(); }
  const ItemList& GetStations() const { return stations_.Items(); }
  const ItemList& GetPoints() const { return points_.Items(); }
  const ItemList& GetScaleBars() const { return scaleBars_.Items(); }
  const ItemList& GetAllObservations() const { return allObservations_.Items(); }
  const ItemList& GetDistances() const { return distances_.Items(); }
  const ItemList& GetDirections() const { return directions_.Items(); }
  const ItemList& GetHeightDifferences() const { return heightDifferences_.Items(); }
  const ItemList& GetTriplets() const { return triplets_.Items(); }
  const ItemList& GetRelations() const { return relations_.Items(); }
  // Brings every list held by reference up to date.
  void SyncLists() const;

  // By item type id (132-135, 138-140, 143); null for others.
  const ItemList* GetListOfType(int typeId) const;
  // The list the item's class belongs in; null for others.
  const ItemList* GetListOf(const VeskItem& item) const;
  // By type name, case counting; null for other texts.
  const ItemList* GetListByTypeName(std::string_view typeName) const;
  // Directions, distances, height differences and triplets; not relations.
  std::size_t GetObservationCount() const;

  // An empty type name searches every object; names compare case-blind.
  VeskItem* FindByName(std::string_view typeName, std::string_view name, int mode) const;
  static VeskItem* FindInList(const ItemList& list, std::string_view name, int mode);
  // The Distance with the Direction's ends, or the Direction with the
  // Distance's; null otherwise.
  Observation* FindComplement(const Observation& observation) const;
  // Every observation joining the same two items, either way, in list order.
  std::vector<Observation*> GetObservationsBetween(const Observation& observation) const;
  // The parallel numbers of the observations joining the two items, in list
  // order; and setting them, when the count agrees (else nothing changes).
  std::vector<std::uint32_t> GetParallelNumbers(const VeskItem* a, const VeskItem* b) const;
  void SetParallelNumbers(const VeskItem* a, const VeskItem* b,
                          const std::vector<std::uint32_t>& numbers);
  // The names of the object's type list; null for other items.
  const NameSet* GetNamesOf(const VeskItem& item) const;

  // The observations starting at the item, by name; a DirectionDistance
  // gives its bound parts.
  ItemList GetObservationsFrom(const VeskItem& item) const;
  // Stations, points, scale bars, each followed by its observations.
  ItemList GetAllObjectsList() const;
  ItemList GetObjectsOfType(std::string_view typeName) const;
  void AppendItems(const ItemList* list, ItemList& items, bool withObservations) const;

  // Shortest and longest computed length of the list's observations of the
  // type name; 0 when none matches.
  static double MinComputedDistance(const ItemList& list, std::string_view typeName);
  static double MaxComputedDistance(const ItemList& list, std::string_view typeName);

  // New items with their defaults, added (mode 0) when `add` is set; null for
  // other type ids or when refused.
  VeskItem* CreateItem(int typeId, bool add);
  VeskItem* CreateObject(int typeId, bool add);
  VeskItem* CreateObservationOfType(int typeId, bool add);
  // A new observation between the items, added, its values those its ends
  // give; a refusal (a duplicate, or a direction or triplet with no station
  // at either end) is shown to the user and gives null.
  Observation* CreateObservation(int typeId, VeskItem* source, VeskItem* target);
  // Null for other type ids. Between two items a direction or triplet starts
  // at its station, and one with no station at either end throws
  // VeskException 61284.
  static std::unique_ptr<Observation> NewObservation(int typeId);
  static std::unique_ptr<Observation> NewObservation(int typeId, VeskItem* source,
                                                     VeskItem* target);
  // The Observation dialog on the observation (null: a new one) with the
  // value; false when it did not end with OK or no application shows it.
  bool AskObservationEnds(int value, VeskItem* observation);

  // Room for the items about to be added, as (type id, count): a large
  // import then grows no list or index step by step.
  void ReserveForAdding(std::initializer_list<std::pair<int, std::size_t>> countsByType);

  VeskItem* AddItem(std::unique_ptr<VeskItem> item, int mode);
  // Mode 1 asks the user about a taken name, mode 0 numbers the object on
  // from the names it shares a prefix with, and addRestoring keeps a free
  // name and numbers on only a taken one. Null when the object was dropped
  // (it then belongs to the dropped items); VeskException when no free name
  // fits the name's width.
  static constexpr int addRestoring = 2;
  Object* AddObject(std::unique_ptr<Object> object, int mode);
  // Null for a self-loop (deleted) or, with a non-zero mode, an observation
  // to a dropped object (dropped as well); a duplicate throws VeskException
  // 158 and is deleted.
  Observation* AddObservation(std::unique_ptr<Observation> observation, int mode);
  // Hands every item over to `target`: the objects first, with the name-
  // conflict question against the target's names, then the observations; an
  // observation to an object the user dropped is dropped too. This network
  // is empty afterwards, also when the user cancels a conflict (ConflictCancelled
  // passes on; what was not handed over yet is deleted).
  void MoveItemsTo(Network& target);
  // An item taken out coming back (undo): at the positions it had, with the
  // name it had and, for an observation, with the parallel numbers its ends'
  // observations had.
  Object* RestoreObject(std::unique_ptr<Object> object, const ItemPlacement& where);
  Observation* RestoreObservation(std::unique_ptr<Observation> observation,
                                  const ItemPlacement& where);
  // Where the item stands now: its positions and its ends' parallel numbers.
  ItemPlacement PlacementOf(const VeskItem& item) const;

  // Removed items go to the document with where they stood, which keeps
  // them for undo; each removal with what it takes along is one action
  // bracket of the document. A triplet removed outside undo and redo leaves
  // the parts the filters hide as observations of their own, unless it goes
  // with one of its ends; a part whose class already joins the ends the same
  // way stays in the triplet, which its removal keeps whole.
  bool RemoveObject(VeskItem* object);
  bool RemoveObservation(VeskItem* observation);
  void RemoveObservationsOf(const VeskItem* object);

  // An object takes part when its own flag is set and an observation that
  // takes part ends at it; an observation when it and both its ends do.
  bool IsInCalculation(const VeskItem& item) const;
  bool IsObjectInCalculation(const VeskItem& object) const;

  void ShiftAll(const Location& vector);
  // The object (observation) goes to the end of the all-objects (all-
  // observations) list, so that it is drawn last; false when the network
  // does not hold it.
  bool MoveToEnd(VeskItem& item);
  // Every Direction of the list with a Distance of the same ends becomes a
  // Triplet; a list other than the network's own gets the triplets in their
  // place. Returns the number made.
  int BuildTriplets(ItemList& list);
  int BuildTriplets();
  // A direction and a distance of the same ends that were never added, added
  // as the triplet BuildTriplets would make of them once added: numbered as
  // in a group the pair has left, the pair handed to the document as
  // removed. Null, the pair deleted, when the triplet is refused.
  Observation* AddPairAsTriplet(std::unique_ptr<Direction> direction, std::unique_ptr<Distance> distance);
  // Throws the VeskException 158 that refuses the observation as a duplicate.
  [[noreturn]] static void RefuseDuplicate(const Observation& observation);
  // Each item is named by its type and its position in the list.
  static void RenumberItems(const ItemList& list);
  // Mode 1 starts from the stored boundary, 0 from an empty extent, others
  // from `extent`; false (extent untouched) without objects, else whether a
  // bound changed.
  bool GetObjectExtent(Extent& extent, int mode) const;
  // The union of the symbol rectangles (factor 4) in plane `q` of the
  // objects whose device point in plane `p` lies in `r`; empty for none.
  Rect GetDeviceExtent(int p, const Rect& r, int q) const;
  // The location's horizontal component in `plane` (or vertical one in
  // `otherPlane`) becomes the mean of the objects' within `rect` around its
  // device point; a mean of 0 leaves it.
  void AlignToNeighbours(int plane, int otherPlane, Location& location, Rect rect,
                         bool horizontal) const;

  // Symbol (unless `symbolless`), error ellipses and name of a shown object,
  // as the parameter block asks.
  void DrawObjectExtras(DeviceContext& dc, Object& object, int plane, bool symbolless) const;
  // The observation's line (dash-dot-dot when highlighted) and a relation's
  // relative ellipse, unless the block filters it out.
  void DrawObservation(DeviceContext& dc, Observation& observation, int plane,
                       bool highlighted) const;

  // Every DirectionDistance becomes a Triplet; one whose triplet duplicates
  // another throws VeskException 158 (the pair is gone).
  void FixUpAfterLoad();
  // The all-objects, type and all-observations lists (triplets from version
  // 5, relations from 8), then the fix-up. A network is read fresh; a list
  // that does not match the network's items, an observation whose components
  // its class cannot hold and a duplicate observation are refused (an older
  // file leaves such observations out, with a message). Writing refuses what
  // reading would.
  void Serialize(Archive& ar) override;

  // A copy and the id of its original.
  struct CopiedItem {
    const VeskItem* copy;
    std::uint32_t originalId;
  };
  // A copy of every object and observation, the ends joined to the copies, in
  // a network of no document, for a calculation on another thread. Each copy
  // of an object or relation (what a calculation gives results for) goes to
  // `originals` with its original's id, assigned now where missing.
  std::unique_ptr<Network> CopyDetached(std::vector<CopiedItem>& originals) const;

  // The data file being imported or exported; null at other times.
  DataFileSpec* GetCurrentDataFile() const { return currentDataFile_; }
  void SetCurrentDataFile(DataFileSpec* dataFile) { currentDataFile_ = dataFile; }
  // The statistics of component kind 1-5; null for other kinds.
  RunningStats* GetImportStatistics(int kind);
  // Empties the statistics of the five kinds.
  void ResetImportStatistics();

 private:
  // Observations filed under their two ends, whichever way round.
  struct EndPair {
    const VeskItem* first;
    const VeskItem* second;
    EndPair() : first(nullptr), second(nullptr) {}
    EndPair(const VeskItem* a, const VeskItem* b) : first(std::min(a, b)), second(std::max(a, b)) {}
    bool operator==(const EndPair&) const = default;
  };
  struct EndPairHash {
    std::size_t operator()(const EndPair& ends) const;
  };
  using ObservationGroup = std::vector<Observation*>;

  // The ends that count for an observation: a DirectionDistance's are its
  // bound Direction's.
  static const Observation& EndsOf(const Observation& observation);
  void ReadLists(Archive& ar);
  void CheckBeforeWriting() const;
  // FixUpAfterLoad; with `leaveOutDuplicates` a triplet that duplicates
  // another is left out with a message instead of refused.
  void ConvertDirectionDistances(bool leaveOutDuplicates);
  // The document exactly as given, also none.
  struct ExactDocument {};
  Network(CVeskDoc* document, ExactDocument);
  ItemSequence* SequenceOf(const VeskItem& item);
  ItemSequence* SequenceOfType(int typeId);
  NameIndex* NamesOf(const VeskItem& item);
  const ObservationGroup* GroupBetween(const VeskItem* a, const VeskItem* b) const;
  // Into the lists and indexes, at `where` or at the ends; no checks.
  void FileObject(Object* object, const ItemPlacement* where);
  void FileObservation(Observation* observation, const ItemPlacement* where);
  void UnfileObject(VeskItem& object);
  // Empties every list and index; the items are no longer the network's.
  void UnfileAll();
  // The observation filed by its ends; one `appended` to the list goes last.
  void FileEnds(Observation* observation, bool appended);
  void UnfileEnds(Observation* observation, const VeskItem* from, const VeskItem* to);
  // Whether an observation of the network has the observation's class and
  // ends, the same way round.
  bool HasDuplicateOf(const Observation& observation) const;
  // Whether the observation may join: refuses a self-loop (false) and a
  // duplicate (VeskException 158).
  bool CheckInsertable(const Observation& observation) const;
  Object* InsertObject(std::unique_ptr<Object> object, int mode, const ItemPlacement* where);
  Observation* InsertObservation(std::unique_ptr<Observation> observation, int mode,
                                 const ItemPlacement* where);
  bool DetachObservation(Observation& observation);
  // RemoveObservation; a triplet leaves what the filters hide only with
  // `keepHiddenParts`.
  bool TakeOutObservation(Observation& observation, bool keepHiddenParts);
  void DetachFromTypeList(VeskItem& item);
  void Renumber(const ObservationGroup& group);
  // PlacementOf, where undo will want it to put the item back.
  ItemPlacement PlacementForUndo(const VeskItem& item) const;
  void HandRemoved(VeskItem* item, ItemPlacement where);
  // Whether removing the triplet leaves what the filters hide.
  bool KeepsHiddenParts(const Observation& observation) const;
  // Ends the owner's action bracket of a removal, recalculating when the
  // block calculates automatically.
  void CloseBracket(bool discard);
  // After an operation that took items out: the lists are current again,
  // unless undo or redo runs, which brings them up to date at its end.
  void SyncAfterRemoval() const;
  const ParameterBlock& Block() const;
  bool EllipsesMayBeDrawn() const;

  void ShortNameChanged(VeskItem& item, std::string_view oldName) override;
  void EndsChanged(Observation& observation, VeskItem* oldFrom, VeskItem* oldTo) override;

  CVeskDoc* document_;
  DataFileSpec* currentDataFile_ = nullptr;
  ItemSequence allObjects_, stations_, points_, scaleBars_;
  ItemSequence allObservations_, distances_, directions_, heightDifferences_, triplets_, relations_;
  NameIndex stationNames_, pointNames_, scaleBarNames_;
  // Each group and each object's observations in all-observations order.
  FlatMap<EndPair, ObservationGroup, EndPairHash> between_;
  FlatMap<const VeskItem*, ObservationGroup> atObject_;
  std::map<int, RunningStats> importStatistics_;
};

}  // namespace vesk
