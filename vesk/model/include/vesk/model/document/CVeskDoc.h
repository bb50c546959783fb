#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "vesk/model/document/PointerHolder.h"
#include "vesk/model/network/ItemPlacement.h"
#include "vesk/model/painting/Colour.h"
#include "vesk/model/painting/LogFont.h"

struct IDispatch;

namespace vesk {

class Action;
class ActionStack;
class Archive;
class Calculation;
class CalculationRun;
class DeviceContext;
class DocumentAutomation;
class Drawing;
class Network;
class Observation;
class ParameterBlock;
class PlanViewObserver;
class PlayGround;
class VeskItem;
class VeskObject;
class CVeskDoc;

// The page being printed, for page numbers.
struct PrintInfo {
  int currentPage = 1;
  int pageCount = 1;
};

// Heights of the printout's parts in logical units of the printing context.
struct PrintMetrics {
  int lineHeight = 0;
  int headerHeight = 0;  // 7 lines
  int footerHeight = 0;  // 9 lines
};

// A view (or anything else) that hears of the document's update hints.
class DocumentObserver {
public:
  virtual ~DocumentObserver() = default;
  virtual void OnUpdate(int hint, VeskObject* object) = 0;
  // Network and drawing were replaced by empty ones (DeleteContents): what
  // the observer kept of the old ones must go.
  virtual void OnContentsDeleted() {}
  // The item (null: every item of the model) leaves the model and may be
  // freed: the observer must no longer reach it. User-interface thread.
  virtual void OnItemsLeaving(const VeskItem* /*item*/) {}
};

// What the application's document framework does for a document: asking
// whether to save it, saving it, and its recent-file list.
class DocumentShell {
public:
  static constexpr int answerYes = 6;
  static constexpr int answerNo = 7;
  static constexpr int answerCancel = 2;

  virtual ~DocumentShell() = default;
  // Yes, No or Cancel to the question whether to save the modified document.
  virtual int AskToSave(const CVeskDoc& document) = 0;
  // Saves to the document's path name, asking for one when it is empty;
  // false when that failed or was cancelled.
  virtual bool SaveDocument(CVeskDoc& document) = 0;
  virtual void AddToRecentFiles(const std::string& pathName) = 0;
};

// The document: owner of the model's parts (frame, network, drawing), of the
// undo, redo and zoom stacks and of its calculations. Every change of the
// model passes through it: model code reports additions, removals and
// component moves, editing code calls ModifyWithUndo before a change and
// brackets a command in BeginAction / EndAction, and the document records the
// undo actions, sets the modified flag, starts a recalculation when automatic
// calculation is on and tells the views through UpdateViews. User-interface
// thread only, except where a calculation's worker is said to call.
class CVeskDoc {
public:
  // Action modes: nothing is recorded for undo in any but modeNormal.
  static constexpr int modeNormal = 0;
  static constexpr int modeSnapshot = 1;
  static constexpr int modeObjectIds = 2;  // model serialized with object ids
  static constexpr int modeUndoRedo = 3;
  static constexpr int modeDocumentFile = 4;

  // Update hints of UpdateViews.
  static constexpr int hintDeleted = -1;
  static constexpr int hintAdded = 1;
  static constexpr int hintChanged = 2;
  static constexpr int hintSelection = 10;
  static constexpr int hintCategory = 20;
  static constexpr int hintRefresh = 10000;
  // Only a 2-D view's zoom or plane changed, not the model: lists and trees
  // keep what they show.
  static constexpr int hintView = 30;
  static constexpr int hintCalculated = 10002;

  // The frame starts from a copy of the global default parameter block; the
  // network and the drawing are empty, the stacks too, the mode is 0.
  CVeskDoc();
  // Stops the document's calculations first, then frees stacks and model.
  ~CVeskDoc();
  CVeskDoc(const CVeskDoc&) = delete;
  CVeskDoc& operator=(const CVeskDoc&) = delete;

  // The innermost mode pushed; modeNormal when none is.
  int GetActionMode() const;
  void PushActionMode(int mode);
  // Popping with no mode pushed changes nothing.
  void PopActionMode();

  // The document's coordinate frame; null only while none is set.
  PlayGround* GetPlayGround() const { return playGround_.get(); }
  Network& GetNetwork() const { return *network_; }
  Drawing& GetDrawing() const { return *drawing_; }
  // Puts a model read elsewhere in place of the present one, which is deleted.
  void ReplaceModel(std::unique_ptr<PlayGround> playGround, std::unique_ptr<Network> network,
                    std::unique_ptr<Drawing> drawing);
  // No object in the network and no element in the drawing.
  bool IsModelEmpty() const;
  // The parameter block's lock: editing is disabled while it is set.
  bool IsLocked() const;
  // Asked by every path that would edit the document: while it is locked,
  // the status bar says so and how to unlock it, and the answer is true.
  bool RefuseWhileLocked() const;

  ActionStack& GetUndoStack() const { return *undoStack_; }
  ActionStack& GetRedoStack() const { return *redoStack_; }
  ActionStack& GetZoomStack() const { return *zoomStack_; }
  // Empties the three stacks, deleting their actions (after a save).
  void ClearActionStacks();
  // Replaces network and drawing by empty ones; the frame and its settings
  // stay. The observers hear of it. Inside a snapshot bracket the snapshot
  // undoes it.
  void EmptyModel();
  // Empties the stacks, then the model (EmptyModel).
  void DeleteContents();

  // The document file: header, frame, network and drawing, in action mode 4.
  void Serialize(Archive& ar);
  // Frame, network and drawing without the header, in action mode 2 (object
  // ids): the form of undo snapshots.
  void SerializeModel(Archive& ar);
  // After each item a loading archive of file version 7 or later read: the
  // application host's progress bar shows the part of the archive read, moved
  // only when the whole percent changes.
  void StepProgress(const Archive& ar);

  const std::string& GetTitle() const { return title_; }
  // Also the frame of the 2-D view shows it.
  void SetTitle(std::string_view title);
  const std::string& GetPathName() const { return pathName_; }
  // With `addToRecent` the path also joins the recent-file list.
  void SetPathName(std::string_view pathName, bool addToRecent);
  // The shell is borrowed; null: none (nothing is asked or saved).
  void SetShell(DocumentShell* shell) { shell_ = shell; }

  // Observers are borrowed; each removes itself before it goes.
  void AddObserver(DocumentObserver* observer);
  void RemoveObserver(DocumentObserver* observer);
  // The only update of all views: every observer hears the hint, then the
  // document is marked modified when asked.
  void UpdateViews(bool modified, int hint, VeskObject* object);
  // The document's 2-D views, borrowed; the first is the one the selection,
  // snapshots and calculations work through.
  void AddPlanView(PlanViewObserver* view);
  void RemovePlanView(PlanViewObserver* view);
  PlanViewObserver* GetPlanView() const;

  bool IsModified() const { return modified_; }
  // A change made outside the undo records (the text font, say) marks the
  // document modified for good: closing asks even when the undo stack is
  // empty. Clearing forgets every change.
  void SetModifiedFlag(bool modified);

  // Recording changes; each does its recording only in action mode 0.
  //
  // Pushes a new action on the undo stack and empties the redo stack.
  void RecordAction(std::unique_ptr<Action> action);
  // Before `object` (null: the frame and its parameter block) changes: the
  // action keeps a copy of its values; bracketed when automatic calculation
  // is on, unless `noBracket`.
  void ModifyWithUndo(VeskObject* object, bool noBracket);
  // After an item entered the network or the drawing; `before` holds the
  // parallel numbers its ends' observations had without it, which undo gives
  // back.
  void ObjectAdded(VeskItem* item, ItemPlacement before = {});
  // After an item left the model, which hands it over with where it stood:
  // an undo action keeps both (mode 0); during undo or redo the action that
  // removed it takes them (TakeReleasedItem); in other modes the item is
  // deleted at once. It leaves the selections of the 2-D views first.
  void ObjectRemoved(std::unique_ptr<VeskItem> item, ItemPlacement where = {});
  void RemoveFromSelections(const VeskItem* item);
  // Components of `source` of the kind (0: all) moved into `target` from the
  // ascending positions they had in `source` (empty: not known).
  void ComponentsMoved(Observation* target, Observation* source, int kind,
                       std::vector<std::size_t> sourcePositions = {});
  // The item that left the model while undo or redo ran, with where it stood;
  // a null item when the document does not hold it.
  struct ReleasedItem {
    std::unique_ptr<VeskItem> item;
    ItemPlacement where;
  };
  ReleasedItem TakeReleasedItem(const VeskItem* item);
  // Deletes what undo or redo released and no action took.
  void DiscardReleasedItems();

  // The action bracket: actions recorded inside go to a group. Closing the
  // outermost runs the calculation when `recalculate` (else aborts a running
  // one), then keeps one action as it is, several as a group, or with
  // `discard` none. 0 when nothing was kept, else 1; 1 for inner brackets
  // and outside mode 0.
  void BeginAction();
  int EndAction(bool recalculate, bool discard);
  // Closes the innermost bracket taking back, newest first, every change
  // recorded since it opened: the model is as it was at BeginAction and no
  // undo step is left of it. The views refresh.
  void TakeBackAction();

  // The snapshot bracket around changes that may rebuild the model: the whole
  // model is written to a snapshot action on the undo stack, and mode 1 holds
  // until the end. Ending with `discard` drops exactly that snapshot, else
  // the redo stack is emptied.
  void BeginSnapshot();
  void EndSnapshot(bool discard);
  // Ends the bracket as cancelled: the model is read back from its snapshot
  // (the views refresh), whatever the bracket changed, and the snapshot is
  // dropped.
  void CancelSnapshot();
  // Undo or redo of a snapshot (mode 3): the present model goes into a new
  // snapshot, which is returned in place of the old one, and the old one's
  // model is read back. A read that fails keeps the model and returns the old
  // action, reported.
  std::unique_ptr<Action> ReplaySnapshot(std::unique_ptr<Action> old);
  // Reads the snapshot's model in place of the present one; false, with model
  // and ids unchanged, when the file cannot be read.
  bool RestoreSnapshot(const Action& snapshot);
  // The selection of the 2-D view held by ids while the model may be rebuilt,
  // and resolved again; the view returns to select mode each time.
  void SaveSelection();
  void RestoreSelection();

  // Executes the head of `from` and pushes it on `to`; the views refresh.
  void UndoRedo(ActionStack& from, ActionStack& to);
  void OnEditUndo();
  void OnEditRedo();
  bool CanUndo() const;
  bool CanRedo() const;

  // Runs the adjustment inside a snapshot bracket: on a worker when threaded
  // calculation is on (waiting for its end with `wait`), else here. 1 on
  // success (and for a worker not waited for); a failed calculation here
  // leaves no snapshot.
  int CalculateDocument(bool wait);
  // The adjustment on this thread by the document's own calculation object,
  // outside any snapshot: it leaves no undo step. Whether it succeeded.
  bool CalculateHere();
  // Aborts the running worker of this document and removes the snapshot
  // taken for it; the action modes and other actions stay.
  void AbortRunningCalculation();
  // The calculation object of the user-interface thread, made anew.
  void CreateCalculation();
  void PrepareCalculation();
  // A worker of this document runs and was not asked to abort.
  bool IsCalculating() const;
  // User-interface thread: applies the results of workers that succeeded
  // and forgets every ended worker but the calculation object of the last,
  // which is kept (with the files of its run) until the next calculation or
  // the document's end; whether results were applied.
  bool CollectCalculationResults();
  // Class-wide switch: calculations run on a worker while it is non-zero.
  static int* GetThreadedCalculation();

  // Converts network, drawing and parameter block to the length unit: every
  // coordinate times the factor, kept to a thousandth of the smaller unit;
  // measured distances and height differences and the error ellipses times
  // the factor; the zoom factors follow, so that the picture stays as it was.
  void ChangeUnits(int unit);
  // A parameter file's settings, as one undo step: the model is converted to
  // their length unit first (ChangeUnits), then the block takes them; the
  // lock stays as the document has it. The unit the document had before.
  int TakeParameters(const ParameterBlock& parameters);
  // The own and import standard-deviation models of the distance and
  // height-difference components of every observation converted to
  // `newUnit`, each observation's change undoable; angles are kept.
  void ScaleObservationStdDevModels(int newUnit);
  // World box of the network (which 1), the drawing (2) or both (3), started
  // from the stored boundary (extend) or from nothing; when something was
  // found the block takes it, widened, as its boundary.
  bool GetExtent(int which, bool extend);
  // Asks in turn whether to renumber the stations and the points in list
  // order, inside a snapshot bracket dropped when neither was confirmed;
  // whether one was.
  bool ReorganizeDocument();
  // For each item an observation of the type id between `object` and it.
  void CreateObservationsWith(VeskItem* object, bool objectIsSource,
                              const std::vector<VeskItem*>& items, int typeId);

  // Before closing: true when the document may close. Asks whether to save
  // unless every change since the last save was undone.
  bool SaveModified();

  // The document's automation object ("Title", "PathName", "Visible",
  // "Close"), AddRef'd for the caller.
  IDispatch* GetAutomationObject();
  // Automation "Close": saves first when `save`, to `pathName` when one is
  // given; then closes the frame of the 2-D view, unsaved changes dropped.
  // False, and the document stays open, when the save failed.
  bool CloseFromAutomation(bool save, const std::string* pathName);

  // --- Document file (DocumentFile.cpp) ---
  // Puts a network (drawing) read from the archive, or a new empty one
  // without an archive, in place of the present one; a failed read throws
  // and leaves the present one.
  void ReadNetwork(Archive* ar);
  void ReadDrawing(Archive* ar);
  // The header of the document file: the font and colour of texts in views
  // and printouts.
  static LogFont DefaultTextFont();
  LogFont textFont = DefaultTextFont();
  Colour textColour = 9;
  // --- end of the document file's block ---

  // Selects the text font, scaled for the context, and sets the text colour;
  // the font selected before.
  LogFont SelectTextFont(DeviceContext& dc, double scale);
  // Before printing: black and white from the block's switch or a two-colour
  // device, the frame's mapping mode, and the line, header and footer
  // heights of the text font.
  void PreparePrinting(DeviceContext& dc);
  const PrintMetrics& GetPrintMetrics() const { return printMetrics_; }
  // One part of a printed page in the text font: 0 path and page number,
  // 1 project, task and date, 2 and 3 the plane's upper and lower corners,
  // 4 unit, legend and plane name, 5 unit and legend (a printed list), 6 the
  // error-ellipse legend (when ellipses are shown). Other parts draw nothing.
  void PrintReportPart(int part, DeviceContext& dc, int plane, const PrintInfo* info);

  // Whether the current printout is in black and white.
  bool GetBlackAndWhite() const { return blackAndWhite_; }
  void SetBlackAndWhite(bool on) { blackAndWhite_ = on; }

private:
  // The first worker of this document that was not asked to abort.
  CalculationRun* ActiveRun() const;
  void StartCalculationThread();
  void NotifyCalculationEnd(bool success);
  void RemoveSnapshotOf(std::uint32_t holderId);
  void MarkModifiedByRecord() { modified_ = true; }
  void RecordItemChange(int code, VeskItem* item, std::unique_ptr<VeskItem> removed,
                        ItemPlacement placement);
  // The 2-D views select nothing: their selections named a model that goes.
  void ForgetSelections();

  std::vector<int> actionModes_;
  std::unique_ptr<ActionStack> savedUndoStack_;
  // Holder ids of the snapshots of the open snapshot brackets, innermost last.
  std::vector<std::uint32_t> openSnapshots_;
  int actionDepth_ = 0;
  // For each open action bracket, innermost last, how many actions the group
  // held when it opened.
  std::vector<std::size_t> bracketStarts_;
  std::unique_ptr<PlayGround> playGround_;
  std::unique_ptr<Network> network_;
  std::unique_ptr<Drawing> drawing_;
  std::unique_ptr<ActionStack> undoStack_;
  std::unique_ptr<ActionStack> redoStack_;
  std::unique_ptr<ActionStack> zoomStack_;
  std::unique_ptr<Calculation> calculation_;
  std::vector<std::unique_ptr<CalculationRun>> runs_;
  std::shared_ptr<Calculation> lastWorkerCalculation_;
  std::vector<ReleasedItem> released_;
  std::vector<DocumentObserver*> observers_;
  // Guards the view list against a worker's completion call.
  mutable std::mutex planViewMutex_;
  std::vector<PlanViewObserver*> planViews_;
  // One held selection per open snapshot bracket or replay, innermost last.
  std::vector<std::vector<PointerHolder>> heldSelections_;
  DocumentShell* shell_ = nullptr;
  DocumentAutomation* automation_ = nullptr;  // one reference held
  std::string title_;
  std::string pathName_;
  bool modified_ = false;
  bool unrecordedChange_ = false;
  bool monochromePrinter_ = false;
  // The percent of the file being read that the progress bar shows; -1 none.
  int progressPercent_ = -1;
  PrintMetrics printMetrics_;
  bool blackAndWhite_ = false;
};

}  // namespace vesk
