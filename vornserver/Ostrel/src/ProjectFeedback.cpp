#include "ProjectFeedback.h"

#include "ui/UiService.h"

namespace ostrel {

int ProjectFeedback::decision(const char* question, const char* title) {
  // Without a user to ask (no service installed, as for an outside client),
  // the engine gets No: the question's default of Yes would let a batch run
  // replace approximate values or balance observations unasked. The headless
  // service still writes the question out.
  const unsigned type = MB_YESNO | MB_ICONQUESTION | (ui::serviceInstalled() ? 0u : MB_DEFBUTTON2);
  return ui::service().messageBox(question ? question : "", title ? title : "", type) == IDYES;
}

}  // namespace ostrel
