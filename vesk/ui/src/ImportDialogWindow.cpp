/*
 * Shows an importer's lines, messages, progress and menu, and passes what the user does on to that
 * importer as commands and notices. The importer decides: Cancel, Close and Done do not close the
 * window themselves, but the importer ends it through EndDialog, which lets DoModal return. During
 * a pass the importer calls back into the window to repaint and handle events, while an event
 * filter keeps the user's input from the controls. Changes the importer makes to the selection are
 * counted, so that they are not reported back to it as the user's.
 */
#include "vesk/ui/ImportDialogWindow.h"

#include <QApplication>
#include <QCloseEvent>
#include <QEventLoop>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListView>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QProgressBar>
#include <QPushButton>
#include <QStatusBar>
#include <QVBoxLayout>

#include "ImportLineModel.h"
#include "ui/MessageBoxTypes.h"
#include "vesk/model/file_format/TextEncoding.h"
#include "vesk/model/host/UserMessages.h"
#include "vesk/ui/ClientArea.h"
#include "vesk/ui/ItemGridDialog.h"
#include "vesk/ui/WaitLoop.h"

namespace vesk {
namespace {

constexpr int lineRole = Qt::UserRole;
constexpr int progressPaneId = 59146;
// A pass reports every line; handling events and repainting that often
// would cost more than the reading.
constexpr auto eventInterval = std::chrono::milliseconds(10);
constexpr auto repaintInterval = std::chrono::milliseconds(50);

QString FromUtf8(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// Keys not listed become 0, so the importer still hears of a press or release, but not of which
// key.
int VirtualKey(int qtKey) {
  switch (qtKey) {
    case Qt::Key_Shift: return KeyMessage::shift;
    case Qt::Key_Control: return KeyMessage::control;
    case Qt::Key_Escape: return KeyMessage::escape;
    case Qt::Key_S: return KeyMessage::upperS;
    default: return 0;
  }
}

// Shortcuts need naming, as isInputEvent() covers keys, mouse, wheel, touch and tablet but not the
// events a menu or button mnemonic arrives by.
bool IsHeldBackDuringPass(const QEvent& event) {
  return event.isInputEvent() || event.type() == QEvent::Shortcut ||
         event.type() == QEvent::ShortcutOverride;
}

}  // namespace

// Marks selection changes the importer makes, which the list must not
// report as the user's.
class ImportDialogWindow::SelectionByProgram {
public:
  explicit SelectionByProgram(ImportDialogWindow& window) : window_(window) {
    // A count rather than a flag, so that one scope inside another does not end the outer one's
    // silence.
    ++window_.selectionByProgram_;
  }
  ~SelectionByProgram() { --window_.selectionByProgram_; }
  SelectionByProgram(const SelectionByProgram&) = delete;
  SelectionByProgram& operator=(const SelectionByProgram&) = delete;

private:
  ImportDialogWindow& window_;
};

ImportDialogWindow::ImportDialogWindow(DataImportDialog& importer, QWidget* parent)
    : QDialog(parent),
      importer_(importer),
      lineModel_(new ImportLineModel(this)),
      lines_(new QListView(this)),
      messages_(new QListWidget(this)),
      import_(new QPushButton(tr("&Import"), this)),
      selectAll_(new QPushButton(tr("Select &All Items"), this)),
      done_(new QPushButton(tr("&Done"), this)),
      cancel_(new QPushButton(tr("Cancel"), this)),
      statusBar_(new QStatusBar(this)),
      statusText_(new QLabel(this)),
      progress_(new QProgressBar(this)),
      menuBar_(new QMenuBar(this)),
      ends_(new QVBoxLayout),
      body_(new QGridLayout) {
  setWindowTitle(tr("Import"));
  // Must come before the connections below: setModel gives the list a new selection model, and
  // signals of the former one would no longer matter.
  lines_->setModel(lineModel_);
  lines_->setSelectionMode(QAbstractItemView::MultiSelection);
  lines_->setUniformItemSizes(true);
  messages_->setUniformItemSizes(true);
  import_->setDefault(true);
  done_->setEnabled(false);

  auto* buttons = new QVBoxLayout;
  buttons->addWidget(import_);
  buttons->addWidget(selectAll_);
  buttons->addStretch();
  body_->addWidget(lines_, 0, 0);
  body_->addLayout(buttons, 0, 1);
  // Done once something was imported; Cancel always, taking the import back.
  ends_->addWidget(done_);
  ends_->addWidget(cancel_);
  body_->addWidget(messages_, 1, 0);
  body_->addLayout(ends_, 1, 1, Qt::AlignBottom);
  body_->setRowStretch(0, 3);
  body_->setRowStretch(1, 1);

  statusBar_->setSizeGripEnabled(false);
  // A long status (a pass's keys and a long path) is cut, not let widen the
  // window while the pass runs.
  statusText_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  statusBar_->addWidget(statusText_, 1);
  progress_->setProperty("paneId", progressPaneId);
  progress_->setRange(0, 100);
  progress_->setTextVisible(false);
  statusBar_->addPermanentWidget(progress_);
  progress_->hide();

  BuildMenu();
  auto* layout = new QVBoxLayout(this);
  layout->setMenuBar(menuBar_);
  layout->addLayout(body_, 1);
  layout->addWidget(statusBar_);
  resize(640, 480);

  connect(import_, &QPushButton::clicked, this,
          [this] { RunCommand(DataImportDialog::commandImport); });
  connect(selectAll_, &QPushButton::clicked, this,
          [this] { RunCommand(DataImportDialog::commandSelectAll); });
  connect(done_, &QPushButton::clicked, this,
          [this] { RunCommand(DataImportDialog::commandDone); });
  // Goes through reject, as the dialog's own Escape does, so both reach the importer as the same
  // command.
  connect(cancel_, &QPushButton::clicked, this, [this] { reject(); });
  // A click can change both the selection and the current row, so the importer may hear of it
  // twice; keys can move the current row alone.
  connect(lines_->selectionModel(), &QItemSelectionModel::selectionChanged, this,
          [this] { UserChangedLines(); });
  connect(lines_->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
          [this] { UserChangedLines(); });
  connect(lines_, &QListView::doubleClicked, this,
          [this] { Guarded([this] { importer_.LinesDoubleClicked(); }); });
  connect(messages_, &QListWidget::currentRowChanged, this,
          [this](int row) { Guarded([this, row] { importer_.MessageSelected(row); }); });

  importer_.AttachView(this);
  // On the whole application, because keys go to the control with the focus and not to this
  // window. It comes last, since the filter calls the importer and needs the window complete.
  qApp->installEventFilter(this);
}

// The importer outlives the window, so it must let go of the view. The filter goes first, so that
// no event reaches a window half torn down.
ImportDialogWindow::~ImportDialogWindow() {
  qApp->removeEventFilter(this);
  importer_.AttachView(nullptr);
}

void ImportDialogWindow::BuildMenu() {
  QMenu* file = menuBar_->addMenu(tr("&File"));
  AddCommand(*file, tr("&Load file..."), DataImportDialog::commandLoadFile);
  AddCommand(*file, tr("&Print Import..."), DataImportDialog::commandPrintImport);
  QMenu* actions = menuBar_->addMenu(tr("&Actions"));
  AddCommand(*actions, tr("&Undo"), DataImportDialog::commandUndo);
  actions->addSeparator();
  AddCommand(*actions, tr("&Read Header"), DataImportDialog::commandReadHeader);
  QMenu* options = menuBar_->addMenu(tr("&Options"));
  AddCommand(*options, tr("&Properties..."), DataImportDialog::commandProperties);
  // The commands' states are asked for just before a menu opens, so they need no upkeep in
  // between.
  for (QMenu* menu : {file, actions, options})
    connect(menu, &QMenu::aboutToShow, this, &ImportDialogWindow::IdleUpdate);
}

QAction* ImportDialogWindow::AddCommand(QMenu& menu, const QString& text, int commandId) {
  QAction* action = menu.addAction(text);
  // The id travels with the action, which lets MenuCommand find it and IdleUpdate ask for its
  // state.
  action->setData(commandId);
  connect(action, &QAction::triggered, this, [this, commandId] { RunCommand(commandId); });
  return action;
}

// Null if no menu has the command. A separator carries no data and would read as 0, so it is left
// out. Every entry of the menu bar has a menu, as BuildMenu adds nothing else.
QAction* ImportDialogWindow::MenuCommand(int commandId) const {
  for (QAction* menu : menuBar_->actions())
    for (QAction* action : menu->menu()->actions())
      if (action->data().toInt() == commandId && !action->isSeparator()) return action;
  return nullptr;
}

void ImportDialogWindow::IdleUpdate() {
  for (QAction* menu : menuBar_->actions())
    for (QAction* action : menu->menu()->actions())
      if (!action->isSeparator())
        action->setEnabled(importer_.IsCommandEnabled(action->data().toInt()));
}

// Calls into the importer from Qt's signals and events go through here, since an exception must
// not travel through Qt's event loop. A std::exception is reported and the dialog goes on;
// anything else passes through.
template <class Call>
void ImportDialogWindow::Guarded(Call&& call) {
  try {
    call();
  } catch (const std::exception& error) {
    ReportException(error, 0);
  }
}

void ImportDialogWindow::RunCommand(int commandId) {
  Guarded([this, commandId] { importer_.Command(commandId); });
}

// Runs the dialog until the importer ends it and returns the importer's result. Initialise may
// already end it, and then the window is not shown at all.
int ImportDialogWindow::DoModal() {
  Guarded([this] { importer_.Initialise(); });
  if (importer_.HasEnded()) return importer_.GetResult();
  // Not exec(): its loop would start, and never end, after a first showing
  // (the direct pass) that already ended the dialog.
  setWindowModality(Qt::ApplicationModal);
  // Leads to showEvent and FirstShow before it returns, so a whole pass may run in this call. That
  // is why HasEnded is asked again.
  show();
  if (!importer_.HasEnded()) {
    QEventLoop loop;
    // EndDialog calls done, which emits finished and so leaves the loop.
    connect(this, &QDialog::finished, &loop, &QEventLoop::quit);
    loop.exec(QEventLoop::DialogExec);
  }
  // The loop can also end without the importer, for instance when the application quits; that
  // counts as cancelled.
  return importer_.HasEnded() ? importer_.GetResult() : IDCANCEL;
}

// Replaces QDialog's version, which would close at once. Here the importer may refuse or first
// ask.
void ImportDialogWindow::reject() { RunCommand(DataImportDialog::commandCancel); }

void ImportDialogWindow::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  if (shownOnce_) return;
  // Set before the call, because FirstShow may run a pass that handles events, and another showing
  // meanwhile must not start it again.
  shownOnce_ = true;
  Guarded([this] { importer_.FirstShow(); });
}

// The importer may refuse to close; then the event is not accepted and the window stays.
void ImportDialogWindow::closeEvent(QCloseEvent* event) {
  RunCommand(DataImportDialog::commandClose);
  event->setAccepted(importer_.HasEnded());
}

void ImportDialogWindow::resizeEvent(QResizeEvent* event) {
  QDialog::resizeEvent(event);
  // The progress bar gets a quarter of the width, 160 pixels at 640.
  ScaleColumnWidth(*statusBar_, progressPaneId, width() / 4.0, true);
}

// True for the window and the controls in it, but not for a dialog it owns, since that is a window
// of its own.
bool ImportDialogWindow::IsOwnWindow(const QObject* object) const {
  const auto* widget = qobject_cast<const QWidget*>(object);
  return widget && widget->window() == this;
}

// Follows the parents across window borders, so the details dialog and its controls count too,
// unlike in IsOwnWindow.
bool ImportDialogWindow::IsOwned(const QObject* object) const {
  for (const auto* widget = qobject_cast<const QWidget*>(object); widget;
       widget = widget->parentWidget())
    if (widget == this) return true;
  return false;
}

// Has two tasks. Keys of this window and those it owns are shown to the importer at any time and
// not taken away. While a pass runs, input to this window itself is swallowed, except that closing
// and Escape are first turned into commands; the details dialog keeps its input.
bool ImportDialogWindow::eventFilter(QObject* watched, QEvent* event) {
  const bool key = event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease;
  if (key && IsOwned(watched)) {
    const auto* press = static_cast<QKeyEvent*>(event);
    importer_.KeyFilter({event->type() == QEvent::KeyPress, VirtualKey(press->key())});
  }
  if (!importer_.IsPassRunning() || !IsOwnWindow(watched)) return false;
  // The importer is told, but the window stays open, since the pass still runs further up the call
  // stack.
  if (event->type() == QEvent::Close && watched == this) {
    RunCommand(DataImportDialog::commandClose);
    event->ignore();
    return true;
  }
  // Run from here because the key is held back below and would not reach reject.
  if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape)
    RunCommand(DataImportDialog::commandCancel);
  return IsHeldBackDuringPass(*event);
}

void ImportDialogWindow::UserChangedLines() {
  if (selectionByProgram_ == 0) Guarded([this] { importer_.LinesSelectionChanged(); });
}

void ImportDialogWindow::ClearLines() {
  // Emptying the model can move the current row, which would otherwise look like the user's doing.
  SelectionByProgram byProgram(*this);
  lineModel_->Clear();
}

int ImportDialogWindow::AppendLine(std::string_view text, ItemData data) {
  SelectionByProgram byProgram(*this);
  return lineModel_->Append(text, data);
}

int ImportDialogWindow::LineCount() const { return lineModel_->Count(); }

std::string ImportDialogWindow::LineText(int index) const { return lineModel_->Text(index); }

ItemData ImportDialogWindow::LineData(int index) const { return lineModel_->Data(index); }

bool ImportDialogWindow::IsLineSelected(int index) const {
  return lines_->selectionModel()->isSelected(lineModel_->index(index));
}

void ImportDialogWindow::SelectLine(int index, bool selected) {
  SelectionByProgram byProgram(*this);
  const QModelIndex line = lineModel_->index(index);
  if (line.isValid())
    lines_->selectionModel()->select(
        line, selected ? QItemSelectionModel::Select : QItemSelectionModel::Deselect);
}

void ImportDialogWindow::DeselectAllLines() {
  SelectionByProgram byProgram(*this);
  lines_->clearSelection();
}

// Qt gives the selected rows in no set order, so 5, 2, 3 are sorted into 2, 3, 5.
std::vector<int> ImportDialogWindow::SelectedLines() const {
  std::vector<int> selected;
  for (const QModelIndex& index : lines_->selectionModel()->selectedIndexes())
    selected.push_back(index.row());
  std::sort(selected.begin(), selected.end());
  return selected;
}

// An invalid index has row -1, so -1 means no current line.
int ImportDialogWindow::CaretLine() const { return lines_->currentIndex().row(); }

void ImportDialogWindow::SetCaretLine(int index) {
  SelectionByProgram byProgram(*this);
  const QModelIndex line = lineModel_->index(index);
  // NoUpdate moves the current row and leaves the selection alone. An index outside the rows
  // leaves no current line.
  lines_->selectionModel()->setCurrentIndex(line, QItemSelectionModel::NoUpdate);
  if (line.isValid()) lines_->scrollTo(line);
}

void ImportDialogWindow::FocusLines() { lines_->setFocus(); }

void ImportDialogWindow::ClearMessages() {
  // Clearing changes the current row, which would reach the importer as a message the user
  // selected.
  const QSignalBlocker quiet(messages_);
  messages_->clear();
}

void ImportDialogWindow::AppendMessage(std::string_view text, int lineIndex) {
  auto* item = new QListWidgetItem(FromUtf8(text));
  item->setData(lineRole, lineIndex);
  messages_->addItem(item);
  messages_->scrollToItem(item);
  // While a pass runs no paint event would come before its end.
  if (messages_->isVisible()) messages_->viewport()->repaint();
}

int ImportDialogWindow::MessageCount() const { return messages_->count(); }

// Gives the line index stored by AppendMessage, or -1 if there is no such message.
int ImportDialogWindow::MessageLine(int index) const {
  const QListWidgetItem* item = messages_->item(index);
  return item ? item->data(lineRole).toInt() : -1;
}

std::string ImportDialogWindow::Title() const { return windowTitle().toStdString(); }

void ImportDialogWindow::SetTitle(std::string_view title) { setWindowTitle(FromUtf8(title)); }

void ImportDialogWindow::SetImportButtonText(std::string_view text) {
  import_->setText(FromUtf8(text));
}

void ImportDialogWindow::EnableDone(bool enabled) { done_->setEnabled(enabled); }

void ImportDialogWindow::ApplyLayout(bool directMode) {
  if (directMode == directLayout_) return;
  // Direct: no lines to choose from; the messages take the lines' place and
  // "&Done" that of the selection buttons.
  const int linesHeight = lines_->height();
  directLayout_ = directMode;
  for (QWidget* control : {static_cast<QWidget*>(lines_), static_cast<QWidget*>(import_),
                           static_cast<QWidget*>(selectAll_)})
    control->setVisible(!directMode);
  body_->setRowStretch(0, directMode ? 0 : 3);
  body_->setAlignment(ends_, directMode ? Qt::AlignTop : Qt::AlignBottom);
  // A window 480 high with a list of 280 becomes 200 high, or its least height if that is more.
  // Going back to the normal layout does not restore the size.
  if (directMode) resize(width(), std::max(minimumSizeHint().height(), height() - linesHeight));
}

void ImportDialogWindow::SetStatusText(std::string_view text) {
  statusText_->setText(FromUtf8(text));
}

void ImportDialogWindow::ShowProgressBar(bool shown) {
  progress_->setValue(0);
  progress_->setVisible(shown);
}

void ImportDialogWindow::SetProgressPosition(int percent) { progress_->setValue(percent); }

// Calls within 50 ms of the last repaint are dropped, not put off, so the last state of a pass may
// need an ordinary paint event.
void ImportDialogWindow::Repaint() {
  const auto now = std::chrono::steady_clock::now();
  if (now - lastRepaint_ < repaintInterval) return;
  lastRepaint_ = now;
  repaint();
}

// Called from within a pass, so slots and timers can run before it returns. Within 10 ms of the
// last turn no events are handled, and the result just tells whether the application goes on.
bool ImportDialogWindow::ProcessPendingEvents() {
  const auto now = std::chrono::steady_clock::now();
  if (now - lastEvents_ < eventInterval) return !IsQuitting();
  lastEvents_ = now;
  // The user's input to this window is held back by eventFilter meanwhile.
  return WaitLoop();
}

void ImportDialogWindow::OpenDetails() {
  if (!details_) {
    details_ = new ItemGridDialog(this);
    details_->show();
  }
  details_->raise();
  details_->activateWindow();
}

void ImportDialogWindow::CloseDetails() {
  if (details_) details_->close();
}

LineDetailsGrid* ImportDialogWindow::PlaceDetails() {
  if (!details_) return nullptr;
  const QRect list(lines_->mapToGlobal(QPoint(0, 0)), lines_->size());
  // Sets the details against the list's right edge, centred on its height: with the centre at 400
  // and a details window 200 high, its top is at 300. The 1 is needed as QRect::right() is the
  // last pixel inside.
  details_->move(list.right() + 1, list.center().y() - details_->frameGeometry().height() / 2);
  return details_;
}

void ImportDialogWindow::EndDialog(int result) {
  CloseDetails();
  // Emits finished, which ends the loop in DoModal.
  done(result);
}

}  // namespace vesk
