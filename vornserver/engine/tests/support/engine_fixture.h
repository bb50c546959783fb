#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "feedback/ScriptedFeedback.h"
#include "project/project.h"

namespace engine_test {

// Each test runs in a fresh temporary directory (the current directory while it
// runs), so listing and report files of one test never meet another's.
class EngineTest : public ::testing::Test {
protected:
  void SetUp() override;
  void TearDown() override;

  // Whole content of a file; empty when it cannot be read.
  static std::string read_file(const std::filesystem::path& path);
  // Flushes the project's listing and returns what it holds so far.
  static std::string listing_text(project& run);

  std::filesystem::path dir_;
  feedback::ScriptedFeedback feedback_;

private:
  std::filesystem::path previous_dir_;
};

// The engine's question before an L1 run balances the observations.
inline constexpr const char* balance_question = "Do you want to balance the observations?";

// Fills the name fields of a row, failing the test when a name does not fit.
void set_name(char* field, std::size_t width, const std::string& text);
template <std::size_t N>
void set_name(char (&field)[N], const std::string& text) {
  set_name(field, N, text);
}

}  // namespace engine_test
