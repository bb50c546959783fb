#pragma once

#include <optional>
#include <string_view>

#include "shared/stdstring.h"

// What the data layer asks of its surroundings: the keyboard and the folders
// of the module it is compiled into.

// Whether Caps Lock is toggled on, or else a Shift key is held down. Caps Lock
// counts where the UI service can read it (an X server); elsewhere Shift alone.
bool IsShiftActive();
// Whether a Ctrl key is held down.
bool IsControlDown();

// The folder of the module (program or shared library) holding this code;
// empty when it cannot be found.
CStdString ModuleFolder();

// The folder of the XSL and XML template files: TemplateFolderFor the
// "templates" setting of section "settings" of the module's settings store
// and the store's folder; empty while the module has no store.
CStdString TemplateFolder();
// The template folder for a given "templates" setting: the setting when it
// names an existing file-system entry, else the folder "xml" inside
// `moduleFolder`.
CStdString TemplateFolderFor(const std::optional<CStdString>& setting,
                             std::string_view moduleFolder);
