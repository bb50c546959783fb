#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace vesk {

// What the command line asks of start-up: a document file to open, a new
// document, or nothing; and test mode.
class VeskCommandLineInfo {
public:
  enum class ShellCommand { fileNew, fileOpen, fileNothing };

  // One parameter; a flag comes without its leading "-". Flags are compared
  // without regard to letter case: "t" switches test mode on, "n" asks for a
  // new document (the file name becomes a single blank), "automation" and
  // "embedding" are accepted and change nothing (no other program can drive
  // this one). The first other parameter is the file name; other flags are
  // kept as unknown.
  void ParseParam(std::string_view parameter, bool isFlag);

  std::string fileName;
  ShellCommand shellCommand = ShellCommand::fileNew;
  bool testMode = false;
  std::vector<std::string> unknownFlags;
};

// The arguments after the program's name, each beginning with "-" a flag,
// parsed in order; then the shell command settled: no file name opens
// nothing, the blank of "n" a new document, any other name that file.
VeskCommandLineInfo ParseCommandLine(const std::vector<std::string>& arguments);

}  // namespace vesk
