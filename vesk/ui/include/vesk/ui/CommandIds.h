#pragma once

// Command identifiers of menus, toolbars, context menus and status panes,
// shared by the frames, the views and the documents that handle them.
namespace vesk::command {

// Files and the application.
inline constexpr unsigned fileNew = 57600;
inline constexpr unsigned fileOpen = 57601;
inline constexpr unsigned fileClose = 57602;
inline constexpr unsigned fileSave = 57603;
inline constexpr unsigned fileSaveAs = 57604;
inline constexpr unsigned filePrintSetup = 57606;
inline constexpr unsigned filePrint = 57607;
inline constexpr unsigned filePrintDirect = 57608;
inline constexpr unsigned filePrintPreview = 57609;
// The recent-file list's entries, first to last.
inline constexpr unsigned fileRecentFirst = 57616;
inline constexpr unsigned fileRecentLast = 57625;
inline constexpr unsigned appAbout = 57664;
inline constexpr unsigned appExit = 57665;
inline constexpr unsigned helpTopics = 57667;
inline constexpr unsigned contextHelp = 57669;
inline constexpr unsigned loadParameterFile = 111;
inline constexpr unsigned storeParameterFile = 32838;
inline constexpr unsigned importVornFile = 110;
inline constexpr unsigned importDxfFile = 109;
inline constexpr unsigned importTrgFile = 32864;
inline constexpr unsigned exportInpFile = 32858;
inline constexpr unsigned importParallel = 32871;
inline constexpr unsigned exportParallel = 32872;

// Editing.
inline constexpr unsigned editUndo = 57643;
inline constexpr unsigned editRedo = 57644;
inline constexpr unsigned editCut = 32822;
inline constexpr unsigned editCopy = 32820;
inline constexpr unsigned editPaste = 32821;
// Paste from the 2-D view's context menu, at the mouse.
inline constexpr unsigned pasteHere = 32825;
inline constexpr unsigned editDelete = 32785;
inline constexpr unsigned clearAll = 57633;
inline constexpr unsigned copyDocument = 57634;
inline constexpr unsigned changeFont = 32772;
inline constexpr unsigned printPreview = 32813;
inline constexpr unsigned print = 32812;
inline constexpr unsigned printScreen = 32809;
inline constexpr unsigned printPreviewScreen = 32810;
inline constexpr unsigned printList = 32807;
inline constexpr unsigned printPreviewList = 32808;
inline constexpr unsigned stdDeviations = 32869;
inline constexpr unsigned listEllipses = 32868;

// Objects and observations the plan view creates.
inline constexpr unsigned newStation = 32774;
inline constexpr unsigned newPoint = 161;
inline constexpr unsigned newScaleBar = 163;
inline constexpr unsigned newLine = 32856;
inline constexpr unsigned newDirection = 183;
inline constexpr unsigned newDistance = 184;
inline constexpr unsigned newTriplet = 190;
inline constexpr unsigned newHeightDifference = 185;
inline constexpr unsigned newRelation = 32860;

// The document and its views.
inline constexpr unsigned lock = 32783;
inline constexpr unsigned calculate = 189;
inline constexpr unsigned properties = 32788;
// Properties of what lies under the mouse in a 2-D view.
inline constexpr unsigned propertiesAtMouse = 32824;
inline constexpr unsigned boundary = 32814;
inline constexpr unsigned layoutCycle = 32802;
inline constexpr unsigned planeCycle = 32804;
inline constexpr unsigned zoomMode = 32803;
inline constexpr unsigned zoomTotal = 32805;
inline constexpr unsigned undoZoom = 32811;
// Esc in a 2-D view: back to select mode.
inline constexpr unsigned selectMode = 32853;
inline constexpr unsigned open3DView = 32793;
inline constexpr unsigned rotate3D = 32848;
inline constexpr unsigned axes3D = 32852;
inline constexpr unsigned properties3D = 32844;
inline constexpr unsigned test = 32818;
inline constexpr unsigned calculationInfo = 32789;

// The 2-D view's display switches and planes.
inline constexpr unsigned showNames = 145;
inline constexpr unsigned abbreviatedNames = 152;
inline constexpr unsigned showEllipses = 150;
inline constexpr unsigned showRelEllipses = 32863;
inline constexpr unsigned showObjects = 144;
inline constexpr unsigned showPoints = 32815;
inline constexpr unsigned showDirections = 147;
inline constexpr unsigned showDistances = 148;
inline constexpr unsigned showHeightDiffs = 149;
inline constexpr unsigned showRelations = 32862;
inline constexpr unsigned noFilter = 32823;
inline constexpr unsigned showDrawing = 32857;
inline constexpr unsigned planView = 32792;
inline constexpr unsigned sideView = 32791;
inline constexpr unsigned endView = 32790;

// The child frame's layouts of its panes.
inline constexpr unsigned layoutListAndTree = 32801;
inline constexpr unsigned layoutMinimizedBoth = 32800;
inline constexpr unsigned layoutMinimizedList = 32798;
inline constexpr unsigned layoutMinimizedTree = 32799;
inline constexpr unsigned layoutMinimizedNetwork = 32839;

// Windows and bars.
inline constexpr unsigned windowNew = 57648;
inline constexpr unsigned windowCascade = 57650;
inline constexpr unsigned windowTile = 57651;
inline constexpr unsigned standardBar = 59392;
inline constexpr unsigned statusBarToggle = 59393;
inline constexpr unsigned testBar = 59396;
inline constexpr unsigned bar3D = 59397;

// Status-bar panes (0 is the message pane).
inline constexpr unsigned paneCaps = 59137;
inline constexpr unsigned paneNum = 59138;
inline constexpr unsigned paneCoordinates = 59142;
inline constexpr unsigned paneUnits = 59143;
inline constexpr unsigned paneView = 59144;
inline constexpr unsigned paneCalc = 59147;

// The toolbars' context menu.
inline constexpr int toolbarMenu = 195;
// The 2-D view's context menus: over empty space, over a selected item.
inline constexpr int viewMenu = 162;
inline constexpr int selectionMenu = 171;
// The tree view's context menu on an object: "&Define" observations from it.
inline constexpr int treeMenu = 217;
inline constexpr int listMenu = 178;

}  // namespace vesk::command
