#pragma once

// A generated network and the engine stages that the benchmarks time, shared by
// the Google Benchmark suite and the one-size run command.

#include <filesystem>
#include <memory>
#include <string>

#include "feedback/Feedback.h"
#include "project/project.h"
#include "synthnet/generate.h"

namespace vesk_bench {

// A scratch directory for the listings of the runs, removed with the object.
class scratch_directory {
public:
  scratch_directory();
  ~scratch_directory();
  scratch_directory(const scratch_directory&) = delete;
  scratch_directory& operator=(const scratch_directory&) = delete;
  const std::filesystem::path& path() const { return path_; }

private:
  std::filesystem::path path_;
};

// A project filled by the generator, with the feedback channel it reports to.
// Its listing goes to `directory`/`run_name`.out.
class generated_network {
public:
  generated_network(const synthnet::network_spec& spec, const std::filesystem::path& directory,
                    const std::string& run_name = "bench");
  generated_network(const generated_network&) = delete;
  generated_network& operator=(const generated_network&) = delete;

  project& run() { return *run_; }
  Feedback& feedback() { return feedback_; }
  const synthnet::network_truth& truth() const { return truth_; }
  // Observation rows of all four kinds.
  int observation_rows() const;

private:
  Feedback feedback_;  // answers every question with no, as a batch run should
  std::unique_ptr<project> run_;
  synthnet::network_truth truth_;
};

}  // namespace vesk_bench
