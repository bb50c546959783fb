#include "vesk/calc/VornAXCalcul.h"

#include <algorithm>
#include <exception>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "RunFolder.h"
#include "RunReport.h"
#include "vesk/calc/StatusLine.h"
#include "com/com_bstr.h"
#include "com/com_variant.h"
#include "com/error.h"
#include "com/registry.h"
#include "shared/ScopeExit.h"
#include "ui/GuiThread.h"
#include "ui/UiService.h"
#include "vesk/calc/CalculationDetails.h"
#include "vesk/calc/ProjectExchange.h"
#include "vesk/calc/RecordChannel.h"
#include "vesk/calc/Stopwatch.h"
#include "vesk/model/document/ParameterBlock.h"
#include "vesk/model/host/ApplicationResources.h"
#include "vesk/model/host/UserMessages.h"
#include "vesk_resources_strings.h"

namespace vesk {
namespace {

constexpr SHORT errorPropagation = -2;
constexpr SHORT compactLeastSquares = 2;

void PutProperty(IProject& project, std::string_view name, const com::ComVariant& value) {
  com::check(project.put_Property(com::ComBSTR(name), value), IID_IProject);
}

void CheckAbort(const std::atomic<bool>& abortRequested) {
  if (abortRequested) throw CalculationAborted();
}

// What a run needs of the network besides its records, which go through the
// object's channel. A failure to take the input is kept for the run, which
// reports it as it reports the server's.
struct ProjectInput : CalculationInput {
  ResultTargets targets;
  InputNotes notes;
  std::exception_ptr failure;
};

// The objects and relations a run gave an error ellipse: a fixed point has none.
int CountEllipses(const std::vector<CalculationResult>& results) {
  return static_cast<int>(std::count_if(results.begin(), results.end(),
                                        [](const CalculationResult& result) { return !result.ellipses.IsEmpty(); }));
}

// The sentences as one text, each on a line of its own.
std::string Joined(const std::vector<std::string>& sentences) {
  std::string text;
  for (const std::string& sentence : sentences) text += (text.empty() ? "" : "\n") + sentence;
  return text;
}

// Closes a channel whose maker did not get as far.
struct Abandoning {
  RecordChannel& channel;
  ~Abandoning() { channel.Abandon(); }
};

}  // namespace

com::ComPtr<IProject> VornAXCalcul::CreateProject() {
  com::ComPtr<IProject> project;
  com::check(CoCreateInstance(CLSID_Project, nullptr, CLSCTX_INPROC_SERVER, IID_IProject,
                              project.putVoid()),
             IID_IProject);
  return project;
}

VornAXCalcul::VornAXCalcul(ProjectFactory makeProject) : makeProject_(std::move(makeProject)) {}

VornAXCalcul::~VornAXCalcul() = default;

IProject& VornAXCalcul::Project() {
  if (makeProject_) {
    const ProjectFactory makeProject = std::exchange(makeProject_, nullptr);
    try {
      project_ = makeProject();
      feedback_.emplace(project_.get());
    } catch (const std::exception&) {
      creationFailure_ = std::current_exception();
    }
  }
  if (creationFailure_) std::rethrow_exception(creationFailure_);
  if (!project_) throw com::ComError(E_POINTER, IID_IProject);
  return *project_;
}

std::filesystem::path VornAXCalcul::RunFolderPath() const {
  return folder_ ? folder_->Path() : std::filesystem::path();
}

void VornAXCalcul::PutRunSettings(IProject& project, const ParameterBlock& block) {
  PutProperty(project, "istat", com::ComVariant(errorPropagation));
  PutProperty(project, "dim", com::ComVariant(static_cast<SHORT>(block.dim)));
  PutProperty(project, "weightStationLocApx", com::ComVariant(block.weightStationLocApx));
  PutProperty(project, "weightStationRotApx", com::ComVariant(block.weightStationRotApx));
  PutProperty(project, "weightTargetLocApx", com::ComVariant(block.weightTargetLocApx));
}

bool VornAXCalcul::Calculate(Network& network, const ParameterBlock& block,
                             const std::atomic<bool>& abortRequested) {
  const std::unique_ptr<CalculationInput> input = TakeInput(network, block);
  std::vector<CalculationResult> results;
  if (!CalculateInput(*input, abortRequested, results)) return false;
  ApplyCalculationResults(network, results);
  return true;
}

std::unique_ptr<CalculationInput> VornAXCalcul::TakeInput(const Network& network,
                                                          const ParameterBlock& block) {
  const Abandoning abandoning{channel_};
  auto input = std::make_unique<ProjectInput>();
  try {
    // The records first, which a worker files as they come and calculates
    // once they are complete; the targets are needed only when the results
    // are read.
    channel_.Open(block);
    ExportToItems(network, block, 0, channel_.Sink());
    channel_.Close();
    input->targets = ResultTargets(network, 0);
    input->notes = NoteInput(network, block);
  } catch (const std::exception&) {
    input->failure = std::current_exception();
  }
  return input;
}

void VornAXCalcul::StartOnWorker() noexcept {
  try {
    early_.ran = RunServer(early_.code);
  } catch (const std::exception&) {
    early_.failure = std::current_exception();
  }
  early_.lines = TakeEngineLines();
}

std::vector<std::string> VornAXCalcul::TakeEngineLines() {
  return feedback_ ? feedback_->TakeLines() : std::vector<std::string>();
}

bool VornAXCalcul::RunServer(SHORT& code) {
  stopwatch_ = Stopwatch();
  const ParameterBlock* block = channel_.AwaitSettings();
  if (!block) return false;
  IProject& project = Project();
  TakeEngineLines();  // what came before this run is not its own
  if (!folder_) {
    folder_ = std::make_unique<RunFolder>();
    PutProperty(project, "folder", com::ComVariant(folder_->Path().string()));
  }
  // The object serves every run of its thread: nothing of the last one stays.
  com::check(project.RemoveAll(), IID_IProject);
  PutRunSettings(project, *block);
  const ItemSink sink = ProjectSink(project);
  while (channel_.FileNext(sink)) {
  }
  if (!channel_.Complete()) return false;
  stopwatch_.Mark(1);
  com::check(project.Calculate(compactLeastSquares, &code), IID_IProject);
  if (code == 0) stopwatch_.Mark(2);
  return true;
}

bool VornAXCalcul::CalculateInput(CalculationInput& input, const std::atomic<bool>& abortRequested,
                                  std::vector<CalculationResult>& results) {
  const auto& run = static_cast<const ProjectInput&>(input);
  // An aborted run, however it ends, leaves none of its lines standing.
  const ScopeExit aborted([&abortRequested] {
    if (abortRequested) ClearOwnStatusLine();
  });
  // What the worker did before the input came belongs to this run only.
  EarlyRun early = std::exchange(early_, {});
  // A worker's run leaves the user working: no wait cursor for it.
  std::optional<ui::WaitCursor> waitCursor;
  if (ui::onGuiThread()) waitCursor.emplace();
  SHORT code = 0;
  int ellipses = 0;
  std::vector<std::string> engineLines = std::move(early.lines);
  try {
    if (run.failure) std::rethrow_exception(run.failure);
    if (early.failure) std::rethrow_exception(early.failure);
    code = early.code;
    // Records left incomplete come only from an input that failed, reported above.
    if (!early.ran) {
      const bool ran = RunServer(code);
      engineLines = TakeEngineLines();
      if (!ran) throw std::logic_error("the run's records are incomplete");
    }
    if (code == 0) {
      CheckAbort(abortRequested);
      ReadErrorEllipses(Project(), run.targets, results);
      ellipses = CountEllipses(results);
      CheckAbort(abortRequested);
    }
  } catch (const std::exception& error) {
    std::vector<std::string> lines = TakeEngineLines();
    lines.insert(lines.begin(), engineLines.begin(), engineLines.end());
    // The engine's last progress line would still read as if it were at work.
    Tell(FailedCalculationReport(error.what(), std::move(lines)));
    ReportException(error, vesk_resources::IDS_VORNSERVER_ERROR);
    return false;
  }
  stopwatch_.Mark(3);
  stopwatch_.Trace("VornAX: Result after (ms): ");
  Tell(EngineRunReport(run.notes, code, ellipses, std::move(engineLines)));
  return code == 0;
}

void VornAXCalcul::Tell(CalculationReport report) {
  ShowStatusLine(report.summary, Joined(report.sentences));
  PublishCalculationReport(std::move(report));
}

void VornAXCalcul::ReleaseRun() noexcept {
  // A Project that cannot let go of its records keeps them until the next run.
  if (project_) project_->RemoveAll();
}

}  // namespace vesk
