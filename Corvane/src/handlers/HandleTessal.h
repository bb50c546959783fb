#pragma once

#include <string_view>

#include "HandleFile.h"

namespace corvane {

// The container's own format: read as plain text by the base; never written
// by the connection (the container saves it itself).
class HandleTessal : public HandleFile {
public:
  explicit HandleTessal(std::string_view fileName) : HandleFile(fileName, "Tessal") {}

  // Refuses before any file is opened, so no file is created or emptied.
  bool OpenExportOutput() override { return false; }
  bool Write() override { return false; }
};

}  // namespace corvane
