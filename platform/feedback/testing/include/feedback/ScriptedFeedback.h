#pragma once

#include <deque>
#include <string>
#include <utility>
#include <vector>

#include "feedback/Feedback.h"

namespace feedback {

// Test double for the engine's feedback channel: records every line in order,
// answers questions from a queue of scripted answers, and fails the running test
// when a question arrives that was not scripted (or not the one expected).
class ScriptedFeedback : public Feedback {
public:
  struct Question {
    std::string question;
    std::string title;
  };

  void feedback(const char* line) override;
  int decision(const char* question, const char* title) override;
  void Reset() override;

  // Answers the next question with `answer`; with `expectedQuestion` set the
  // question must be exactly that text.
  void expectDecision(int answer, std::string expectedQuestion = {});

  const std::vector<std::string>& lines() const { return lines_; }
  const std::vector<Question>& questions() const { return questions_; }
  int resets() const { return resets_; }
  // True when some recorded line contains `text`.
  bool saw(const std::string& text) const;
  // How many recorded lines contain `text`.
  int count(const std::string& text) const;
  // Scripted answers not yet used.
  std::size_t pendingAnswers() const { return answers_.size(); }

private:
  std::vector<std::string> lines_;
  std::vector<Question> questions_;
  std::deque<std::pair<int, std::string>> answers_;
  int resets_ = 0;
};

}  // namespace feedback
