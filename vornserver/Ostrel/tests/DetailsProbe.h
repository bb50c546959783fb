#pragma once

#include <string>
#include <vector>

#include "feedback/Feedback.h"

namespace ostrel::testing {

// Stands in for the details window while it lives: records what the Projects
// hand it, which is also how tests reach a Project's engine rows.
struct DetailsProbe : DetailsWindowHooks {
  DetailsProbe() { SetDetailsWindowHooks(this); }
  ~DetailsProbe() override { SetDetailsWindowHooks(nullptr); }
  DetailsProbe(const DetailsProbe&) = delete;
  DetailsProbe& operator=(const DetailsProbe&) = delete;

  void show(const char* title) override { calls.push_back(title ? title : "show"); }
  void hide() override { calls.push_back("hide"); }
  void update(project* run) override {
    calls.push_back(run ? "update" : "update null");
    shown = run;
  }
  void destroy() override { calls.push_back("destroy"); }

  std::vector<std::string> calls;
  project* shown = nullptr;
};

}  // namespace ostrel::testing
