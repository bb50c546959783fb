#pragma once

#include <string>

namespace vesk {

class CVeskDoc;
class ClassCatalog;

// The classes an archive of the model may create: the frame, the network,
// the drawing, objects and observations.
const ClassCatalog& ModelClassCatalog();

// Int 14, then the document's model archive in action mode 2 (object ids).
// Written to a temporary file beside `fileName`, renamed at the end: on
// failure false, trace "problem in SerializeObjectToFile", any old file
// unchanged and no temporary left.
bool WriteSnapshotFile(CVeskDoc& document, const std::string& fileName);
// Reads such a file into new model parts and puts them in place only when
// everything was read; objects keep their stored ids and are registered under
// them. On failure: trace "problem in DeserializeObjectFromFile", false, the
// document's model and the id registry exactly as before.
bool ReadSnapshotFile(CVeskDoc& document, const std::string& fileName);

// Opens the document file into the document, which then starts unmodified,
// without undo history and with a new calculation object. A file that cannot
// be opened (it does not exist, it is a named pipe or no regular file) is
// reported with message 2006, the file and the reason, one that holds a bad
// archive with message 61414; either changes nothing and gives false.
bool OpenDocumentFile(CVeskDoc& document, const std::string& fileName);
// Saves the document file through the one file writer (a temporary file
// beside it, renamed at the end). A failure is reported with message 2006,
// the file and the system's reason, leaves any previous file as it was and
// gives false.
bool SaveDocumentFile(CVeskDoc& document, const std::string& fileName);

}  // namespace vesk
