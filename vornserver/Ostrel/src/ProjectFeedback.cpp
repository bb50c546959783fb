#include "ProjectFeedback.h"

#include "ui/UiService.h"

namespace ostrel {

int ProjectFeedback::decision(const char* question, const char* title) {
  const unsigned type = MB_YESNO | MB_ICONQUESTION;
  return ui::service().messageBox(question ? question : "", title ? title : "", type) == IDYES;
}

}  // namespace ostrel
