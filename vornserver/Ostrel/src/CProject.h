#pragma once

#include <array>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "brevic/IBrevic.h"
#include "com/com_bstr.h"
#include "com/dispatch_table.h"
#include "com/error.h"
#include "com/errorinfo.h"
#include "com/events.h"
#include "com/object.h"
#include "com/ptr.h"
#include "corvane/IDataConnection.h"
#include "DeferredRelease.h"
#include "EngineFields.h"
#include "FieldSnapshot.h"
#include "ItemFiling.h"
#include "NetworkEntries.h"
#include "ProjectFeedback.h"
#include "RecordValues.h"
#include "ostrel/IProject.h"
#include "project/project.h"

namespace ostrel {

// The Project control. It owns its engine project and the Feedback of its
// runs, and is that Feedback's sink: the engine's lines come back as its
// Feedback event. The Objects record and the extra collection are aggregated
// inner objects: QueryInterface for IBrevic and IBrevics reaches them.
//
// Inner objects are held by their inner IUnknown only; their interfaces are
// asked for per call, since each such pointer counts on the Project itself.
class CProject : public com::Object<com::DispatchImpl<IProject>,
                                    com::SupportErrorInfoImpl<IProject::iid>,
                                    com::ConnectionPointContainerImpl>,
                 public feedback::FeedbackSink {
public:
  CProject();
  ~CProject() override;

  HRESULT get_Property(BSTR name, VARIANT* pVal) override;
  HRESULT put_Property(BSTR name, VARIANT newVal) override;
  HRESULT Items(LONG type, IBrevics** ppItems) override;
  HRESULT Calculate(SHORT mode, SHORT* retVal) override;
  HRESULT ShowDetails() override;
  HRESULT HideDetails() override;
  HRESULT SendFeedback(BSTR str) override;
  HRESULT get_LBound(SHORT coord, double* pVal) override;
  HRESULT get_UBound(SHORT coord, double* pVal) override;
  HRESULT AddItem(BSTR sType, IDispatch* pVal) override;
  HRESULT AddNetwork(IDispatch* pVal) override;
  HRESULT RemoveAll() override;
  HRESULT Objects(IBrevic** ppItem) override;
  HRESULT SaveAs(BSTR fileName) override;
  HRESULT LoadFrom(BSTR fileName, VARIANT* pKey) override;
  HRESULT CheckInput(SHORT* retVal) override;
  HRESULT DoInput(VARIANT sType, VARIANT Index) override;
  HRESULT get_Results(SHORT Index, VARIANT* pVal) override;
  HRESULT Fields(SHORT Index, BSTR* pVal) override;

  void sendFeedback(std::string_view line) override;

  // Replaces the engine project by a fresh one that keeps `istat` and `dim`.
  void NewProject();

  // Weights of the a-priori deviations of approximate and fixed coordinates.
  struct Weights {
    double stationLocFix = 12700.0;
    double stationLocApx = 10000.0;
    double stationRotFix = 12700.0;
    double stationRotApx = 0.1;
    double targetLocFix = 12700.0;
    double targetLocApx = 1000.0;
  };

protected:
  HRESULT finalConstruct() override;
  HRESULT queryOther(REFIID riid, void** ppv) override;

private:
  com::ComPtr<IBrevic> objects();
  // The type collection of index 0 to 7; E_POINTER when its creation failed.
  IBrevics& collection(int typeIndex);
  // Files what AddItem files into `filing`; `depth` guards against records that hold themselves.
  HRESULT addItem(std::string_view type, IBrevic* record, int depth, ItemFiling& filing);
  // The collection's and the shape's string ids a type name stands for (0 for
  // none). Clients file thousands of records under a handful of names: the
  // names of types are looked up once.
  struct NamedType {
    int collection = 0;
    int shape = 0;
  };
  NamedType typeNamed(std::string_view name);
  // The UTF-8 text of AddItem's type name.
  const std::string& typeText(BSTR type);
  // A record filed under a type's name, and (it may be a group of them) the
  // records under it; `identity` is the record's, `fields` too when read for
  // a network's checks (else null).
  void addTopTypedItem(IBrevic* record, int stringId, int depth, ItemFiling& filing);
  void addTypedItem(IBrevic* record, const RecordIdentity& identity, const EngineFields* fields, int stringId,
                    int depth, ItemFiling& filing);
  // An object record's name is known to the filing's later records.
  static void registerObject(const RecordIdentity& identity, IBrevic* record, ItemFiling& filing);
  void addComposite(IBrevic* record, bool topLevel, int depth, ItemFiling& filing);
  // Each field of a composite, read one by one.
  void addCompositeFields(IBrevic* record, bool topLevel, int depth, ItemFiling& filing);
  // A composite's parts when it holds its observations alone, under the names
  // of their types; false, filing nothing, for any other record.
  bool addObservationParts(IBrevic* record, bool topLevel, int depth, ItemFiling& filing);
  // One field of a composite: an item of a type it names, or (at the top) a
  // composite below.
  void addPart(std::string_view key, const VARIANT& value, bool topLevel, int depth, ItemFiling& filing);
  void addNetworkType(std::string_view name, IBrevic* entries, ItemFiling& filing);
  // How the entries of the group of that name are filed.
  EntryShape entryShape(std::string_view group);
  // Whether the group's first entry is filed as it is (see ClearEntryOf), and
  // so the group read ahead: for observations (`names` the names known) or
  // for objects (null).
  static bool readAhead(const EntryShape& shape, IBrevic* entries, const ItemFiling& filing,
                        const ItemFiling::Names*& names);
  // The entry at `index` of a network's group, `read` its record when read
  // already (else null).
  void addNetworkEntry(std::string_view name, IBrevic* entries, LONG index, IBrevic* read, ItemFiling& filing);
  // Files the entry, its object's name taken over.
  void fileClearEntry(ClearEntry& clear, ItemFiling& filing);
  // Rethrows a failure to file the entry named after it: `key` is its key,
  // or null to ask the group for it.
  [[noreturn]] static void rethrowAboutEntry(std::string_view name, IBrevic* entries, LONG index, com::ComBSTR key,
                                             const com::ComError& failure);
  static bool endsKnown(const RecordIdentity& identity, ItemFiling& filing);
  // Runs `walk`, which files into `filing`, then files the objects it
  // planned: all of it or, when it fails on the way, none of it.
  template <class Walk>
  HRESULT filed(ItemFiling& filing, Walk&& walk);
  void fileItem(int type, IBrevic* record, ItemFiling& filing);
  void fileObjects(const ItemFiling& filing);
  // Takes out what the filing put into the type collections.
  void unfileItems(const ItemFiling& filing);
  HRESULT extremeCoordinate(SHORT coord, bool maximum, double* pVal);

  // A new engine project that keeps `istat` and `dim`, and putting one in
  // place of the current.
  std::unique_ptr<project> freshProject();
  void install(std::unique_ptr<project> fresh);
  // Moving records into the engine project (all types: 0, or the failing
  // allocation's code), one type, or one record.
  using TypeRecords = std::vector<com::ComPtr<IBrevic>>;
  int moveAll();
  TypeRecords readType(int type);
  // A type's records from `begin` up to `end`.
  struct RecordRun {
    int type;
    std::size_t begin;
    std::size_t end;
  };
  // Every record into its rows of `run`, checked first.
  void moveRecords(project& run, const std::array<TypeRecords, TYPE_COLLECTION_COUNT>& records);
  // The runs the records are shared out in between threads; none when they
  // are few, or not all the module's own.
  static std::vector<RecordRun> sharedRuns(const std::array<TypeRecords, TYPE_COLLECTION_COUNT>& records);
  void moveType(project& run, int type, const TypeRecords& records);
  // `feedback` (may be null) hears why a name was refused.
  void moveRecord(project& run, int type, LONG index, const EngineFields& record, Feedback* feedback);
  static std::pair<edit_mes*, int> measurementRows(const project& run, int type);
  void refuseMergedNames(const TypeRecords& stations, const TypeRecords& points);
  // Refuses (com::ComError naming the record) a record whose values the
  // engine could not read.
  void checkRecord(int type, LONG index, const EngineFields& fields, IBrevic* record);
  void checkType(int type, const TypeRecords& records);
  LONG countOf(int type);
  com::ComPtr<IBrevic> recordAt(int type, LONG index);
  // The run name: "Vorn" in the Project's folder, where the run writes its files.
  std::string runName() const;

  // The data connection of SaveAs and LoadFrom, created on first use.
  HRESULT EnsureConnection();
  // The Project's items filed into a new network record.
  com::ComPtr<IBrevic> networkOfItems();

  static int RunVorn(int mode, project& run);
  void writeBack();

  ProjectFeedback feedback_;  // outlives project_, which points at it
  std::unique_ptr<project> project_;
  Weights weights_;
  std::string folder_;  // empty: the current directory
  std::array<com::ComPtr<IBrevics>, TYPE_COLLECTION_COUNT> collections_;
  com::ComPtr<IUnknown> objectsInner_;
  com::ComPtr<IUnknown> collectionInner_;
  com::ConnectionPoint* events_ = nullptr;
  com::ComPtr<IDataConnection> connection_;
  std::vector<std::pair<std::string, NamedType>> typeNames_;
  // AddItem's plan, empty between calls, and the type names it was given
  // lately with their UTF-8 texts.
  ItemFiling addFiling_;
  std::vector<std::pair<std::u16string, std::string>> typeTexts_;
  // The network LoadFrom imported, let go after the filing; last, so that it
  // is waited for before anything else of the Project goes.
  DeferredRelease importedRelease_;
};

}  // namespace ostrel
