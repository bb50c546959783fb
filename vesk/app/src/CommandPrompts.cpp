/*
 * Holds the one-sentence explanations of the commands and finds them by id. DescribeCommand
 * fetches a prompt through CommandPrompt and shows it both as the status tip and as the What's
 * This text of an action. It does so only for ids that have a row in its own table, so a prompt
 * added here reaches an action once the command is listed there too.
 */
#include <iterator>

#include "vesk/app/CommandCatalogue.h"
#include "vesk/ui/CommandIds.h"

namespace vesk {
namespace {

using namespace command;

// Pairs a command id with its sentence. The table is constant data made of literals, so nothing is
// built at start-up and nothing has to be freed.
struct Prompt {
  unsigned id;
  // Must not be null, since CommandPrompt makes a string_view of it, which measures the text up to
  // its null character. DescribeCommand decodes it as UTF-8, so text beyond ASCII has to be stored
  // in that encoding.
  const char* text;
};

// Rows are matched by id alone, so their order is free and need not follow that of the menu texts.
// Two commands may share a sentence, as filePrint and filePrintDirect do, but a second row for the
// same id would never be reached. Unlike the menu texts, these sentences are shown as they stand,
// with no mnemonics.
constexpr Prompt prompts[] = {
    {fileNew, "Create a new document"},
    {fileOpen, "Open an existing document"},
    {fileClose, "Close the active document"},
    {fileSave, "Save the active document"},
    {fileSaveAs, "Save the active document with a new name"},
    {filePrint, "Print the active view"},
    {filePrintDirect, "Print the active view"},
    {filePrintPreview, "Show how the active view prints"},
    {loadParameterFile, "Load the settings from a system parameter file"},
    {storeParameterFile, "Store the settings in a system parameter file"},
    {importVornFile, "import data from various types of files"},
    {importDxfFile, "import data from a DXF file"},
    {importTrgFile, "Import the targets of a target file"},
    {exportInpFile, "Export the network as an engine input file"},
    {importParallel, "Import an input, a parameter and an output file together"},
    {exportParallel, "Export an input and a parameter file together"},
    {appAbout, "Show the program's version"},
    {appExit, "Quit the program, asking to save changed documents"},
    {contextHelp, "Show what a button or menu item does: click it next"},
    {editUndo, "Take back the last change"},
    {editRedo, "Make the change taken back again"},
    {editCut, "Move the selected items to the clipboard"},
    {editCopy, "Copy the selected items to the clipboard"},
    {editPaste, "Insert the items on the clipboard"},
    {editDelete, "Delete selected observations or objects and related observations"},
    {clearAll, "Erase everything"},
    {copyDocument, "Copy the document for embedding in another type of document"},
    {changeFont, "Change the font and colour of the views' texts"},
    {printPreview, "Show how the whole plane prints"},
    {print, "Print the whole plane"},
    {printScreen, "Print what the window shows"},
    {printPreviewScreen, "Show how what the window shows prints"},
    {printList, "Print the list as a table"},
    {printPreviewList, "Show how the list prints"},
    {showNames, "Show the objects' names"},
    {abbreviatedNames, "Show the objects' abbreviations instead of their names"},
    {showEllipses, "Show the error ellipses"},
    {showRelEllipses, "Show the relative error ellipses"},
    {showObjects, "Show the stations and scale bars, and with them the points"},
    {showPoints, "Show the points"},
    {showDirections, "Show the directions"},
    {showDistances, "Show the distances"},
    {showHeightDiffs, "Show the height differences"},
    {showRelations, "Show the relations"},
    {noFilter, "Show every kind of item"},
    {planView, "Look at the network from above"},
    {sideView, "Look at the network from the side"},
    {endView, "Look at the network from its end"},
    {layoutListAndTree, "Show the tree, the list and the view"},
    {layoutMinimizedBoth, "Give the view the whole window"},
    {layoutMinimizedList, "Show the tree and the view"},
    {layoutMinimizedTree, "Show the list and the view"},
    {layoutMinimizedNetwork, "Show the tree and the list"},
    {newStation, "Place a station where you click"},
    {newPoint, "Place a point where you click"},
    {newScaleBar, "Place a scale bar where you click"},
    {newLine, "Draw a line from where you press to where you release"},
    {newDirection, "Join the object you click first to the next by a direction"},
    {newDistance, "Join the object you click first to the next by a distance"},
    {newTriplet, "Join the object you click first to the next by a triplet"},
    {newHeightDifference, "Join the object you click first to the next by a height difference"},
    {newRelation, "Join the object you click first to the next by a relation"},
    {lock, "Lock the document against every edit"},
    {calculate, "Calculate the network now and after every edit"},
    {properties, "Edit the settings"},
    {boundary, "Show the world boundary"},
    {layoutCycle, "Toggle list and tree views"},
    {planeCycle, "Show the next plane: plan, side, end"},
    {zoomMode, "Zoom to a band you drag"},
    {zoomTotal, "Fit the whole network into the window"},
    {undoZoom, "Go back to the zoom before"},
    {open3DView, "Show the network in three dimensions"},
    {rotate3D, "rotate the scene in 3D"},
    {axes3D, "Show the axes in 3D"},
    {properties3D, "manipulate properties for the 3D View"},
    {test, "test it"},
    {calculationInfo, "Toggle calculation info"},
    {windowNew, "Open another window on the active document"},
    {windowCascade, "Arrange the windows overlapping"},
    {windowTile, "Arrange the windows side by side"},
    {standardBar, "Show or hide the Standard toolbar"},
    {bar3D, "Show or hide the 3D toolbar"},
    {testBar, "Show or hide the Test toolbar"},
    {statusBarToggle, "Show or hide the status bar"},
    {helpTopics, "List the topics of a help file; none comes with the program"},
};

}  // namespace

// The view points into a string literal, so it stays valid for the whole run and the caller may
// keep it without a copy.
std::string_view CommandPrompt(unsigned id) {
  // A plain search from the top that ends at the first match: fileNew is found at once, helpTopics
  // after all other rows.
  for (const Prompt& prompt : prompts)
    if (prompt.id == id) return prompt.text;
  // An unknown id gives an empty view instead of an error. Its data pointer is null, so a caller
  // must go by the size, as DescribeCommand does, and not treat it as a C string.
  return {};
}

}  // namespace vesk
