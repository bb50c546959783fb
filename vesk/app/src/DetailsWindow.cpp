#include "vesk/app/DetailsWindow.h"

#include <atomic>
#include <cstdio>
#include <fstream>
#include <string>

#include <QDialogButtonBox>
#include <QFontDatabase>
#include <QPlainTextEdit>
#include <QVBoxLayout>

#include "project/project.h"
#include "ui/GuiThread.h"
#include "vesk/calc/CalculationDetails.h"
#include "vesk/model/host/ApplicationResources.h"
#include "vesk_resources_strings.h"

namespace vesk {
namespace {

using namespace vesk_resources;

// A listing this long is shown no further: the window must stay quick to
// fill, and the engine's listing of a large network runs to many megabytes.
constexpr std::streamsize shownListing = 16 << 20;

std::string ReadListing(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return FormatModelString(IDS_DETAILS_LISTING_UNREAD, {path.string()});
  std::string text(static_cast<std::size_t>(shownListing), '\0');
  in.read(text.data(), shownListing);
  text.resize(static_cast<std::size_t>(in.gcount()));
  if (in.peek() != std::ifstream::traits_type::eof()) text += "\n...\n";
  return text;
}

void OnGuiThread(std::function<void()> task) {
  if (ui::onGuiThread())
    task();
  else
    ui::postToGuiThread(std::move(task));
}

}  // namespace

DetailsWindow::DetailsWindow(QWidget* parent) : QDialog(parent), text_(new QPlainTextEdit(this)) {
  setWindowTitle(QString::fromStdString(ModelString(IDS_DETAILS_TITLE)));
  text_->setReadOnly(true);
  text_->setLineWrapMode(QPlainTextEdit::NoWrap);
  // The listing's columns line up in a fixed font only.
  text_->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(text_, 1);
  layout->addWidget(buttons);
  resize(780, 540);
}

void DetailsWindow::Refresh() {
  const CalculationDetails details = CurrentCalculationDetails();
  std::string text;
  const auto addLine = [&text](const std::string& line) { text += line + '\n'; };
  if (details.reportCount == 0 && details.listing.empty()) addLine(ModelString(IDS_DETAILS_EMPTY));
  for (const std::string& sentence : details.report.sentences) addLine(sentence);
  for (const std::string& line : details.report.lists) addLine(line);
  if (!details.report.engineLines.empty()) {
    addLine("");
    addLine(ModelString(IDS_DETAILS_ENGINE_LINES));
    for (const std::string& line : details.report.engineLines) addLine("    " + line);
  }
  if (!details.listing.empty()) {
    addLine("");
    addLine(FormatModelString(IDS_DETAILS_LISTING, {details.listing.string()}));
    // A run that ended while the window was closed left its listing unread.
    text += details.listingText.empty() ? ReadListing(details.listing) : details.listingText;
  }
  text_->setPlainText(QString::fromStdString(text));
}

QStringList DetailsWindow::Lines() const { return text_->toPlainText().split(u'\n'); }

struct DetailsWindowHost::Shared {
  // Whether the window shows: only then is a run's listing read.
  std::atomic<bool> open{false};
  // A refresh is on its way to the user-interface thread.
  std::atomic<bool> refreshPosted{false};
  // User-interface thread only.
  QPointer<QWidget> parent;
  QPointer<DetailsWindow> window;
};

DetailsWindowHost::DetailsWindowHost(QWidget* parent) : shared_(std::make_shared<Shared>()) {
  shared_->parent = parent;
  SetCalculationDetailsListener([shared = shared_] {
    if (!shared->open || shared->refreshPosted.exchange(true)) return;
    ui::postToGuiThread([shared] {
      shared->refreshPosted = false;
      if (shared->window && shared->window->isVisible()) shared->window->Refresh();
    });
  });
  SetDetailsWindowHooks(this);
}

DetailsWindowHost::~DetailsWindowHost() {
  SetDetailsWindowHooks(nullptr);
  SetCalculationDetailsListener({});
  delete shared_->window;
}

DetailsWindow* DetailsWindowHost::Window() const { return shared_->window; }

void DetailsWindowHost::Open() { show(nullptr); }

void DetailsWindowHost::show(const char* title) {
  OnGuiThread([shared = shared_, title = std::string(title ? title : "")] {
    if (!shared->window) {
      shared->window = new DetailsWindow(shared->parent);
      QObject::connect(shared->window, &QDialog::finished, shared->window,
                       [shared] { shared->open = false; });
    }
    DetailsWindow& window = *shared->window;
    if (!title.empty()) window.setWindowTitle(QString::fromStdString(title));
    shared->open = true;
    window.Refresh();
    window.show();
    window.raise();
    window.activateWindow();
  });
}

void DetailsWindowHost::hide() {
  OnGuiThread([shared = shared_] {
    shared->open = false;
    if (shared->window) shared->window->hide();
  });
}

void DetailsWindowHost::update(project* run) {
  // The Project takes a run out of the window before it goes; the window
  // keeps its copy.
  if (!run) return;
  std::fflush(run->listing);
  const std::filesystem::path listing = run->name;
  ShowListingInDetails(listing, shared_->open ? ReadListing(listing) : std::string());
}

}  // namespace vesk
