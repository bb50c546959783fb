#pragma once

#include <atomic>
#include <exception>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "com/ptr.h"
#include "ostrel/IProject.h"
#include "vesk/calc/CalculationDetails.h"
#include "vesk/calc/FeedbackNotify.h"
#include "vesk/calc/RecordChannel.h"
#include "vesk/calc/Stopwatch.h"
#include "vesk/model/calculation/Calculation.h"

namespace vesk {

class RunFolder;

// The calculation that adjusts a network through the adjustment server's
// Project: error propagation ("istat" -2) in compact least squares, the
// network handed over as records, the error ellipses read back. The object
// makes its Project on the thread of its first calculation and runs it there
// only, and keeps it with the Feedback sink connected for the rest of its
// life.
// The Project's runs write into a folder of the object's own, kept until the
// object goes, so that concurrent runs never share files and the details of
// the last run can still be shown.
class VornAXCalcul : public Calculation {
public:
  // Makes the Project; a failure throws com::ComError.
  using ProjectFactory = std::function<com::ComPtr<IProject>()>;
  // The Project by its class id, in process, through the class registry.
  static com::ComPtr<IProject> CreateProject();

  // A Project that cannot be made is reported by the first calculation,
  // which fails.
  explicit VornAXCalcul(ProjectFactory makeProject = &CreateProject);
  ~VornAXCalcul() override;
  VornAXCalcul(const VornAXCalcul&) = delete;
  VornAXCalcul& operator=(const VornAXCalcul&) = delete;

  // Empties the Project, puts the run settings of `block`, hands it the items
  // of `network` in the calculation and runs it; on success the error
  // ellipses go into the network's items. True on success. A failure of the
  // server or of the exchange is shown in a message box ("Error in
  // VornServer: " and its text) and gives false; a run the engine refuses
  // gives false. Every end but an abort says its summary in the status bar
  // (the engine's reason and code on a refusal) and hands its report to the
  // details window (CalculationDetails.h). An abort asked for while the
  // server runs ends the calculation with CalculationAborted after the
  // server returned success, before the ellipses are taken.
  bool Calculate(Network& network, const ParameterBlock& block,
                 const std::atomic<bool>& abortRequested) override;
  // The same in two steps: the records of the items in the calculation made
  // on the thread that owns the network, the run and the read-back on the
  // object's own thread, the ellipses given by item. A worker files the
  // records into the Project while they are made and runs the server as
  // soon as they are complete (StartOnWorker), before the input is handed
  // over: the object's channel is the one thing both threads touch.
  std::unique_ptr<CalculationInput> TakeInput(const Network& network,
                                              const ParameterBlock& block) override;
  bool CalculateInput(CalculationInput& input, const std::atomic<bool>& abortRequested,
                      std::vector<CalculationResult>& results) override;
  void StartOnWorker() noexcept override;
  // Empties the Project: the run's records are read back by then. The
  // engine's rows stay for the details window.
  void ReleaseRun() noexcept override;

  // Where the runs write their files; empty before the first calculation.
  std::filesystem::path RunFolderPath() const;

private:
  // The Project, made at the first call; or the failure that kept it from
  // being made, thrown.
  IProject& Project();
  void PutRunSettings(IProject& project, const ParameterBlock& block);
  // Empties the Project, puts the run's settings, files the records as the
  // channel hands them on and, once they are complete, calculates, giving
  // the server's code. False when the channel closed without a whole run.
  bool RunServer(SHORT& code);
  // The engine's lines since the last call.
  std::vector<std::string> TakeEngineLines();
  // Shows the report's summary in the status bar, its sentences as the
  // summary's whole account, and hands the report to the details window.
  static void Tell(CalculationReport report);

  RecordChannel channel_;
  // What a worker's run did before its input came.
  struct EarlyRun {
    bool ran = false;
    SHORT code = 0;
    std::exception_ptr failure;
    std::vector<std::string> lines;
  };
  EarlyRun early_;
  Stopwatch stopwatch_;
  ProjectFactory makeProject_;
  std::unique_ptr<RunFolder> folder_;
  std::exception_ptr creationFailure_;
  com::ComPtr<IProject> project_;
  // Goes before the Project, so that disconnecting finds it alive.
  std::optional<FeedbackNotify> feedback_;
};

}  // namespace vesk
