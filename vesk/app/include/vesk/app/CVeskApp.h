#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "com/hresult.h"
#include "vesk/app/CommandLine.h"
#include "vesk/ui/CommandTarget.h"

class QObject;
struct IDispatch;

namespace ui {
class QtUiService;
}

namespace vesk {

class ApplicationAutomation;
class ApplicationHost;
class CMainFrame;
class CVeskDoc;
class DetailsWindowHost;
class DocumentFileShell;
class DocumentTemplate;
class PictureReplay;
class PrinterSetup;
class QtConflictChooser;
class RecentFileList;

// What start-up takes from its caller.
struct StartupOptions {
  // Initialises the COM layer; start-up ends with message 2001 when it fails.
  std::function<HRESULT()> initializeComLayer;
  // Start-up installs the Qt UI service unless the caller has its own.
  bool installUiService = true;
  // Start-up installs the calculation through the adjustment server unless
  // the caller has its own.
  bool installCalculation = true;
};

// The application object: start-up and shutdown of the program, its
// documents through the document template, the recent-file list, the
// printer setup, the application's commands (New, Open, recent files, Print
// Setup, About, Exit) and the automation object "Vesk.Application". It is
// the model layer's host: the views, the status bar and the sheets reach
// model code through it. Needs a QApplication; one lives at a time.
class CVeskApp {
public:
  explicit CVeskApp(StartupOptions options = {});
  // Shuts down what start-up made, when ExitInstance has not.
  ~CVeskApp();
  CVeskApp(const CVeskApp&) = delete;
  CVeskApp& operator=(const CVeskApp&) = delete;

  // Start-up with the command line's arguments (without the program name):
  // the COM layer, the profile, the recent files, the document template, the
  // command line, the main frame and its details window for the adjustment
  // server, the default parameter file, then the shell
  // command (open the file, a new document, or nothing) and the main window
  // shown. False when the program cannot run (the COM layer failed).
  bool InitInstance(const std::vector<std::string>& arguments);
  // Releases what start-up made (documents, main frame, the installed
  // services) and returns the exit code.
  int ExitInstance(int exitCode);

  CMainFrame* GetMainFrame() const { return mainFrame_.get(); }
  // What answers the adjustment server's calls for its details window.
  DetailsWindowHost& GetDetailsWindow() const { return *detailsWindow_; }
  DocumentTemplate& GetDocTemplate() const { return *docTemplate_; }
  RecentFileList& GetRecentFiles() const { return *recentFiles_; }
  DocumentFileShell& GetFileShell() const { return *fileShell_; }
  const VeskCommandLineInfo& GetCommandLine() const { return commandLine_; }
  // The application's own commands, last on every route.
  CommandTarget& Commands() { return commands_; }

  // "Vesk.Application", AddRef'd for the caller. Only the running program
  // hands it out: nothing outside the process can reach it.
  IDispatch* GetApplicationObject();

  // The document an embedded item draws at this moment; null otherwise.
  CVeskDoc* GetDrawingDocument() const { return drawingDocument_; }
  void SetDrawingDocument(CVeskDoc* document) { drawingDocument_ = document; }

  // The About box, modal.
  void OnAppAbout();

private:
  friend DocumentTemplate* GetFirstDocTemplate();

  void AddCommands();
  void OnFileOpen();
  void OpenRecentFile(unsigned id);

  StartupOptions options_;
  VeskCommandLineInfo commandLine_;
  std::unique_ptr<ui::QtUiService> uiService_;
  // The plan views' drawing threads, started with the program: they find
  // the fonts while the first document is read, not when it is first shown.
  std::shared_ptr<PictureReplay> pictureReplay_;
  std::unique_ptr<QtConflictChooser> conflictChooser_;
  std::unique_ptr<RecentFileList> recentFiles_;
  std::unique_ptr<PrinterSetup> printerSetup_;
  std::unique_ptr<DocumentFileShell> fileShell_;
  std::unique_ptr<DocumentTemplate> docTemplate_;
  std::unique_ptr<ApplicationHost> host_;
  // Keys a running import dialog is offered first.
  std::unique_ptr<QObject> keyFilter_;
  // Shift+F10 and the Menu key opening context menus.
  std::unique_ptr<QObject> menuKeys_;
  std::unique_ptr<CMainFrame> mainFrame_;
  std::unique_ptr<DetailsWindowHost> detailsWindow_;
  ApplicationAutomation* automation_ = nullptr;  // one reference held
  CommandTable commands_;
  CVeskDoc* drawingDocument_ = nullptr;
  bool running_ = false;
  bool calculationInstalled_ = false;
};

// The running application object; null when none runs.
CVeskApp* GetApp();
// Its main frame; null before start-up made one.
CMainFrame* GetMainFrame();
// The document template, whose documents the automation collection walks;
// null before start-up made it.
DocumentTemplate* GetFirstDocTemplate();

}  // namespace vesk
