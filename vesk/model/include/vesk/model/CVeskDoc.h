#pragma once

#include <memory>
#include <vector>

namespace vesk {

class Observation;
class PlayGround;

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

  // Components of `source` of the kind (0: all) moved into `target`. Undo
  // records the move once it exists; until then nothing is kept.
  void ComponentsMoved(Observation* target, Observation* source, int kind);

  // Whether the current printout is in black and white.
  bool GetBlackAndWhite() const { return blackAndWhite_; }
  void SetBlackAndWhite(bool on) { blackAndWhite_ = on; }

private:
  std::vector<int> actionModes_;
  std::unique_ptr<PlayGround> playGround_;
  bool blackAndWhite_ = false;
};

}  // namespace vesk
