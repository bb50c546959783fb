#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "vesk/model/Colour.h"
#include "vesk/model/LogFont.h"

namespace vesk {

class Archive;
class Drawing;
class Network;
class Observation;
class PlayGround;
class VeskItem;
class VeskObject;

// A view (or anything else) that hears of the document's update hints.
class DocumentObserver {
public:
  virtual ~DocumentObserver() = default;
  virtual void OnUpdate(int hint, VeskObject* object) = 0;
};

// The document: owner of the model's parts and of the action mode that tells
// model code what the current change is.
class CVeskDoc {
public:
  // Action modes.
  static constexpr int modeNormal = 0;
  static constexpr int modeSnapshot = 1;
  static constexpr int modeObjectIds = 2;  // model serialized with object ids
  static constexpr int modeUndoRedo = 3;
  static constexpr int modeDocumentFile = 4;

  // The frame starts from a copy of the global default parameter block.
  CVeskDoc();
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

  // The document file: header, frame, network and drawing, in action mode 4.
  void Serialize(Archive& ar);
  // Frame, network and drawing without the header, in action mode 2 (object
  // ids): the form of undo snapshots.
  void SerializeModel(Archive& ar);

  // The title the frames show.
  const std::string& GetTitle() const { return title_; }
  void SetTitle(std::string_view title) { title_ = title; }

  // Observers are borrowed; each removes itself before it goes.
  void AddObserver(DocumentObserver* observer);
  void RemoveObserver(DocumentObserver* observer);
  // Marks the document modified when asked and tells every observer the hint.
  void UpdateViews(bool modified, int hint, VeskObject* object);
  bool IsModified() const { return modified_; }

  // The snapshot bracket around changes that may rebuild the model: action
  // mode 1 while it is open. Undo records the snapshot once it exists.
  void BeginSnapshot();
  void EndSnapshot(bool discard);

  // An item joined the network; the document is modified. Undo records the
  // change once it exists.
  void ObjectAdded(VeskItem* item);
  // An item left the network and is handed over; until undo keeps removed
  // items it is deleted.
  void ObjectRemoved(std::unique_ptr<VeskItem> item);

  // Components of `source` of the kind (0: all) moved into `target`. Undo
  // records the move once it exists; until then nothing is kept.
  void ComponentsMoved(Observation* target, Observation* source, int kind);
  // The own standard-deviation models of the network's observations converted
  // to `newUnit`, each change undoable. Until undo can record the changes,
  // nothing is converted.
  void ScaleObservationStdDevModels(int newUnit);

  // Whether a calculation works on the model (its worker writes the error
  // ellipses). No calculation runs in this build yet.
  bool IsCalculating() const { return false; }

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

  // Whether the current printout is in black and white.
  bool GetBlackAndWhite() const { return blackAndWhite_; }
  void SetBlackAndWhite(bool on) { blackAndWhite_ = on; }

private:
  std::vector<int> actionModes_;
  std::unique_ptr<PlayGround> playGround_;
  std::unique_ptr<Network> network_;
  std::unique_ptr<Drawing> drawing_;
  std::vector<DocumentObserver*> observers_;
  std::string title_;
  bool modified_ = false;
  bool blackAndWhite_ = false;
};

}  // namespace vesk
