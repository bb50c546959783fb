/*
 * Answers questions about the surroundings of the running module: modifier keys, the module's own
 * folder and the folder of its templates. The template folder comes from the module's settings if
 * they name an existing path, and otherwise from a fixed subfolder beside the module.
 */
#include "data_util/Environment.h"

#include "com/com_variant.h"
#include "com/registry.h"
#include "data_util/XmlDocuments.h"
#include "data_util/XmlSettings.h"
#include "data_util_strings.h"
#include "shared/util_path.h"
#include "ui/UiService.h"

// Caps Lock counts as Shift, so the answer can be true with no key held down.
bool IsShiftActive() {
  const ui::UiService& keyboard = ui::service();
  return keyboard.modifierDown(ui::ModifierKey::CapsLock) ||
         keyboard.modifierDown(ui::ModifierKey::Shift);
}

bool IsControlDown() { return ui::service().modifierDown(ui::ModifierKey::Control); }

CStdString ModuleFolder() {
  // The address of this function lies in the module this code is linked into.
  const std::string path = com::modulePathOf(reinterpret_cast<const void*>(&ModuleFolder));
  CStdString folder, name, extension;
  if (!path.empty()) SplitPath(path.c_str(), folder, name, extension);
  return folder;
}

CStdString TemplateFolder() {
  const CXmlSettings* store = ModuleSettings();
  if (store == nullptr) return {};
  com::ComVariant templates;
  std::optional<CStdString> setting;
  // Without a settings document or entry the optional stays empty, and TemplateFolderFor falls
  // back to the default.
  if (store->Document() &&
      GetSetting(store->Document(), "settings", "templates", templates, com::ComVariant("")))
    setting = templates.toString();
  return TemplateFolderFor(setting, store->Folder());
}

CStdString TemplateFolderFor(const std::optional<CStdString>& setting,
                             std::string_view moduleFolder) {
  if (setting && !setting->empty() && FileExists(*setting)) return *setting;
  CStdString folder(moduleFolder), name(data_util::loadString(data_util::IDS_XML_DIR)), none;
  // With no path to split, the call returns the path put together from folder and name.
  return SplitPath(nullptr, folder, name, none);
}
