#pragma once

#include <functional>
#include <string>
#include <vector>

#include "brevic/IBrevic.h"
#include "com/unknown.h"

namespace vesk {

class DataFile;
class Network;

// The network's import from and export to data files through a data
// connection (the parallel engine files, the target-file import). User-
// interface thread. While one of these runs the network's current data file
// is the file; it is none again after every exit, also by an exception.
// Failures of the connection and of the records throw com::ComError; a name
// conflict the user cancels throws ConflictCancelled.

// Reads the file. Nothing else of an engine parameter file (format index 9)
// enters the network but its origin: each element whose "Model" record holds
// all of "x1O", "x2O" and "x3O" (an empty text or "#N/A" counts as missing)
// moves every object by minus that vector; a value that is no number is
// refused before anything moves. Any other file's items
// are added (ImportItems) and, when the document's block says so
// (`averageOnImport`), the mean imported standard deviation of each kind
// becomes the document's default model of that kind. True when the file gave
// at least one element; a file that gives none changes nothing. A record the
// connection could not read whole (one it marked with problems) is left out,
// and its problem texts, which name its line, go to `leftOut`.
bool ImportDataFile(Network& network, DataFile& file, std::vector<std::string>* leftOut = nullptr);

// Creates and adds the items of one type id held by a record (a field named
// by the type name holding one record per item), or for 0 those of every
// element of a collection, objects first: stations, points, scale bars,
// distances, directions, triplets, height differences, relations. An item
// whose record it refuses (no name, an end not in the network) and a
// duplicate observation are dropped; conflicts of names are settled with the
// user. A record marked with problems is left out, its problem texts going
// to `leftOut`. Returns the number of items added.
int ImportItems(Network& network, int typeId, IUnknown* container,
                std::vector<std::string>* leftOut = nullptr);

// What an export shows of the record it writes before writing it: the
// viewer's page of the record, which the user closes to go on.
using ExportPreview = std::function<void(IBrevic* record)>;
void ShowExportPreview(IBrevic* record);

// Writes the file. For formats other than the engine's parameter file the
// items in the calculation are first filed into a new network record, shown
// with `preview` and put in front of the connection's items; then the
// connection writes its items. False, writing nothing, when no connection
// can be made.
bool ExportDataFile(Network& network, DataFile& file,
                    const ExportPreview& preview = &ShowExportPreview);

}  // namespace vesk
