/*
 * Shows the model's warnings and questions as message boxes through the ui service. The questions
 * return true for OK alone, so closing or cancelling counts as no.
 */
#include "vesk/model/host/UserMessages.h"

#include <string>

#include "ui/MessageBoxTypes.h"
#include "ui/UiService.h"
#include "vesk/model/host/ApplicationResources.h"
#include "vesk_resources_strings.h"

namespace vesk {
namespace {

constexpr std::string_view applicationName = "Vesk";

}  // namespace

void ReportException(const std::exception& exception, int stringId) {
  // An id of 0 or less means no introduction; otherwise the exception's text follows the string
  // with nothing between.
  std::string text = stringId > 0 ? ModelString(stringId) : std::string();
  text += exception.what();
  ReportMessage(text);
}

void ReportMessage(std::string_view text) {
  ui::service().messageBox(text, applicationName, MB_OK | MB_ICONWARNING);
}

bool ConfirmDelete(std::string_view names) {
  std::string text(names);
  if (!text.empty()) text += "\n\n";
  text += ModelString(vesk_resources::IDS_CONFIRM_DELETE);
  return ui::service().messageBox(text, applicationName, MB_OKCANCEL | MB_ICONQUESTION) ==
         IDOK;
}

// Cancel is the default button, so a hasty Enter does not agree.
bool AskOkCancel(std::string_view question) {
  return ui::service().messageBox(question, "", MB_OKCANCEL | MB_ICONQUESTION | MB_DEFBUTTON2) ==
         IDOK;
}

}  // namespace vesk
