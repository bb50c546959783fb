#pragma once

#include <exception>
#include <string_view>

namespace vesk {

// Shows a warning box captioned with the application's name: the string of
// `stringId` (when it is above 0) followed by the exception's message.
void ReportException(const std::exception& exception, int stringId);
// The same warning box with the text alone.
void ReportMessage(std::string_view text);

// Asks with an OK/Cancel question: the names, an empty line, then "Delete
// selected observations or objects and related observations" (the question
// alone for no names). True when the user chose OK.
bool ConfirmDelete(std::string_view names);

// Asks the question without a caption, with OK and Cancel (the default) and
// the question icon; true when the user chose OK.
bool AskOkCancel(std::string_view question);

}  // namespace vesk
