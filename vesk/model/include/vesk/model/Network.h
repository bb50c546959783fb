#pragma once

#include <array>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "vesk/model/Geometry.h"
#include "vesk/model/Location.h"
#include "vesk/model/RunningStats.h"
#include "vesk/model/VeskObject.h"

namespace vesk {

class CVeskDoc;
class DeviceContext;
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
class Network : public VeskObject {
 public:
  static const RuntimeClass classInfo;

  explicit Network(CVeskDoc* document = nullptr);
  ~Network() override;
  Network(const Network&) = delete;
  Network& operator=(const Network&) = delete;
  const RuntimeClass& GetRuntimeClass() const override { return classInfo; }
  CVeskDoc* GetDocument() const { return document_; }

  const ItemList& GetAllObjects() const { return allObjects_; }
  const ItemList& GetStations() const { return stations_; }
  const ItemList& GetPoints() const { return points_; }
  const ItemList& GetScaleBars() const { return scaleBars_; }
  const ItemList& GetAllObservations() const { return allObservations_; }
  const ItemList& GetDistances() const { return distances_; }
  const ItemList& GetDirections() const { return directions_; }
  const ItemList& GetHeightDifferences() const { return heightDifferences_; }
  const ItemList& GetTriplets() const { return triplets_; }
  const ItemList& GetRelations() const { return relations_; }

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
  // Every observation joining the same two items, either way.
  std::vector<Observation*> GetObservationsBetween(const Observation& observation) const;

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
  // A new observation between the items, added; a refusal is shown to the
  // user and gives null.
  Observation* CreateObservation(int typeId, VeskItem* source, VeskItem* target);
  static std::unique_ptr<Observation> NewObservation(int typeId);
  // The Observation dialog on the observation (null: a new one) with the
  // value; false when it did not end with OK or no application shows it.
  bool AskObservationEnds(int value, VeskItem* observation);

  VeskItem* AddItem(std::unique_ptr<VeskItem> item, int mode);
  // Mode 1 asks the user about a taken name, mode 0 numbers the object on
  // from the names it shares a prefix with, and addRestoring (an object
  // coming back by undo) keeps a free name and numbers on only a taken one.
  // Null when the object was dropped (it then belongs to the dropped items).
  static constexpr int addRestoring = 2;
  Object* AddObject(std::unique_ptr<Object> object, int mode);
  // Null for a self-loop (deleted) or, with a non-zero mode, an observation
  // to a dropped object (dropped as well); a duplicate throws VeskException
  // 158 and is deleted.
  Observation* AddObservation(std::unique_ptr<Observation> observation, int mode);

  // Removed items go to the document, which keeps them for undo; each removal
  // with what it takes along is one action bracket of the document.
  bool RemoveObject(VeskItem* object);
  bool RemoveObservation(VeskItem* observation);
  void RemoveObservationsOf(const VeskItem* object);

  // An object takes part when its own flag is set and an observation that
  // takes part ends at it; an observation when it and both its ends do.
  bool IsInCalculation(const VeskItem& item) const;
  bool IsObjectInCalculation(const VeskItem& object) const;
  // The objects that take part, found in one pass over the observations, for
  // work on the whole network, where asking each object would be quadratic.
  std::unordered_set<const VeskItem*> GetObjectsInCalculation() const;

  void ShiftAll(const Location& vector);
  // Every Direction of the list with a Distance of the same ends becomes a
  // Triplet; a list other than the network's own gets the triplets in their
  // place. Returns the number made.
  int BuildTriplets(ItemList& list);
  int BuildTriplets() { return BuildTriplets(allObservations_); }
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

  // Every DirectionDistance becomes a Triplet.
  void FixUpAfterLoad();
  // The all-objects, type and all-observations lists (triplets from version
  // 5, relations from 8), then the fix-up. A network is read fresh; a list
  // that does not match the network's items is refused.
  void Serialize(Archive& ar) override;

  // A copy of every object and observation, the ends joined to the copies, in
  // a network of no document, for a calculation on another thread. Each
  // copy's original id (assigned now where missing) goes to `originals`.
  std::unique_ptr<Network> CopyDetached(
      std::unordered_map<const VeskItem*, std::uint32_t>& originals) const;

  // The data file being imported or exported; null at other times.
  DataFileSpec* GetCurrentDataFile() const { return currentDataFile_; }
  void SetCurrentDataFile(DataFileSpec* dataFile) { currentDataFile_ = dataFile; }
  // The statistics of component kind 1-5; null for other kinds.
  RunningStats* GetImportStatistics(int kind);
  // Empties the statistics of the five kinds.
  void ResetImportStatistics();

 private:
  void ReadLists(Archive& ar);
  // The document exactly as given, also none.
  struct ExactDocument {};
  Network(CVeskDoc* document, ExactDocument);
  ItemList* MutableListOf(const VeskItem& item);
  bool InsertObservation(Observation& observation);
  bool DetachObservation(Observation& observation);
  void DetachFromTypeList(VeskItem& item);
  void Renumber(const std::vector<Observation*>& group);
  void TakeOut(ItemList& list, const VeskItem* item);
  void HandRemoved(VeskItem* item);
  // Ends the owner's action bracket of a removal, recalculating when the
  // block calculates automatically.
  void CloseBracket(bool discard);
  const ParameterBlock& Block() const;
  bool EllipsesMayBeDrawn() const;

  CVeskDoc* document_;
  DataFileSpec* currentDataFile_ = nullptr;
  ItemList allObjects_, stations_, points_, scaleBars_;
  ItemList allObservations_, distances_, directions_, heightDifferences_, triplets_, relations_;
  std::map<int, RunningStats> importStatistics_;
};

}  // namespace vesk
