#pragma once

#include <string>

class QWidget;

namespace vesk {

class CVeskDoc;

// The document's imports and exports of engine files that are no dialog of
// lines (File, Import and Export). User-interface thread.

// Reads a data file through the data connection into the document's network,
// inside a snapshot bracket: the format is the data format `formatName`
// selects (for "Target" the target files), and with an empty `fileName` the
// connection asks for the file. A file that gives nothing, a failure of the
// connection (reported) and a name conflict the user cancels leave no undo
// step and change nothing. On success the boundary takes in the imported
// objects and the views refresh. Whether anything was imported. A DXF format
// imports nothing here and answers true. Without `reportFailures` a failure
// of the connection passes on as com::ComError once nothing is left of it.
bool ImportTargetFile(CVeskDoc& document, const std::string& formatName = "Target",
                      const std::string& fileName = {}, bool reportFailures = true);

// The name an input-file export proposes: the document's title up to its
// first "." with the input files' extension ("net.vsk" gives "net.inp").
std::string ProposedInputFileName(const CVeskDoc& document);

// Asks for the input file to write (a new name, or an existing file replaced
// once the user agreed) and runs the writer's dialog modally over `parent`.
// Nothing in the model changes. False when no file was chosen.
bool ExportInputFile(CVeskDoc& document, QWidget* parent = nullptr);

}  // namespace vesk
