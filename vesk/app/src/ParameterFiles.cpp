#include "vesk/app/ParameterFiles.h"

#include "ui/UiService.h"
#include "vesk/model/document/ParameterBlock.h"
#include "vesk/model/document/PlayGround.h"
#include "vesk/model/file_format/DocumentFile.h"
#include "vesk/model/file_format/ObjectFiles.h"
#include "vesk/model/host/ApplicationResources.h"
#include "vesk/model/host/GlobalAccessors.h"
#include "vesk/model/host/ViewAccess.h"
#include "vesk_resources_strings.h"

namespace vesk {
namespace {

std::string FileOrDefault(const std::string& name) {
  return name.empty() ? DefaultParameterFileName() : name;
}

void ReportFailure(int stringId, const std::string& text) {
  ui::service().messageBox(FormatModelString(stringId, {text}),
                           ModelString(vesk_resources::IDS_APP_TITLE), MB_OK | MB_ICONEXCLAMATION);
}

}  // namespace

std::string DefaultParameterFileName() { return ProgramBasePath() + ".syp"; }

bool LoadParameterFile(const std::string& name) {
  const std::string file = FileOrDefault(name);
  PlayGround read;
  ParameterBlock* block = GetParameterBlock(GetCurrentDocument());
  if (!block || !DeserializeObjectFromFile(&read, file, ModelClassCatalog())) {
    ReportFailure(vesk_resources::IDS_PARAMETERS_NOT_LOADED, file);
    return false;
  }
  *block = static_cast<const ParameterBlock&>(read);
  ShowStatusMessage(vesk_resources::IDS_PARAMETERS_LOADED, file);
  return true;
}

bool StoreParameterFile(const std::string& name) {
  const std::string file = FileOrDefault(name);
  const ParameterBlock* block = GetParameterBlock(GetCurrentDocument());
  PlayGround written(block ? *block : GlobalDefaultParameterBlock());
  std::string failure;
  if (!SerializeObjectToFile(&written, file, &failure)) {
    ReportFailure(vesk_resources::IDS_PARAMETERS_NOT_STORED, failure);
    return false;
  }
  ShowStatusMessage(vesk_resources::IDS_PARAMETERS_STORED, file);
  return true;
}

}  // namespace vesk
