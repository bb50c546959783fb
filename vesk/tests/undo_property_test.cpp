// Random edits of a document: every undo step gives back the document of the
// step before it and every redo step the one after, byte for byte, and every
// document on the way saves and reads back to itself. VESK_UNDO_SEQUENCES
// sets how many seeded sequences run, VESK_UNDO_FIRST the seed of the first.
#include <cstdlib>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "DocumentTesting.h"
#include "UndoTesting.h"
#include "vesk/model/document/ActionStack.h"
#include "vesk/model/items/ObservationClasses.h"
#include "vesk/model/items/ScaleBar.h"
#include "vesk/model/items/VeskException.h"

namespace vesk::test {
namespace {

constexpr int editsPerSequence = 50;

// The sequences exercise no threads: under ThreadSanitizer a few suffice.
#if defined(__SANITIZE_THREAD__)
constexpr int defaultSequences = 10;
#else
constexpr int defaultSequences = 20;
#endif

int FromEnvironment(const char* name, int fallback) {
  const char* set = std::getenv(name);
  return set ? std::max(0, std::atoi(set)) : fallback;
}

class RandomEdits {
public:
  RandomEdits(CVeskDoc& document, FakePlanView& view, std::uint64_t seed)
      : document_(document), view_(view), random_(seed) {}

  // What the edits were, for a failure's message.
  const std::string& Log() const { return log_; }

  // One edit, or a bracket of a few, or an undo or a redo; its name.
  std::string Edit() {
    const int edit = Pick(18);
    static const char* const names[] = {"add-object", "add-object", "add-object", "add-observation",
                                        "add-observation", "add-observation", "remove-object",
                                        "remove-observation", "modify-object", "modify-observation",
                                        "swap-components", "filters", "snapshot", "bracket", "undo",
                                        "redo", "part-beside-triplet", "remove-triplet"};
    log_ += std::string(names[edit]) + " ";
    switch (edit) {
      case 0:
      case 1:
      case 2: AddObject(); break;
      case 3:
      case 4:
      case 5: AddObservation(); break;
      case 6: Remove(Net().GetAllObjects()); break;
      case 7: Remove(Net().GetAllObservations()); break;
      case 8: ModifyObject(); break;
      case 9: ModifyObservation(); break;
      case 10: SwapComponents(); break;
      case 11: ToggleFilters(); break;
      case 12: Snapshot(); break;
      case 13: Bracket(); break;
      case 14:
        if (document_.CanUndo()) document_.OnEditUndo();
        break;
      case 15:
        if (document_.CanRedo()) document_.OnEditRedo();
        break;
      case 16: AddPartBesideTriplet(); break;
      default: Remove(Net().GetTriplets()); break;
    }
    SelectSome();
    return names[edit];
  }

private:
  Network& Net() { return document_.GetNetwork(); }
  int Pick(int count) { return std::uniform_int_distribution<int>(0, count - 1)(random_); }
  template <class T>
  T* Any(const std::vector<T*>& items) {
    return items.empty() ? nullptr : items[static_cast<std::size_t>(Pick(static_cast<int>(items.size())))];
  }

  void AddObject() {
    std::unique_ptr<Object> object;
    switch (Pick(3)) {
      case 0: object = std::make_unique<Station>(); break;
      case 1: object = std::make_unique<Point>(); break;
      default: object = std::make_unique<ScaleBar>(); break;
    }
    static const char* const prefixes[] = {"S", "P", "p", "Q", "P0"};
    object->SetName(prefixes[Pick(5)] + std::to_string(Pick(12)), 3);
    object->position.SetXYZ(Pick(100), Pick(100), Pick(10));
    Net().AddObject(std::move(object), Pick(2));
  }

  void AddObservation() {
    VeskItem* from = Any(Net().GetAllObjects());
    VeskItem* to = Any(Net().GetAllObjects());
    if (!from || !to) return;
    try {
      std::unique_ptr<Observation> observation;
      switch (Pick(5)) {
        case 0: observation = std::make_unique<Direction>(from, to); break;
        case 1: observation = std::make_unique<Distance>(from, to); break;
        case 2: observation = std::make_unique<Triplet>(from, to); break;
        case 3: observation = std::make_unique<HeightDifference>(from, to); break;
        default: observation = std::make_unique<Relation>(from, to); break;
      }
      if (Measurement* component = observation->GetComponent(0)) component->SetValue(Pick(1000) / 7.0);
      Net().AddObservation(std::move(observation), 0);
    } catch (const VeskException&) {
      // No station at either end, or a duplicate: refused, nothing changed.
    }
  }

  // A distance or direction of a triplet's ends, as the importer keeps
  // beside it: removing the triplet while the filters hide that part must
  // keep the part somewhere.
  void AddPartBesideTriplet() {
    auto* triplet = static_cast<Observation*>(Any(Net().GetTriplets()));
    if (!triplet) return;
    std::unique_ptr<Observation> part;
    if (Pick(2) == 0)
      part = std::make_unique<Distance>();
    else
      part = std::make_unique<Direction>();
    part->SetEndItems(triplet->from, triplet->to);
    part->GetComponent(0)->SetValue(Pick(1000) / 11.0);
    try {
      Net().AddObservation(std::move(part), 0);
    } catch (const VeskException&) {
      // One of that class is there already.
    }
  }

  void Remove(const ItemList& items) {
    if (VeskItem* item = Any(items)) item->IsObject() ? Net().RemoveObject(item) : Net().RemoveObservation(item);
  }

  void ModifyObject() {
    VeskItem* object = Any(Net().GetAllObjects());
    if (!object) return;
    document_.ModifyWithUndo(object, false);
    if (Pick(2) == 0) {
      object->position.SetXYZ(Pick(100), Pick(100), Pick(10));
    } else {
      try {
        object->SetName("R" + std::to_string(Pick(30)), 3);
      } catch (const VeskException&) {
      }
    }
  }

  void ModifyObservation() {
    auto* observation = static_cast<Observation*>(Any(Net().GetAllObservations()));
    if (!observation) return;
    document_.ModifyWithUndo(observation, false);
    observation->flags ^= VeskItem::flagInCalculation;
    if (Measurement* component = observation->GetComponent(0)) {
      component->SetValue(Pick(1000) / 3.0);
      component->SetStdDev(0.001 * (1 + Pick(5)));
    }
  }

  // Two observations holding a kind exchange their components of it, as
  // splitting and joining triplets moves them: each class keeps its kinds.
  void SwapComponents() {
    auto* first = static_cast<Observation*>(Any(Net().GetAllObservations()));
    auto* second = static_cast<Observation*>(Any(Net().GetAllObservations()));
    if (!first || !second || first == second) return;
    const int kind = 1 + Pick(3);
    if (!first->GetComponent(kind) || !second->GetComponent(kind)) return;
    document_.BeginAction();
    first->MoveComponents(*second, kind);
    second->MoveComponents(*first, kind);
    document_.EndAction(false, false);
  }

  // The filters decide what a removed triplet leaves behind.
  void ToggleFilters() {
    document_.ModifyWithUndo(nullptr, false);
    ParameterBlock& block = *document_.GetPlayGround();
    block.showDistances = Pick(2);
    block.showDirections = Pick(2);
    block.project = "project " + std::to_string(Pick(100));
  }

  // What imports and calculations do: triplets built, or results written,
  // inside a snapshot bracket.
  void Snapshot() {
    if (Pick(2) == 0) {
      document_.CalculateDocument(false);
      return;
    }
    document_.BeginSnapshot();
    Net().BuildTriplets();
    document_.EndSnapshot(false);
  }

  void Bracket() {
    document_.BeginAction();
    for (int i = 0, count = 1 + Pick(3); i < count; ++i) {
      switch (Pick(4)) {
        case 0: AddObject(); break;
        case 1: AddObservation(); break;
        case 2: Remove(Net().GetAllObservations()); break;
        default: ModifyObject(); break;
      }
    }
    document_.EndAction(Pick(4) == 0, false);
  }

  void SelectSome() {
    std::vector<VeskItem*> selection;
    for (VeskItem* item : Net().GetAllObjects())
      if (Pick(4) == 0) selection.push_back(item);
    view_.selection = selection;
  }

  CVeskDoc& document_;
  FakePlanView& view_;
  std::mt19937_64 random_;
  std::string log_;
};

class UndoProperty : public DocumentTest {
protected:
  // The document saved, read into another and saved again gives the same bytes.
  void ExpectReadsBackToItself(const std::string& when) {
    Bytes saved;
    ASSERT_NO_THROW(saved = DocumentBytes(document)) << "saving " << when;
    CVeskDoc other;
    ASSERT_NO_THROW(ReadDocument(other, saved)) << "reading " << when;
    ASSERT_EQ(DocumentBytes(other), saved) << "the document read back differs " << when;
    SetCurrentDocument(&document);
  }
};

TEST_F(UndoProperty, EveryUndoAndRedoStepGivesBackTheBytesOfItsStep) {
  const int first = FromEnvironment("VESK_UNDO_FIRST", 0);
  const int count = FromEnvironment("VESK_UNDO_SEQUENCES", defaultSequences);
  for (int sequence = first; sequence < first + count; ++sequence) {
    SCOPED_TRACE("sequence seed " + std::to_string(sequence));
    document.DeleteContents();
    // The document at each depth of the undo stack; those above the present
    // depth are what redo gives back.
    std::vector<Bytes> steps{DocumentBytes(document)};
    RandomEdits edits(document, view, static_cast<std::uint64_t>(sequence));
    for (int edit = 0; edit < editsPerSequence; ++edit) {
      const std::size_t depthBefore = document.GetUndoStack().GetCount();
      const std::size_t redoBefore = document.GetRedoStack().GetCount();
      const std::string made = edits.Edit();
      ExpectReadsBackToItself("after " + edits.Log());
      if (HasFatalFailure()) return;
      const std::size_t depth = document.GetUndoStack().GetCount();
      const bool recordedNothing = depth == depthBefore && document.GetRedoStack().GetCount() == redoBefore;
      // An undo or a redo steps to a known document; an edit that left no
      // step must have changed nothing.
      if (made == "undo" || made == "redo" || recordedNothing) {
        ASSERT_LT(depth, steps.size());
        ASSERT_EQ(DocumentBytes(document), steps[depth]) << "after " << edits.Log();
      } else {
        steps.resize(depth + 1);
        steps[depth] = DocumentBytes(document);
      }
    }
    while (document.CanRedo()) {
      document.OnEditRedo();
      ASSERT_EQ(DocumentBytes(document), steps.at(document.GetUndoStack().GetCount()))
          << "redoing after " << edits.Log();
    }
    while (document.CanUndo()) {
      document.OnEditUndo();
      ASSERT_EQ(DocumentBytes(document), steps.at(document.GetUndoStack().GetCount()))
          << "undoing after " << edits.Log();
    }
    while (document.CanRedo()) {
      document.OnEditRedo();
      ASSERT_EQ(DocumentBytes(document), steps.at(document.GetUndoStack().GetCount()))
          << "redoing again after " << edits.Log();
    }
  }
}

}  // namespace
}  // namespace vesk::test
