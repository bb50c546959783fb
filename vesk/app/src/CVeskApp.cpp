/*
 * Starts and ends the application and runs its application-wide commands. `InitInstance` creates
 * the services, registers the global ones and builds the main frame on top of them; `ExitInstance`
 * takes this down, windows and documents first and the services they use afterwards. The global
 * accessors reach all of it through `theApp`, which the constructor sets. Members built late are
 * null until then and again after the exit, so callers of the accessors must expect null.
 */
#include "vesk/app/CVeskApp.h"

#include <filesystem>
#include <iostream>

#include <QApplication>

#include "com/registry.h"
#include "shared/atlwfile.h"
#include "shared/stdstring.h"
#include "ui/QtUiService.h"
#include "ui/UiService.h"
#include "vesk/app/AboutDialog.h"
#include "vesk/app/ApplicationHost.h"
#include "vesk/app/ApplicationIcon.h"
#include "vesk/app/Automation.h"
#include "vesk/app/DetailsWindow.h"
#include "vesk/app/DocumentFileShell.h"
#include "vesk/app/DocumentTemplate.h"
#include "vesk/app/MainFrame.h"
#include "vesk/app/ParameterFiles.h"
#include "vesk/app/RecentFileList.h"
#include "vesk/calc/VornAXCalcul.h"
#include "vesk/model/host/ApplicationResources.h"
#include "vesk/model/host/GlobalAccessors.h"
#include "vesk/model/host/UserMessages.h"
#include "vesk/ui/ApplicationProfile.h"
#include "vesk/ui/CommandIds.h"
#include "vesk/ui/ConflictResolutionDialog.h"
#include "vesk/ui/KeyboardContextMenus.h"
#include "vesk/ui/RunningImportDialog.h"
#include "vesk/views/PictureReplay.h"
#include "vesk/views/PrinterSetup.h"
#include "vesk_resources_strings.h"

namespace vesk {
namespace {

using namespace command;

CVeskApp* theApp = nullptr;

// Hands a running import dialog its keys before the widget they are aimed at.
class ImportDialogKeyFilter : public QObject {
protected:
  // Returning true stops the event; otherwise the base class decides.
  bool eventFilter(QObject* watched, QEvent* event) override {
    return OfferKeyToRunningImportDialog(watched, event) || QObject::eventFilter(watched, event);
  }
};

}  // namespace

CVeskApp* GetApp() { return theApp; }

CMainFrame* GetMainFrame() { return theApp ? theApp->GetMainFrame() : nullptr; }

DocumentTemplate* GetFirstDocTemplate() { return theApp ? theApp->docTemplate_.get() : nullptr; }

// The object most recently constructed becomes the one the global accessors answer for.
CVeskApp::CVeskApp(StartupOptions options) : options_(std::move(options)) { theApp = this; }

CVeskApp::~CVeskApp() {
  // Does nothing after a normal run, because `ExitInstance` has already cleared `running_`; it
  // cleans up when the owner never called it.
  ExitInstance(0);
  // A later application object may have taken the pointer over, and then it stays.
  if (theApp == this) theApp = nullptr;
}

bool CVeskApp::InitInstance(const std::vector<std::string>& arguments) {
  // Set before anything can fail, so that `ExitInstance` also cleans up after a start that was
  // broken off.
  running_ = true;
  pictureReplay_ = PictureReplay::Shared();
  // Comes before the COM start because a failure there is shown through this service.
  if (options_.installUiService) {
    uiService_ = std::make_unique<ui::QtUiService>();
    ui::setService(uiService_.get());
  }
  const HRESULT initialized =
      options_.initializeComLayer ? options_.initializeComLayer() : OleInitialize(nullptr);
  if (FAILED(initialized)) {
    ui::service().messageBox(ModelString(vesk_resources::IDS_OLE_INIT_FAILED),
                             ModelString(vesk_resources::IDS_APP_TITLE), MB_OK);
    return false;
  }
  CStdString::SetDefaultModule(&ApplicationResources());
  if (options_.installCalculation) {
    // Documents made from here on calculate through the server.
    SetCalculationFactory([] { return std::make_unique<VornAXCalcul>(); });
    calculationInstalled_ = true;
  }
  QApplication::setWindowIcon(ApplicationIcon());
  QCoreApplication::setOrganizationName(QStringLiteral("TOVR Applications"));
  QCoreApplication::setApplicationName(
      QString::fromStdString(ModelString(vesk_resources::IDS_APP_TITLE)));

  // The order follows the references: the file shell holds the recent files and the template holds
  // the file shell. `ExitInstance` destroys them the other way round.
  recentFiles_ = std::make_unique<RecentFileList>();
  printerSetup_ = std::make_unique<PrinterSetup>();
  fileShell_ = std::make_unique<DocumentFileShell>(*recentFiles_);
  docTemplate_ = std::make_unique<DocumentTemplate>(*fileShell_);

  commandLine_ = ParseCommandLine(arguments);
  for (const std::string& flag : commandLine_.unknownFlags)
    std::cerr << FormatModelString(vesk_resources::IDS_UNKNOWN_OPTION, {"-" + flag}) << '\n';
  SetTestMode(commandLine_.testMode);

  // The host is registered before the main frame exists, which is why its methods check for a
  // missing frame.
  host_ = std::make_unique<ApplicationHost>(*this);
  SetAppHost(host_.get());
  conflictChooser_ = std::make_unique<QtConflictChooser>();
  SetConflictChooser(conflictChooser_.get());
  menuKeys_ = std::make_unique<KeyboardContextMenus>();
  QCoreApplication::instance()->installEventFilter(menuKeys_.get());
  // Installed last, asked first.
  keyFilter_ = std::make_unique<ImportDialogKeyFilter>();
  QCoreApplication::instance()->installEventFilter(keyFilter_.get());
  // The handlers read the members when a command runs, so they can be registered before
  // `mainFrame_` is created.
  AddCommands();

  mainFrame_ = std::make_unique<CMainFrame>(*this);
  detailsWindow_ = std::make_unique<DetailsWindowHost>(mainFrame_.get());
  docTemplate_->AttachTo(*mainFrame_);
  ApplicationProfile().setValue(QStringLiteral("Windows/DragDelay"), 0);
  drawingDocument_ = nullptr;
  // No document exists yet: the file sets the defaults new documents take.
  if (std::filesystem::exists(DefaultParameterFileName())) LoadParameterFile("");

  // Shown before the shell command, so that a document being read shows its
  // progress and its window takes its size from the main window's.
  mainFrame_->show();
  // The result of opening is not looked at: a file that cannot be opened still leaves the
  // application running.
  switch (commandLine_.shellCommand) {
    case VeskCommandLineInfo::ShellCommand::fileNew: docTemplate_->OpenDocumentFile(""); break;
    case VeskCommandLineInfo::ShellCommand::fileOpen:
      docTemplate_->OpenDocumentFile(commandLine_.fileName);
      break;
    case VeskCommandLineInfo::ShellCommand::fileNothing: break;
  }
  return true;
}

int CVeskApp::ExitInstance(int exitCode) {
  // A second call finds `running_` cleared and only returns the code, so `main` and the destructor
  // can both call this.
  if (!running_) return exitCode;
  running_ = false;
  if (automation_) {
    // Clients may hold references beyond this point, so the object is detached from the
    // application before the application's own reference is released.
    automation_->Detach();
    automation_->Release();
    automation_ = nullptr;
  }
  // Windows first: a document goes with its last window, and its views with
  // the window.
  if (docTemplate_) docTemplate_->CloseAllDocuments();
  // The details window was created with the main frame's pointer, so it goes before the frame.
  detailsWindow_.reset();
  mainFrame_.reset();
  if (calculationInstalled_) SetCalculationFactory({});
  calculationInstalled_ = false;
  // Each filter is taken off the application object before it is destroyed, in the reverse order
  // of installation. Either may be null after a start that failed early.
  for (std::unique_ptr<QObject>* filter : {&keyFilter_, &menuKeys_}) {
    if (*filter) QCoreApplication::instance()->removeEventFilter(filter->get());
    filter->reset();
  }
  // The global pointer is cleared before the object behind it is destroyed; the host and the UI
  // service below follow the same rule.
  if (conflictChooser_) SetConflictChooser(nullptr);
  conflictChooser_.reset();
  if (host_) SetAppHost(nullptr);
  host_.reset();
  docTemplate_.reset();
  fileShell_.reset();
  recentFiles_.reset();
  printerSetup_.reset();
  // The default module is reset only if it is still the one set at the start.
  if (CStdString::DefaultModule() == &ApplicationResources()) CStdString::SetDefaultModule(nullptr);
  if (uiService_) ui::setService(nullptr);
  uiService_.reset();
  pictureReplay_.reset();
  return exitCode;
}

// The object is made on first use and kept, with one reference owned by the application. Each call
// adds another for the caller, who has to release it.
IDispatch* CVeskApp::GetApplicationObject() {
  if (!automation_) automation_ = com::makeObject<ApplicationAutomation>(this).detach();
  automation_->AddRef();
  return automation_;
}

void CVeskApp::OnAppAbout() {
  AboutDialog about(mainFrame_.get());
  about.exec();
}

void CVeskApp::AddCommands() {
  commands_.On(fileNew, [this] { docTemplate_->OpenDocumentFile(""); });
  commands_.On(fileOpen, [this] { OnFileOpen(); });
  commands_.OnRange(
      fileRecentFirst, fileRecentLast, [this](unsigned id) { OpenRecentFile(id); },
      [this](CommandState& state) {
        // Ids count up from `fileRecentFirst`: with three entries the first three commands are
        // enabled and the rest are grey.
        state.Enable(state.Id() - fileRecentFirst < recentFiles_->Entries().size());
      });
  commands_.On(filePrintSetup, [this] { printerSetup_->Choose(mainFrame_.get()); });
  commands_.On(appAbout, [this] { OnAppAbout(); });
  commands_.On(appExit, [this] { mainFrame_->close(); });
}

void CVeskApp::OnFileOpen() {
  ui::FileDialogRequest request;
  request.filters = ParseFileFilter(DocumentFileFilter() + "All Files (*.*)|*.*|");
  request.fileMustExist = true;
  if (const std::optional<std::string> path = ui::service().chooseFile(request))
    docTemplate_->OpenDocumentFile(*path);
}

void CVeskApp::OpenRecentFile(unsigned id) {
  const std::size_t index = id - fileRecentFirst;
  // The index is checked again here, so an id beyond the list does nothing.
  if (index >= recentFiles_->Entries().size()) return;
  // Copied, because `Remove` changes the list while the path is still needed.
  const std::string path = recentFiles_->Entries()[index];
  // A file that cannot be opened any more leaves the list.
  std::error_code error;
  // Only a file known to be missing is reported as gone. If the check itself fails, opening is
  // tried anyway, and the entry is removed if that gives no document.
  if (!std::filesystem::exists(path, error) && !error) {
    ReportMessage(FormatModelString(vesk_resources::IDS_RECENT_FILE_GONE, {path}));
    recentFiles_->Remove(index);
    return;
  }
  if (!docTemplate_->OpenDocumentFile(path)) recentFiles_->Remove(index);
}

}  // namespace vesk
