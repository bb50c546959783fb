#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "vorn/distributions.h"

// Keeps every warning of the distribution functions for the test to read.
class recorded_messages final : public stat_messages {
public:
  void stat_error(std::string_view text) override { texts.emplace_back(text); }
  std::vector<std::string> texts;
};
