/*
 * Reads a DXF drawing into entity records and files them by layer. Prepare walks the sections:
 * entities of BLOCKS gather in blocks_, those of other sections in items_, where an INSERT is
 * replaced by placed copies of its block's entities. Read then puts items_ into one collection per
 * layer. Blocks are looked up at the moment an INSERT is met, so they must have been read before
 * it. Reading runs one code ahead at the end of an entity, which startToken_ and tokenPending_
 * carry over to the next one.
 */
#include "HandleDXF.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <string>

#include "CorvaneText.h"
#include "RecordFields.h"
#include "com/com_bstr.h"
#include "com/error.h"
#include "corvane/IDataConnection.h"
#include "corvane_strings.h"
#include "data_util/BrevicObjects.h"
#include "data_util/TreeCopy.h"
#include "shared/DxfPlacement.h"
#include "shared/util_text.h"
#include "shared/util_variant.h"

namespace corvane {
namespace {

constexpr std::array<std::string_view, 16> kKnownCodes = {
    "0", "8", "102", "92", "310", "40", "50", "51", "1", "2", "3", "4", "70", "41", "42", "43"};
constexpr int kEntities = 3;
// Bounds of block expansion: deeper nesting would exhaust the stack, more
// placements the memory (each level may place the next several times).
constexpr std::size_t kMaxBlockDepth = 256;
constexpr std::size_t kMaxPlacements = 1000000;
constexpr int kBlocks = 4;

// A blank line gives an empty token; "  10" gives "10".
std::string FirstToken(std::string_view line) {
  const std::size_t start = line.find_first_not_of(" \t\n\r");
  if (start == std::string_view::npos) return {};
  const std::size_t end = line.find_first_of(" \t\n\r", start);
  return std::string(line.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
}

// The characters are taken as unsigned, since tolower is undefined for negative values other than
// EOF.
bool SameToken(std::string_view a, std::string_view b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                    [](unsigned char x, unsigned char y) { return std::tolower(x) == std::tolower(y); });
}

// Codes 10 to 39 count through their tens: every point of an entity is kept.
bool IsKnownCode(std::string_view code) {
  int number = 0;
  // The length test keeps out spellings such as "010"; "23" passes here, while "60" is neither in
  // this range nor in the list and is dropped.
  if (IsAllDigits(code) && code.size() == 2 && StrToInt(code, number, 0) && number >= 10 && number <= 39)
    return true;
  return std::any_of(kKnownCodes.begin(), kKnownCodes.end(), [&](std::string_view known) { return SameToken(code, known); });
}

CStdString EntityName(IBrevic* record) { return HandleDXF::FieldText(record, "0"); }

// The field `code` when it holds a number, else `fallback`.
double NumberOr(IBrevic* record, std::string_view code, double fallback) {
  const com::ComVariant value = FieldOf(record, code);
  return value.vt == VT_R8 ? value.dblVal : fallback;
}

// The point of codes 10, 20, 30; a coordinate that is missing is `fallback`.
DxfPlacement::Point Triple(IBrevic* record, double fallback) {
  return {NumberOr(record, "10", fallback), NumberOr(record, "20", fallback), NumberOr(record, "30", fallback)};
}

// A missing factor is 1, which leaves that axis unscaled.
DxfPlacement::Point ScaleFactors(IBrevic* insert) {
  return {NumberOr(insert, "41", 1.0), NumberOr(insert, "42", 1.0), NumberOr(insert, "43", 1.0)};
}

// Moves an entity where a placement puts it: its points (codes 10 to 18 with
// their 20s and 30s), its directions (50; the end angle 51 of an arc), and
// the radius (40) of a circle or arc. A mirroring placement turns an arc's
// start into its end.
void Place(IBrevic* entity, const DxfPlacement& placement) {
  for (int n = 0; n < 9; ++n) {
    const std::string codes[] = {std::to_string(10 + n), std::to_string(20 + n), std::to_string(30 + n)};
    bool present[3] = {};
    DxfPlacement::Point point{};
    bool numeric = true;
    for (int axis = 0; axis < 3; ++axis) {
      const com::ComVariant value = FieldOf(entity, codes[axis]);
      present[axis] = value.vt != VT_ERROR;
      if (value.vt == VT_R8) point[axis] = value.dblVal;
      else if (present[axis]) numeric = false;
    }
    // A point with a coordinate that is present but no number is left as it is; a merely missing
    // coordinate counts as 0.
    if (!numeric || !(present[0] || present[1] || present[2])) continue;
    const DxfPlacement::Point placed = placement.Apply(point);
    // X and Y are written even where they were missing, Z only if it was there or is no longer 0:
    // a flat point placed at height 5 gains its 30s code, one placed at height 0 does not.
    for (int axis = 0; axis < 3; ++axis)
      if (present[axis] || axis < 2 || placed[axis] != 0.0)
        PutField(entity, codes[axis], com::ComVariant(placed[axis]));
  }
  const CStdString kind = EntityName(entity);
  const bool arc = SameToken(kind, "ARC");
  if (arc || SameToken(kind, "CIRCLE")) {
    const com::ComVariant radius = FieldOf(entity, "40");
    if (radius.vt == VT_R8) PutField(entity, "40", com::ComVariant(radius.dblVal * placement.PlaneScale()));
  }
  // Both angles are read before either is written, so each is turned from its original value.
  const com::ComVariant start = FieldOf(entity, "50"), end = FieldOf(entity, "51");
  if (start.vt == VT_R8) PutField(entity, "50", com::ComVariant(placement.Direction(start.dblVal)));
  if (arc && end.vt == VT_R8) PutField(entity, "51", com::ComVariant(placement.Direction(end.dblVal)));
  // DXF arcs run counterclockwise from start to end. Mirrored in X, an arc from 0 to 90 degrees
  // has its ends at 180 and 90; swapped, they give the arc from 90 to 180.
  if (arc && placement.Mirrors() && start.vt == VT_R8 && end.vt == VT_R8) {
    const com::ComVariant placedStart = FieldOf(entity, "50");
    PutField(entity, "50", FieldOf(entity, "51"));
    PutField(entity, "51", placedStart);
  }
}

}  // namespace

// "#N/A" stands for a field that is missing or not text, so names can be compared without a check.
// Where the difference matters, as in ReadSection and TakeLayer, the variant's type is tested
// instead.
CStdString HandleDXF::FieldText(IBrevic* record, std::string_view code) {
  const com::ComVariant value = FieldOf(record, code);
  return value.vt == VT_BSTR ? CStdString(value.toString()) : CStdString("#N/A");
}

// startToken_ gets the first word, while m_line keeps the whole line.
void HandleDXF::NextToken() {
  NextLine();
  startToken_ = FirstToken(m_line);
}

// With `code` given, the caller has already read the code line and just the value line is read
// here; without it both are. The value stays in startToken_ afterwards, and null means that it was
// the terminator.
com::ComPtr<IBrevic> HandleDXF::ReadPair(const std::string* code, std::string_view terminator) {
  std::string key;
  if (code != nullptr) {
    key = *code;
  } else {
    NextToken();
    key = startToken_;
  }
  NextToken();
  if (!terminator.empty() && SameToken(startToken_, terminator)) return nullptr;
  com::ComPtr<IBrevic> record = CreateBrevic();
  PutField(record.get(), key, com::ComVariant(startToken_));
  return record;
}

bool HandleDXF::Prepare() {
  try {
    for (;;) {
      NextToken();
      if (SameToken(startToken_, "EOF")) break;
      // Lines come in pairs of code and value, so two are read per round to stay in step.
      NextToken();
      if (SameToken(startToken_, "EOF")) break;
      if (SameToken(startToken_, "SECTION") && !ReadSection()) return false;
      const int progress = UpdateProgress();
      // -1 ends the reading but keeps what has been read so far; 0 makes Prepare fail.
      if (progress == -1) break;
      if (progress == 0) return false;
    }
  } catch (const com::ComError&) {
    // A drawing that cannot be expanded leaves no record behind.
    RemoveItem();
    throw;
  }
  m_line.clear();
  return true;
}

bool HandleDXF::ReadSection() {
  tokenPending_ = false;
  // The pair is read for the section name it leaves in startToken_.
  const com::ComPtr<IBrevic> header = ReadPair(nullptr, {});
  sectionName_ = startToken_;
  sectionKind_ = SameToken(sectionName_, "ENTITIES") ? kEntities : SameToken(sectionName_, "BLOCKS") ? kBlocks : 0;
  SetProgressText(sectionName_, 1);
  for (;;) {
    if (!tokenPending_) NextToken();
    tokenPending_ = false;
    if (SameToken(startToken_, "ENDSEC")) break;
    const std::string code = startToken_;
    const com::ComPtr<IBrevic> pair = ReadPair(&code, "ENDSEC");
    if (!pair) break;
    const CStdString name = FieldText(pair.get(), "0");
    // A pair whose code is not 0 starts no entity and is passed over.
    if (FieldOf(pair.get(), "0").vt != VT_BSTR) continue;
    SetProgressText(name, 2);
    ReadEntity(pair.get());
    int progress = 1;
    if (sectionKind_ == kBlocks) {
      // Block entities are drawn only where an INSERT places them.
      blocks_.push_back(pair);
      progress = UpdateProgress();
    } else if (SameToken(name, "INSERT")) {
      std::vector<CStdString> chain;
      // The INSERT itself is not filed; the copies it stands for go to items_.
      progress = ExpandInsert(pair.get(), chain, DxfPlacement());
    } else {
      items_.push_back(pair);
      progress = UpdateProgress();
    }
    // ReadEntity stopped at the 0 code of the next entity, so the next round must use that token
    // instead of reading on.
    tokenPending_ = true;
    if (progress == -1) return true;
    if (progress == 0) return false;
  }
  return true;
}

void HandleDXF::ReadEntity(IBrevic* record) {
  for (;;) {
    NextToken();
    const std::string code = startToken_;
    if (code == "0") return;
    // NextLine leaves startToken_ alone and m_line whole, so a value of several words is kept
    // complete.
    NextLine();
    if (code == "102") {
      const bool opens = m_line.find('{') != std::string::npos;
      // True for a line that opens a group without closing it: "{ACAD_REACTORS" makes a sub-record
      // "ACAD_REACTORS", a lone "}" makes none. The codes inside the group are handled like the
      // entity's own.
      if (opens != (m_line.find('}') != std::string::npos) && opens) {
        const std::string group = m_line.substr(m_line.find('{') + 1);
        com::ComPtr<IBrevic> created;
        com::check(record->newSubItem(com::ComBSTR(group), created.put()), IID_IBrevic);
      }
    } else if (IsKnownCode(code)) {
      PutField(record, code, VariantFromText(m_line));
    }
  }
}

// Finds the block by name in the flat list blocks_, where its entities stand between BLOCK and
// ENDBLK, and calls itself for an INSERT among them. A name without a block places nothing and
// returns 1; 0 and -1 are handed up from UpdateProgress.
int HandleDXF::ExpandInsert(IBrevic* insert, std::vector<CStdString>& chain, const DxfPlacement& outer) {
  const CStdString name = FieldText(insert, "2");
  // `chain` holds the blocks being expanded, not those finished: a block may be placed twice side
  // by side, but not inside itself, which would never end.
  if (std::find(chain.begin(), chain.end(), name) != chain.end())
    throw com::ComError(DISP_E_EXCEPTION, IID_IDataConnection, CorvaneText(IDS_DXF_BLOCK_CYCLE, name));
  // The count covers the whole of items_, plain entities included, and is checked as an INSERT
  // begins.
  if (chain.size() >= kMaxBlockDepth || items_.size() >= kMaxPlacements)
    throw com::ComError(DISP_E_EXCEPTION, IID_IDataConnection, CorvaneText(IDS_DXF_BLOCK_LIMIT, name));
  chain.push_back(name);
  for (std::size_t i = 0; i < blocks_.size(); ++i) {
    if (EntityName(blocks_[i].get()) != "BLOCK" || FieldText(blocks_[i].get(), "2") != name) continue;
    // The insert's point, scales and angle and the block's base point make this placement; joined
    // with `outer`, it carries a nested INSERT through the levels above it.
    const DxfPlacement placement =
        outer.Then(DxfPlacement::OfInsert(Triple(insert, 0.0), ScaleFactors(insert),
                                          NumberOr(insert, "50", 0.0), Triple(blocks_[i].get(), 0.0)));
    // The inner loop moves the same index, so the search goes on behind this block's ENDBLK.
    for (++i; i < blocks_.size() && EntityName(blocks_[i].get()) != "ENDBLK"; ++i) {
      IBrevic* entity = blocks_[i].get();
      if (sectionKind_ == kEntities) SetProgressText(EntityName(entity), 2);
      int progress = 1;
      if (SameToken(EntityName(entity), "INSERT")) {
        progress = ExpandInsert(entity, chain, placement);
      } else {
        // Each placement files its own copy, where the placement puts it.
        const auto placed = CopyObject(entity).as<IBrevic>();
        // In nested blocks this is the name of the innermost one, whose entity is copied.
        PutField(placed.get(), "BLOCK", com::ComVariant(name));
        Place(placed.get(), placement);
        items_.push_back(placed);
        progress = UpdateProgress();
      }
      if (progress == 0 || progress == -1) {
        // The name is taken off on this way out too, so that the caller's chain is as it was.
        chain.pop_back();
        return progress;
      }
    }
  }
  chain.pop_back();
  return 1;
}

bool HandleDXF::Import() {
  Scan();
  return false;
}

bool HandleDXF::Read() {
  for (const auto& entity : items_) AddToLayer(entity.get(), TakeLayer(entity.get()));
  return true;
}

CStdString HandleDXF::TakeLayer(IBrevic* entity) {
  // Without a layer name as text the entity goes to "Default" and its field 8 is left alone;
  // otherwise the field is removed, as the collection's name then tells the layer.
  if (FieldOf(entity, "8").vt != VT_BSTR) return "Default";
  const CStdString layer = FieldText(entity, "8");
  com::check(entity->Remove(com::ComBSTR("8")), IID_IBrevic);
  return layer;
}

void HandleDXF::AddToLayer(IBrevic* entity, CStdString layer) {
  IBrevic* file = Item();
  // A layer named like a plain field of the file record (such as
  // "~importLocation") goes to "Default" too.
  com::ComVariant held = FieldOf(file, layer);
  if (held.vt != VT_ERROR && held.vt != VT_UNKNOWN && held.vt != VT_DISPATCH) {
    layer = "Default";
    // Looked up again, since "Default" may already hold a collection from an earlier entity.
    held = FieldOf(file, layer);
  }
  com::ComPtr<IBrevics> collection;
  if (held.vt == VT_UNKNOWN || held.vt == VT_DISPATCH)
    collection = ObjectFromVariant<IUnknown>(held).as<IBrevics>();
  // The first entity of a layer makes its collection; later ones find it in the file record.
  if (!collection) collection = NewSubCollection(file, layer);
  com::check(collection->Add(com::ComPtr<IBrevic>(entity).as<IDispatch>().get()), IID_IBrevics);
}

}  // namespace corvane
