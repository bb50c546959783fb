// What the text importers add to the network: one object or one observation
// per record, and the count of what a pass added.

#include <memory>

#include "TripletPairing.h"
#include "vesk/import/ImportErrors.h"
#include "vesk/import/TextFileImporter.h"
#include "vesk/model/document/CVeskDoc.h"
#include "vesk/model/host/ApplicationResources.h"
#include "vesk/model/items/ObservationClasses.h"
#include "vesk/model/items/Point.h"
#include "vesk/model/items/Station.h"
#include "vesk/model/network/NameConflicts.h"
#include "vesk/model/network/Network.h"
#include "vesk_resources_strings.h"

namespace vesk {
namespace {

std::unique_ptr<Object> NewObject(int type) {
  if (type == vesk_resources::IDS_STATION) return std::make_unique<Station>();
  return std::make_unique<Point>();
}

// The observation of the kind between the two objects, a direction turned to
// start at its station (VeskException 61284 when neither end is one).
std::unique_ptr<Observation> NewObservation(int kind, VeskItem* from, VeskItem* to) {
  switch (kind) {
    case vesk_resources::IDS_DIRECTION: return std::make_unique<Direction>(from, to);
    case vesk_resources::IDS_DISTANCE: return std::make_unique<Distance>(from, to);
    case vesk_resources::IDS_HEIGHT: return std::make_unique<HeightDifference>(from, to);
    default: return nullptr;
  }
}

Observation* FindDirectionWithEnds(const Network& network, const Observation& probe) {
  // Both ends must match in order; the objects between them can have other observations or a
  // direction the other way round.
  for (Observation* other : network.GetObservationsBetween(probe))
    if (other->IsDirection() && other->from == probe.from && other->to == probe.to) return other;
  return nullptr;
}

}  // namespace

// Objects of this import win over older ones of the same name, and a long name wins over a short
// one. The first lookup goes by the name as read from the file, so it holds even if the network
// gave the object another name.
VeskItem* TextFileImporter::FindObjectByName(std::string_view name) const {
  if (Object* added = addedByName_.Find(name)) return added;
  const CVeskDoc* document = TargetDocument();
  if (!document) return nullptr;
  const Network& network = document->GetNetwork();
  if (VeskItem* object = network.FindByName("", name, VeskItem::nameLong)) return object;
  return network.FindByName("", name, VeskItem::nameShort);
}

bool TextFileImporter::AddObjectFromLine(int type, LineFields& fields, std::size_t fieldCount,
                                         const ObjectReader& readRest) {
  std::unique_ptr<Object> object = NewObject(type);
  const std::string name = fields.ReadName(fieldCount);
  // Read before anything touches the document: a bad record throws with nothing added, and a dry
  // run checks the whole record.
  readRest(*object, fields);
  CVeskDoc* document = TargetDocument();
  if (dryRun || !document) return dryRun;
  object->SetName(name, VeskItem::nameLong | VeskItem::nameShort);
  Object* added = document->GetNetwork().AddObject(std::move(object), 1);
  if (!added) return false;
  addedObjects_[added] = true;
  addedByName_.Add(name, added);
  IncrementImportCounter(SectionIndex(type));
  return true;
}

std::optional<TextFileImporter::ObservationEnds> TextFileImporter::ReadObservationEnds(
    LineFields& fields, std::size_t fieldCount) {
  const std::string fromName = fields.ReadName(fieldCount);
  const std::string toName = fields.ReadName(fieldCount);
  // A dry run has added no objects to look up, so callers must not use these null ends.
  if (dryRun) return ObservationEnds{nullptr, nullptr};
  VeskItem* from = FindObjectByName(fromName);
  VeskItem* to = FindObjectByName(toName);
  for (const auto& [end, name] : {std::pair{from, &fromName}, std::pair{to, &toName}})
    if (!end)
      throw ImportTextError(FormatModelString(
          vesk_resources::IDS_NO_OBJECT_NAMED,
          {LineExcerpt(fields.Line()), *name}));
  // Two different names can lead here, one being an object's long name and the other its short
  // one.
  if (from == to)
    throw ImportTextError(
        FormatModelString(vesk_resources::IDS_OBSERVATION_TO_ITSELF, {fromName, toName}));
  // At least one end must come from this import; two older objects get no new observation from it.
  if (!addedObjects_.Find(from) && !addedObjects_.Find(to)) {
    if (explainEndsFromBefore_)
      throw ImportTextError(FormatModelString(vesk_resources::IDS_ENDS_FROM_BEFORE,
                                              {LineExcerpt(fields.Line()), fromName, toName, path}));
    return std::nullopt;
  }
  return ObservationEnds{from, to};
}

bool TextFileImporter::AddObservationFromLine(int kind, LineFields& fields, std::size_t fieldCount,
                                              const ObservationReader& readRest) {
  const std::optional<ObservationEnds> ends = ReadObservationEnds(fields, fieldCount);
  // Names alone are checked in a dry run; readRest is not called.
  if (dryRun) return true;
  if (!ends) return false;
  std::unique_ptr<Observation> observation = NewObservation(kind, ends->from, ends->to);
  if (!observation) return false;
  Network& network = TargetDocument()->GetNetwork();
  if (kind == vesk_resources::IDS_DIRECTION) {
    // A direction's other reading goes into the one already there, which is counted again but not
    // listed twice in addedObservations_. With pairing_ set the search is made there, where Hold
    // puts new directions.
    if (Observation* existing = pairing_ ? pairing_->FindDirection(*observation)
                                         : FindDirectionWithEnds(network, *observation)) {
      readRest(*existing, fields);
      CountObservation(SectionIndex(kind), *ends);
      return true;
    }
  }
  // A throw here destroys the observation before anything has taken it over.
  readRest(*observation, fields);
  // One to a dropped object goes to the network, which parks it.
  const ConflictRegistry& conflicts = Conflicts();
  // Height differences do not wait in pairing_ and go straight to the network.
  if (pairing_ && kind != vesk_resources::IDS_HEIGHT && !conflicts.IsDropped(observation->from) &&
      !conflicts.IsDropped(observation->to)) {
    pairing_->Hold(std::move(observation));
    CountObservation(SectionIndex(kind), *ends);
    return true;
  }
  Observation* added = network.AddObservation(std::move(observation), 1);
  if (!added) return false;
  addedObservations_.push_back(added);
  CountObservation(SectionIndex(kind), *ends);
  return true;
}

void TextFileImporter::ReserveForAdding(std::initializer_list<std::pair<int, std::size_t>> countsByType) {
  CVeskDoc* document = TargetDocument();
  if (dryRun || !document) return;
  std::size_t objects = 0;
  std::size_t observations = 0;
  // For 2 stations, 5 points and 9 distances this gives 7 objects and 9 observations.
  for (const auto& [type, count] : countsByType)
    (type == vesk_resources::IDS_STATION || type == vesk_resources::IDS_POINT ? objects : observations) += count;
  // Added to the present size, since reserving the new count alone would ignore what is already
  // held.
  addedObjects_.Reserve(addedObjects_.Size() + objects);
  addedByName_.Reserve(addedByName_.Size() + objects);
  addedObservations_.reserve(addedObservations_.size() + observations);
  document->GetNetwork().ReserveForAdding(countsByType);
}

void TextFileImporter::BeginImportCount() {
  ResetPassCount();
  // Clears the section tallies, so a report covers the items counted since the last call.
  for (SectionState& section : sections_) section.imported = section.joined = 0;
}

// ReadObservationEnds lets through no pair without a new end, so for its pairs joined counts
// observations with exactly one older end.
void TextFileImporter::CountObservation(int section, const ObservationEnds& ends) {
  IncrementImportCounter(section);
  // Say so: the user may have dropped the file's own objects of those names.
  if (section >= 0 && (!addedObjects_.Find(ends.from) || !addedObjects_.Find(ends.to)))
    ++sections_.at(section).joined;
}

void TextFileImporter::ReportObservationCount(int section, std::string_view typeName) {
  ReportCount(typeName);
  // Section -1, an unknown type, has no joined count.
  const int joined = section >= 0 ? sections_.at(section).joined : 0;
  if (joined == 0) return;
  CStdString text;
  text.Format(ModelString(vesk_resources::IDS_JOINED_TO_EARLIER).c_str(), joined, std::string(typeName).c_str());
  AddMessage(text, -1);
}

// Three tallies go up together: by section, for the current count and for the pass as a whole.
// OnImport goes by itemsThisPass_ to tell whether anything was added.
void TextFileImporter::IncrementImportCounter(int section) {
  if (section >= 0) ++sections_.at(section).imported;
  ++passCount;
  ++itemsThisPass_;
}

void TextFileImporter::ReportAllCounts() {
  for (int section = 0; section < sectionCount; ++section) {
    if (sections_[section].imported <= 0) continue;
    // ReportCount is handed just the type name, so the number travels in passCount, which
    // afterwards holds the last section reported.
    passCount = sections_[section].imported;
    ReportCount(SectionTypeName(section));
  }
}

}  // namespace vesk
