/*
 * Records what the engine says and asks, and answers from a first-in, first-out script filled by
 * expectDecision.
 */
#include "feedback/ScriptedFeedback.h"

#include <gtest/gtest.h>

namespace feedback {

void ScriptedFeedback::feedback(const char* line) {
  lines_.emplace_back(line ? line : "");
  Feedback::feedback(line);
}

int ScriptedFeedback::decision(const char* question, const char* title) {
  // Stored before the script is consulted, so the failure messages can quote it and a test can
  // still inspect it.
  questions_.push_back({question ? question : "", title ? title : ""});
  if (answers_.empty()) {
    ADD_FAILURE() << "unexpected question: \"" << questions_.back().question << "\" ("
                  << questions_.back().title << ")";
    return 0;
  }
  // A copy, since pop_front destroys the entry.
  auto [answer, expected] = answers_.front();
  answers_.pop_front();
  if (!expected.empty()) {
    // A mismatch fails the test but still uses up the answer and returns it.
    EXPECT_EQ(expected, questions_.back().question);
  }
  return answer;
}

void ScriptedFeedback::Reset() {
  // Survives the reset, unlike the rest.
  ++resets_;
  lines_.clear();
  questions_.clear();
  answers_.clear();
}

void ScriptedFeedback::expectDecision(int answer, std::string expectedQuestion) {
  answers_.emplace_back(answer, std::move(expectedQuestion));
}

bool ScriptedFeedback::saw(const std::string& text) const { return count(text) > 0; }

int ScriptedFeedback::count(const std::string& text) const {
  // Counts lines, not occurrences: a line holding the text twice adds 1.
  int n = 0;
  for (const std::string& line : lines_)
    if (line.find(text) != std::string::npos) ++n;
  return n;
}

}  // namespace feedback
