/*
 * Creates and removes the temporary directory for listings, and builds a project that the
 * generator fills during construction.
 */
#include "engine_stages.h"

#include <unistd.h>

#include <stdexcept>
#include <system_error>

namespace vesk_bench {

scratch_directory::scratch_directory() {
  // mkdtemp replaces the six X characters in place, so it needs a writable string, and the final
  // name is known only after the call.
  std::string pattern =
      (std::filesystem::temp_directory_path() / "vesk-bench-XXXXXX").string();
  if (!mkdtemp(pattern.data())) {
    throw std::system_error(errno, std::generic_category(), "cannot make " + pattern);
  }
  path_ = pattern;
}

scratch_directory::~scratch_directory() {
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

// feedback_ is declared before run_, so it exists when the project takes its address and is
// destroyed after the project.
generated_network::generated_network(const synthnet::network_spec& spec,
                                     const std::filesystem::path& directory,
                                     const std::string& run_name)
    : run_(std::make_unique<project>(&feedback_, (directory / run_name).c_str())),
      truth_(synthnet::generate(*run_, spec)) {}

int generated_network::observation_rows() const {
  return run_->n_dist + run_->n_difh + run_->n_dir1 + run_->n_dir2;
}

}  // namespace vesk_bench
