/*
 * Turns the program's arguments into a VeskCommandLineInfo. ParseCommandLine tells flags from file
 * names by a leading '-', ParseParam records each, and the resulting file name decides the shell
 * command.
 */
#include "vesk/app/CommandLine.h"

#include <QString>

namespace vesk {
namespace {

bool IsFlag(std::string_view flag, const char* name) {
  return QString::fromUtf8(flag.data(), static_cast<qsizetype>(flag.size()))
             .compare(QLatin1String(name), Qt::CaseInsensitive) == 0;
}

}  // namespace

void VeskCommandLineInfo::ParseParam(std::string_view parameter, bool isFlag) {
  if (!isFlag) {
    // The first file name counts; later ones are dropped.
    if (fileName.empty()) fileName = parameter;
    return;
  }
  // "-n" stores a single blank as the file name. It is not empty, so a later name can't replace
  // it, and ParseCommandLine turns it into fileNew with an empty name.
  if (IsFlag(parameter, "t"))
    testMode = true;
  else if (IsFlag(parameter, "n"))
    fileName = " ";
  else if (!IsFlag(parameter, "automation") && !IsFlag(parameter, "embedding"))
    unknownFlags.emplace_back(parameter);
}

VeskCommandLineInfo ParseCommandLine(const std::vector<std::string>& arguments) {
  VeskCommandLineInfo info;
  for (const std::string& argument : arguments) {
    const bool isFlag = !argument.empty() && argument.front() == '-';
    info.ParseParam(isFlag ? std::string_view(argument).substr(1) : std::string_view(argument),
                    isFlag);
  }
  if (info.fileName.empty()) {
    info.shellCommand = VeskCommandLineInfo::ShellCommand::fileNothing;
  } else if (info.fileName == " ") {
    info.fileName.clear();
    info.shellCommand = VeskCommandLineInfo::ShellCommand::fileNew;
  } else {
    info.shellCommand = VeskCommandLineInfo::ShellCommand::fileOpen;
  }
  return info;
}

}  // namespace vesk
