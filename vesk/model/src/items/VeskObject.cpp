/*
 * Gives model objects their memory, ids on demand, type codes and the storage of ids. An id stays
 * 0 until GetObjectId asks for one or a read supplies it. AdoptObjectId and the destructor keep
 * the registry in step with the id.
 */
#include "vesk/model/items/VeskObject.h"

#include <string>

#include "shared/ItemTypes.h"
#include "shared/util_trace.h"
#include "vesk/model/document/CVeskDoc.h"
#include "vesk/model/file_format/Archive.h"
#include "vesk/model/host/GlobalAccessors.h"
#include "vesk/model/items/ObjectIdRegistry.h"
#include "vesk/model/items/ObjectPool.h"

namespace vesk {

const RuntimeClass VeskObject::classInfo{"VeskObject"};

void* VeskObject::operator new(std::size_t size) { return AllocateModelMemory(size); }

void VeskObject::operator delete(void* block, std::size_t size) { ReleaseModelMemory(block, size); }

VeskObject::~VeskObject() {
  // Removes the entry only while it still leads here, so an object that took over the same id
  // keeps its own.
  if (objectId_ != 0) ObjectIdRegistry::RemoveIfMapsTo(objectId_, this);
}

std::uint32_t VeskObject::GetObjectId() {
  if (objectId_ == 0) AdoptObjectId(static_cast<std::uint32_t>(NextSerialNumber()));
  return objectId_;
}

void VeskObject::AdoptObjectId(std::uint32_t id) {
  // The old id is withdrawn before the new one is stored, or its entry would outlive the change.
  if (objectId_ != 0) ObjectIdRegistry::RemoveIfMapsTo(objectId_, this);
  objectId_ = id;
  if (id != 0) ObjectIdRegistry::Register(id, this);
}

void VeskObject::Serialize(Archive& ar) {
  AssertValid();
  const CVeskDoc* document = GetCurrentDocument();
  // Ids are in the stream only in this mode, so a read must run in the mode of the write.
  if (!document || document->GetActionMode() != CVeskDoc::modeObjectIds) return;
  if (ar.IsStoring()) {
    // Writes 0 for an object whose id nobody asked for; reading 0 back adopts nothing.
    ar.WriteDword(objectId_);
  } else if (const std::uint32_t id = ar.ReadDword(); id != 0) {
    AdoptObjectId(id);
  }
}

bool VeskObject::CheckConsistency() const {
  if (IsDxfElement() || IsStation() || IsPoint() || IsScaleBar() || IsPlayGround()) return AssertValid();
  return true;
}

int VeskObject::GetTypeId() const {
  if (IsStation()) return IDS_STATION;
  if (IsPoint()) return IDS_POINT;
  if (IsScaleBar()) return IDS_SCALEBAR;
  if (IsTriplet()) return IDS_DIRDIST;
  if (IsDistance()) return IDS_DISTANCE;
  if (IsDirection()) return IDS_DIRECTION;
  if (IsHeightDifference()) return IDS_HEIGHT;
  return 0;
}

void ReportFailedCheck(const char* check, const char* file, int line) {
  DebugOutput(std::string("check failed: ") + check + " (" + file + ":" + std::to_string(line) +
              ")\n");
}

}  // namespace vesk
