/*
 * Gives each test its own working directory and reads back the files written there. The old
 * directory is saved before the switch and restored before the new one is deleted. Deletion errors
 * are swallowed, so a leftover file cannot fail a test.
 */
#include "engine_fixture.h"

#include <fstream>
#include <random>
#include <sstream>

#include "project/names.h"

namespace engine_test {

void EngineTest::SetUp() {
  previous_dir_ = std::filesystem::current_path();
  std::random_device seed;
  dir_ = std::filesystem::temp_directory_path() /
         ("vesk-engine-" + std::to_string(seed()) + "-" + std::to_string(seed()));
  std::filesystem::create_directories(dir_);
  std::filesystem::current_path(dir_);
}

void EngineTest::TearDown() {
  std::filesystem::current_path(previous_dir_);
  std::error_code ignored;
  std::filesystem::remove_all(dir_, ignored);
}

std::string EngineTest::read_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

std::string EngineTest::listing_text(project& run) {
  // The file is read through a second stream, which would miss text still in the listing's buffer.
  if (run.listing) std::fflush(run.listing);
  return read_file(run.name);
}

void set_name(char* field, std::size_t width, const std::string& text) {
  ASSERT_TRUE(put_name(field, width, text, nullptr, "test")) << text;
}

}  // namespace engine_test
