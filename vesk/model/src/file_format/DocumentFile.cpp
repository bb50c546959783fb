/*
 * Reads and writes a whole document, and snapshots of its model. Opening and saving wrap a file in
 * an Archive and go through CVeskDoc::Serialize, which puts the text font and colour before the
 * model; snapshots go through SerializeModel, which leaves those two out. Both share WriteModel
 * and ReadModel, whose order of frame, network and drawing has to match. A model is read into
 * separate parts and replaces the present one only when it is complete, so a failed read leaves
 * the old model in place.
 */
#include "vesk/model/file_format/DocumentFile.h"

#include <memory>
#include <optional>
#include <vector>

#include "files/reading_file.h"
#include "vesk/model/document/CVeskDoc.h"
#include "vesk/model/document/DocumentScopes.h"
#include "vesk/model/document/PlayGround.h"
#include "vesk/model/drawing/Drawing.h"
#include "vesk/model/drawing/DxfElement.h"
#include "vesk/model/file_format/Archive.h"
#include "vesk/model/file_format/ObjectFiles.h"
#include "vesk/model/host/AppHost.h"
#include "vesk/model/host/ApplicationResources.h"
#include "vesk/model/host/GlobalAccessors.h"
#include "vesk/model/host/UserMessages.h"
#include "vesk/model/items/ObjectIdRegistry.h"
#include "vesk/model/items/ObservationClasses.h"
#include "vesk/model/items/Point.h"
#include "vesk/model/items/ScaleBar.h"
#include "vesk/model/items/Station.h"
#include "vesk/model/network/Network.h"
#include "vesk_resources_strings.h"

namespace vesk {
namespace {

using Cause = ArchiveError::Cause;

// Goes into trace lines when a snapshot fails; it is not written to the file.
constexpr const char* snapshotName = "CVeskDoc";

// While the rest of a model is read, the document's frame carries the block
// just read, so that records see the settings of their own file.
class BlockWhileReading {
public:
  // The frame's own settings are cloned first and come back in the destructor, after a throw as
  // well as on success, so reading alone does not change them. Without a frame both do nothing.
  BlockWhileReading(CVeskDoc& document, const PlayGround& read) : frame_(document.GetPlayGround()) {
    if (!frame_) return;
    saved_ = frame_->Clone();
    frame_->CopyParameters(read);
  }
  ~BlockWhileReading() {
    if (frame_) frame_->CopyParameters(*saved_);
  }
  BlockWhileReading(const BlockWhileReading&) = delete;
  BlockWhileReading& operator=(const BlockWhileReading&) = delete;

private:
  PlayGround* frame_;
  std::unique_ptr<PlayGround> saved_;
};

struct ModelParts {
  std::unique_ptr<PlayGround> frame;
  std::unique_ptr<Network> network;
  std::unique_ptr<Drawing> drawing;
};

template <class T>
std::unique_ptr<T> ReadRequired(Archive& ar) {
  std::unique_ptr<T> part = ar.ReadOwnedObject<T>();
  if (!part) throw ArchiveError(Cause::wrongType, "a model without its " + std::string(T::classInfo.name));
  return part;
}

// Files before version 5 hold the network's record itself, before 6 no drawing.
ModelParts ReadModel(CVeskDoc& document, Archive& ar) {
  ModelParts parts;
  parts.frame = ReadRequired<PlayGround>(ar);
  // SetFileVersion takes the schema of the record being read, so the version is asked for only
  // after the first record, the frame's. The branches below depend on it.
  const unsigned v = ar.GetFileVersion();
  const BlockWhileReading block(document, *parts.frame);
  // In version 4 the network's fields follow directly, with no class tag, so an empty network
  // reads them itself. Version 5 has a tagged network and gets an empty drawing; version 6 has
  // both.
  if (v >= 5) {
    parts.network = ReadRequired<Network>(ar);
  } else {
    parts.network = std::make_unique<Network>(&document);
    parts.network->Serialize(ar);
  }
  parts.drawing = v > 5 ? ReadRequired<Drawing>(ar) : std::make_unique<Drawing>(&document);
  return parts;
}

void WriteModel(const CVeskDoc& document, Archive& ar) {
  ar.WriteObject(document.GetPlayGround());
  ar.WriteObject(&document.GetNetwork());
  ar.WriteObject(&document.GetDrawing());
}

}  // namespace

LogFont CVeskDoc::DefaultTextFont() {
  LogFont font;
  font.height = -8;
  font.faceName = "Arial";
  font.outPrecision = 4;
  font.quality = 2;
  font.pitchAndFamily = 0x22;
  return font;
}

void CVeskDoc::Serialize(Archive& ar) {
  const CurrentDocumentScope current(this);
  const ActionModeScope mode(this, modeDocumentFile);
  // No percentage equals -1, so the first StepProgress of this run gets through to the host.
  progressPercent_ = -1;
  try {
    // Font and colour pass through locals and reach the document only after the model was read and
    // nothing was left over. A failure before that leaves them unchanged.
    LogFont font = textFont;
    Colour colour = textColour;
    SerializeLogFont(ar, font);
    Exchange(ar, colour);
    if (ar.IsStoring()) {
      WriteModel(*this, ar);
      return;
    }
    ModelParts parts = ReadModel(*this, ar);
    // Every version's layout is known field by field: what is left over is
    // not part of a document, and what was read was read wrongly.
    if (ar.Remaining() != 0)
      throw ArchiveError(Cause::badFormat, "data after the end of the document");
    textFont = font;
    textColour = colour;
    ReplaceModel(std::move(parts.frame), std::move(parts.network), std::move(parts.drawing));
  } catch (const std::exception& exception) {
    // A read is reported by the reader of the file, which knows its name.
    if (ar.IsStoring()) ReportException(exception, vesk_resources::IDS_DATA_ERROR);
    throw;
  }
}

// The host is called when the whole percentage changes, not per item: 512 of 2048 bytes read gives
// 25, and it stays silent until 26. An empty total counts as 100, which avoids dividing by zero.
void CVeskDoc::StepProgress(const Archive& ar) {
  AppHost* host = GetAppHost();
  if (!host || !ar.IsLoading() || ar.GetFileVersion() < 7) return;
  const std::size_t read = ar.ReadPosition();
  const std::size_t total = read + ar.Remaining();
  // Repainting the bar per item would cost more than reading a large file.
  const int percent = total == 0 ? 100 : static_cast<int>(read * 100 / total);
  if (percent == progressPercent_) return;
  progressPercent_ = percent;
  host->SetProgress(percent, "");
}

// Failures are not reported here but travel on to WriteObjectFile or ReadObjectFile, which trace
// them and return false.
void CVeskDoc::SerializeModel(Archive& ar) {
  const CurrentDocumentScope current(this);
  const ActionModeScope mode(this, modeObjectIds);
  if (ar.IsStoring()) {
    WriteModel(*this, ar);
    return;
  }
  ModelParts parts = ReadModel(*this, ar);
  ReplaceModel(std::move(parts.frame), std::move(parts.network), std::move(parts.drawing));
}

// A null archive gives an empty network. Selections are forgotten after the new network was read
// but while the old one still exists, so a failed read costs no selection and none outlives its
// objects. ReadDrawing keeps the same order.
void CVeskDoc::ReadNetwork(Archive* ar) {
  const CurrentDocumentScope current(this);
  const ActionModeScope mode(this, modeDocumentFile);
  std::unique_ptr<Network> network = ar ? ReadRequired<Network>(*ar) : std::make_unique<Network>(this);
  ForgetSelections();
  network_ = std::move(network);
}

void CVeskDoc::ReadDrawing(Archive* ar) {
  const CurrentDocumentScope current(this);
  const ActionModeScope mode(this, modeDocumentFile);
  std::unique_ptr<Drawing> drawing = ar ? ReadRequired<Drawing>(*ar) : std::make_unique<Drawing>(this);
  ForgetSelections();
  drawing_ = std::move(drawing);
}

// Built once, on first use. A class record whose name is not listed here makes the archive throw,
// so a new storable class has to be added.
const ClassCatalog& ModelClassCatalog() {
  static const ClassCatalog catalog{
      &PlayGround::classInfo, &Network::classInfo,          &Drawing::classInfo,
      &Station::classInfo,    &Point::classInfo,            &ScaleBar::classInfo,
      &Direction::classInfo,  &DirectionScaleBar::classInfo, &Distance::classInfo,
      &Triplet::classInfo,    &DirectionDistance::classInfo, &Relation::classInfo,
      &HeightDifference::classInfo, &DxfElement::classInfo};
  return catalog;
}

bool WriteSnapshotFile(CVeskDoc& document, const std::string& fileName) {
  return WriteObjectFile(fileName, snapshotName,
                         [&document](Archive& ar) { document.SerializeModel(ar); }, Keeping::scratch);
}

bool ReadSnapshotFile(CVeskDoc& document, const std::string& fileName) {
  // Reading registers the new objects under ids the present ones still hold.
  ObjectIdRegistry::Transaction ids;
  if (!ReadObjectFile(fileName, snapshotName, ModelClassCatalog(),
                      [&document](Archive& ar) { document.SerializeModel(ar); }))
    return false;
  // Reached only after a complete read; on failure the transaction ends without being kept.
  ids.Keep();
  return true;
}

bool OpenDocumentFile(CVeskDoc& document, const std::string& fileName) {
  // Lives outside both try blocks because the archive's source reads through it. The split also
  // separates the messages: a file that cannot be opened, and one whose content is not a document.
  std::optional<files::ReadingFile> file;
  try {
    file.emplace(fileName);
  } catch (const std::exception& exception) {
    ReportException(exception, vesk_resources::IDS_DATA_ERROR);
    return false;
  }
  try {
    Archive ar(
        file->Size(), [&file](std::span<std::uint8_t> into) { return file->Read(into.data(), into.size()); },
        ModelClassCatalog());
    document.Serialize(ar);
  } catch (const std::exception& exception) {
    ReportMessage(FormatModelString(vesk_resources::IDS_NOT_A_DOCUMENT, {fileName, exception.what()}));
    return false;
  }
  // What was recorded and calculated names the model that was replaced.
  document.AbortRunningCalculation();
  document.ClearActionStacks();
  document.SetModifiedFlag(false);
  document.PrepareCalculation();
  return true;
}

bool SaveDocumentFile(CVeskDoc& document, const std::string& fileName) {
  // The document reports what fails while it writes itself (the file's
  // pieces go out meanwhile); the file's own failures are reported here.
  bool reported = false;
  try {
    // The exception is passed on after the flag is set, so the file is not finished with half a
    // document. A failure in FinishStream comes after Serialize has returned, leaves the flag
    // false and is reported below.
    ReplaceFileWithArchive(fileName, [&document, &reported](Archive& ar) {
      try {
        document.Serialize(ar);
      } catch (const std::exception&) {
        reported = true;
        throw;
      }
    });
    return true;
  } catch (const std::exception& exception) {
    if (!reported) ReportException(exception, vesk_resources::IDS_DATA_ERROR);
    return false;
  }
}

}  // namespace vesk
