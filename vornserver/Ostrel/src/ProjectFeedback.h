#pragma once

#include "feedback/Feedback.h"

namespace ostrel {

// The channel of a Project's engine runs: lines go to the Project (its sink),
// questions to the user as yes/no boxes of the UI service; without an
// installed service every question is answered No.
class ProjectFeedback : public Feedback {
public:
  int decision(const char* question, const char* title) override;
};

}  // namespace ostrel
