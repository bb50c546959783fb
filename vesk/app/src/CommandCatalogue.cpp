/*
 * Gives each known command id its menu text, tool tip and shortcut from one constant table.
 * DescribeCommand dresses a QAction with a row of that table and adds the icon from CommandIcon
 * and the prompt from CommandPrompt, which are looked up by the same id. CommandShortcut answers
 * for the key alone, without an action. Both functions search the table from the top, so the order
 * of the rows matters only if an id occurs twice.
 */
#include "vesk/app/CommandCatalogue.h"

#include <QAction>
#include <QIcon>
#include <QKeySequence>

#include "vesk/ui/CommandIds.h"

namespace vesk {
namespace {

// One row of the table. The strings are literals read as UTF-8, and neither may be null:
// DescribeCommand looks at the first character of toolTip to see whether it is empty.
struct CommandText {
  unsigned id;
  const char* text;     // menu text, with its mnemonic
  const char* toolTip;  // empty: the text without mnemonic
  // A standard key rather than fixed keys, so that Qt picks the binding usual on the platform;
  // none means no shortcut.
  QKeySequence::StandardKey key;
};

using namespace command;
// UnknownKey stands for "no shortcut" and is tested before a key is used, so such a command's
// action keeps the shortcut it had.
constexpr QKeySequence::StandardKey none = QKeySequence::UnknownKey;

// An id belongs in one row. DescribeCommand stops at the first match, while CommandShortcut would
// go on to a later row if the first had no key. An ampersand marks the mnemonic letter, so "E&xit"
// shows as Exit with x as its key. Commands that share a text, such as filePrint and print, still
// need their own rows, as the lookup goes by id.
constexpr CommandText commandTexts[] = {
    {fileNew, "&New", "New", QKeySequence::New},
    {fileOpen, "&Open...", "Open", QKeySequence::Open},
    {fileClose, "&Close", "Close", none},
    {fileSave, "&Save", "Save", QKeySequence::Save},
    {fileSaveAs, "Save &As...", "Save As", none},
    {filePrint, "&Print...", "Print", none},
    {filePrintSetup, "P&rint Setup...", "Print Setup", none},
    {loadParameterFile, "&Load Parameter File...", "", none},
    {storeParameterFile, "&Store Parameter File...", "", none},
    {importVornFile, "&Vorn File ...", "Import data from various types of files", none},
    {importDxfFile, "&DXF File ...", "Import data from a DXF file", none},
    {importTrgFile, "&TRG File...", "Import target files", none},
    {exportInpFile, "Vorn &INP File ...", "Export the network as an engine input file", none},
    {importParallel, "Vorn File &parallel ...", "Import an input, a parameter and an output file together", none},
    {exportParallel, "Vorn File &parallel ...", "Export an input and a parameter file together", none},
    {appAbout, "&About Vesk...", "About", none},
    {appExit, "E&xit", "", none},
    {contextHelp, "&Context Help", "Context Help", QKeySequence::WhatsThis},
    {helpTopics, "&Help Topics", "", none},
    {editUndo, "&Undo", "Undo", QKeySequence::Undo},
    {editRedo, "&Redo", "Redo", QKeySequence::Redo},
    {editCut, "Cu&t", "Cut", QKeySequence::Cut},
    {editCopy, "&Copy", "Copy", QKeySequence::Copy},
    {editPaste, "&Paste", "Paste", QKeySequence::Paste},
    {editDelete, "&Delete", "Delete", QKeySequence::Delete},
    {clearAll, "Clear &All", "Erase everything", none},
    {copyDocument, "Copy Document", "Copy the document for embedding in another type of document", none},
    {changeFont, "Change &Font...", "Change Font", none},
    {printPreview, "Print Pre&view", "Print Preview", none},
    {print, "&Print...", "Print", none},
    {printScreen, "Print &Screen ...", "Print Screen", none},
    {printPreviewScreen, "Print Previe&w &Screen", "Print Preview Screen", none},
    {printList, "Print &List ...", "Print List", none},
    {printPreviewList, "Print Preview &List", "Print Preview List", none},
    {filePrintDirect, "Print &Direct", "Print Direct", none},
    {filePrintPreview, "Print Pre&view", "Print Preview", none},
    {showNames, "&Names", "Names", none},
    {abbreviatedNames, "&Abbreviated Names", "Abbreviated Names", none},
    {showEllipses, "&Ellipses", "Ellipses", none},
    {showRelEllipses, "&Relative Ellipses", "Relative Ellipses", none},
    {showObjects, "&Objects", "Objects", none},
    {showPoints, "&Points", "Points", none},
    {showDirections, "Di&rections", "Directions", none},
    {showDistances, "Di&stances", "Distances", none},
    {showHeightDiffs, "&Height Differences", "Height Differences", none},
    {showRelations, "&Relations", "Relations", none},
    {noFilter, "&No Filter", "No Filter", none},
    {planView, "&Plan view", "Plan view", none},
    {sideView, "S&ide view", "Side view", none},
    {endView, "&End view", "End view", none},
    {layoutListAndTree, "list &and tree", "List and tree", none},
    {layoutMinimizedBoth, "minimized list a&nd tree", "Minimized list and tree", none},
    {layoutMinimizedList, "minimized &list", "Minimized list", none},
    {layoutMinimizedTree, "minimized t&ree", "Minimized tree", none},
    {layoutMinimizedNetwork, "minimized &network", "Minimized network", none},
    {newStation, "&Station", "Station", none},
    {newPoint, "&Point", "Point", none},
    {newScaleBar, "Scale &Bar", "Scale Bar", none},
    {newLine, "&Line", "Line", none},
    {newDirection, "&Direction", "Direction", none},
    {newDistance, "Dis&tance", "Distance", none},
    {newTriplet, "&Triplet", "Triplet", none},
    {newHeightDifference, "&Height Difference", "Height Difference", none},
    {newRelation, "&Relation", "Relation", none},
    {lock, "&Lock", "Lock", none},
    {calculate, "&Calculate", "Calculate", none},
    {properties, "&Properties...", "Properties", none},
    {boundary, "&Boundary", "", none},
    {layoutCycle, "list and tree", "Toggle list and tree views", none},
    {planeCycle, "Plane", "Plan, side and end view", none},
    {zoomMode, "&Zoom mode", "Zoom mode", none},
    {zoomTotal, "Zoom &total", "Zoom total", none},
    {undoZoom, "&Undo zoom", "Undo zoom", none},
    {open3DView, "3&D view", "3D view", none},
    {rotate3D, "Rotate 3D", "Rotate 3D", none},
    {axes3D, "3-D &axes", "3-D axes", none},
    {properties3D, "3&D - Properties", "manipulate properties for the 3D View", none},
    {test, "&Test", "Test", none},
    {calculationInfo, "Calculation &information", "Calculation information", none},
    {windowNew, "&New Window", "", none},
    {windowCascade, "&Cascade", "", none},
    {windowTile, "&Tile", "", none},
    {standardBar, "&Standard", "", none},
    {bar3D, "3&D", "", none},
    {testBar, "&Test", "", none},
    {statusBarToggle, "&Status Bar", "", none},
};

}  // namespace

// Returns an empty sequence both for an unknown id and for a command without a key; a caller can't
// tell the two apart. It reads the same table as DescribeCommand, so the answer matches the
// shortcut set on the action.
QKeySequence CommandShortcut(unsigned id) {
  for (const CommandText& entry : commandTexts)
    if (entry.id == id && entry.key != none) return QKeySequence(entry.key);
  return {};
}

// Overwrites text, icon, status tip and What's This of the action, but touches the tool tip and
// the shortcut only if the row has them. Calling it again with another id can therefore leave the
// earlier tool tip or shortcut in place.
void DescribeCommand(QAction& action, unsigned id) {
  for (const CommandText& entry : commandTexts) {
    if (entry.id != id) continue;
    action.setText(QString::fromUtf8(entry.text));
    // With no tool tip set, Qt derives one from the text: "&Help Topics" gives Help Topics.
    if (*entry.toolTip) action.setToolTip(QString::fromUtf8(entry.toolTip));
    if (entry.key != none) action.setShortcut(entry.key);
    // May be a null icon, for a command that has neither a standard icon nor a glyph; the action
    // then shows its text alone.
    action.setIcon(CommandIcon(id));
    const std::string_view prompt = CommandPrompt(id);
    // The size is passed along because a string_view need not end in a null character. A command
    // without a prompt gives an empty text here.
    const QString promptText = QString::fromUtf8(prompt.data(), static_cast<qsizetype>(prompt.size()));
    action.setStatusTip(promptText);
    action.setWhatsThis(promptText);
    return;
  }
  // An id without a row stays visible as its number, so 4711 would read "4711"; the action gets no
  // icon, tip or shortcut.
  action.setText(QString::number(id));
}

}  // namespace vesk
