/*
 * Loads parameters from a file into the current document, or into the global defaults when there
 * is none, and stores them from the same two places. LoadParameterFile reads into a separate
 * PlayGround and hands it over only after ReadParameters has accepted it, so a refused file
 * changes nothing. Both functions report a failed read or write themselves and return false.
 * ChooseParameterFile only asks for a name; the caller passes it on to load or store.
 */
#include "vesk/app/ParameterFiles.h"

#include <filesystem>

#include "shared/atlwfile.h"
#include "ui/UiService.h"
#include "vesk/model/document/CVeskDoc.h"
#include "vesk/model/document/ParameterBlock.h"
#include "vesk/model/document/PlayGround.h"
#include "vesk/model/file_format/DocumentFile.h"
#include "vesk/model/file_format/ObjectFiles.h"
#include "vesk/model/host/ApplicationResources.h"
#include "vesk/model/host/GlobalAccessors.h"
#include "vesk/model/host/ViewAccess.h"
#include "vesk/model/items/ItemTexts.h"
#include "vesk_resources_strings.h"

namespace vesk {
namespace {

using namespace vesk_resources;

// An empty name stands for the default file, in loading and storing alike.
std::string FileOrDefault(const std::string& name) {
  return name.empty() ? DefaultParameterFileName() : name;
}

void ReportFailure(const std::string& text) {
  ui::service().messageBox(text, ModelString(IDS_APP_TITLE), MB_OK | MB_ICONEXCLAMATION);
}

// What stopped the read, as the message names it.
std::string Explain(const ReadFault& fault) {
  // A file that was not opened has no offset to report, so its reason stands alone.
  if (!fault.opened) return fault.reason;
  return FormatModelString(IDS_FILE_DAMAGED_AT, {std::to_string(fault.offset), fault.reason});
}

// The parameters of the file, read whole and checked; what is wrong with it
// otherwise.
std::optional<PlayGround> ReadParameters(const std::string& file, std::string& problem) {
  PlayGround read;
  ReadFault fault;
  if (!DeserializeObjectFromFile(&read, file, ModelClassCatalog(), &fault)) {
    problem = Explain(fault);
    return std::nullopt;
  }
  // A file can be read without a fault and still hold a unit code that has no name. It is refused
  // here, before the value can reach a document or the defaults.
  if (LengthUnitName(read.lengthUnit).empty()) {
    problem = FormatModelString(IDS_UNKNOWN_LENGTH_UNIT, {std::to_string(read.lengthUnit)});
    return std::nullopt;
  }
  return read;
}

}  // namespace

std::string DefaultParameterFileName() { return ProgramBasePath() + ".syp"; }

bool LoadParameterFile(const std::string& name) {
  const std::string file = FileOrDefault(name);
  CVeskDoc* document = GetCurrentDocument();
  // Asked before the file is read, so a refusal costs no reading. The defaults, used without a
  // document, have no such check.
  if (document && document->RefuseWhileLocked()) return false;
  std::string problem;
  const std::optional<PlayGround> read = ReadParameters(file, problem);
  if (!read) {
    ReportFailure(FormatModelString(IDS_PARAMETERS_NOT_LOADED, {file, problem}));
    return false;
  }
  if (!document) {
    GlobalDefaultParameterBlock() = *read;
    ShowStatusMessage(IDS_PARAMETERS_LOADED, file);
    return true;
  }
  const int unitBefore = document->TakeParameters(*read);
  NotifyMainFrame(1, 1);
  // TakeParameters returns the unit the document had before. If the file brings another one, the
  // message names the old unit, the new unit and the file, in that order.
  if (unitBefore == read->lengthUnit)
    ShowStatusMessage(IDS_PARAMETERS_LOADED, file);
  else
    ShowStatusMessage(0, FormatModelString(IDS_PARAMETERS_LOADED_CONVERTED,
                                           {LengthUnitName(unitBefore),
                                            LengthUnitName(read->lengthUnit), file}));
  return true;
}

bool StoreParameterFile(const std::string& name) {
  const std::string file = FileOrDefault(name);
  const ParameterBlock* block = GetParameterBlock(GetCurrentDocument());
  // The document's own block comes first and the defaults fill in when there is none. The values
  // go into a PlayGround because that is the type ReadParameters reads back.
  PlayGround written(block ? *block : GlobalDefaultParameterBlock());
  std::string failure;
  if (!SerializeObjectToFile(&written, file, &failure)) {
    ReportFailure(FormatModelString(IDS_PARAMETERS_NOT_STORED, {failure}));
    return false;
  }
  ShowStatusMessage(IDS_PARAMETERS_STORED, file);
  return true;
}

std::optional<std::string> ChooseParameterFile(ui::FileDialogMode mode) {
  const bool storing = mode == ui::FileDialogMode::Save;
  ui::FileDialogRequest request;
  request.mode = mode;
  request.title = ModelString(storing ? IDS_STORE_PARAMETER_FILE : IDS_LOAD_PARAMETER_FILE);
  request.filters = ParseFileFilter(ModelString(IDS_PARAMETER_FILTER));
  request.defaultExtension = "syp";
  request.fileMustExist = !storing;
  request.confirmOverwrite = storing;
  // Beside the document, named after it; never the start-up file by default.
  if (const CVeskDoc* document = GetCurrentDocument()) {
    const std::filesystem::path path(document->GetPathName());
    // A path without a folder part leaves initialFolder unset.
    if (path.has_parent_path()) request.initialFolder = path.parent_path().string();
    const std::string& title = document->GetTitle();
    // The title is cut at its first dot: "plan.v2.abc" gives "plan.syp". Without a dot, the whole
    // title is kept.
    if (storing) request.initialName = title.substr(0, title.find('.')) + ".syp";
  }
  return ui::service().chooseFile(request);
}

}  // namespace vesk
