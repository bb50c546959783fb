#pragma once

class QWidget;

namespace vesk {

class CVeskDoc;
class DataImportDialog;

// Runs the importer's dialog modally over the parent (none: the main window)
// inside a snapshot bracket of the document: "&Done" keeps the import as one
// undo step, any other end drops the snapshot. Then the document's 2-D view
// takes the plane of the active 2-D view. False, with nothing run, when the
// document has no 2-D view; false too when the dialog did not end with
// "&Done".
bool RunImportDialog(CVeskDoc& document, DataImportDialog& importer, QWidget* parent = nullptr);
// The import of an engine file (command 110): asks for an existing file with
// VornFileImportFilter and runs the importer its format takes
// (MakeVornFileImporter). False when no file was chosen, and as
// RunImportDialog.
bool ImportVornFile(CVeskDoc& document, QWidget* parent = nullptr);
// The import of a DXF drawing (command 109): asks for an existing file with
// DxfImportFilter and runs the DXF importer on it. False when no file was
// chosen, and as RunImportDialog.
bool ImportDxfFile(CVeskDoc& document, QWidget* parent = nullptr);

}  // namespace vesk
