/*
 * Turns a format name or file name into a handler object and keeps it in the process-wide
 * connection state. The state owns that handler, so a pointer from CurrentHandler is good only
 * until the next CreateHandler or DeleteHandler.
 */
#include "HandlerFactory.h"

#include <memory>

#include "ConnectionState.h"
#include "HandleBernese.h"
#include "HandleBitmap.h"
#include "HandleDXF.h"
#include "HandleList.h"
#include "HandleTessal.h"
#include "HandleVorn.h"
#include "data_util/DataFormats.h"

namespace corvane {
namespace {

std::unique_ptr<HandleFile> makeHandler(int formatIndex, std::string_view fileName) {
  switch (formatIndex) {
    case 2: return std::make_unique<HandleDXF>(fileName);
    case 3: return std::make_unique<HandleVornInput>(fileName);
    case 4: return std::make_unique<HandleVornOutput>(fileName);
    case 5: return std::make_unique<HandleVornTarget>(fileName);
    case 6: return std::make_unique<HandleTessal>(fileName);
    case 7: return std::make_unique<HandleBernese>(fileName);
    case 8: return std::make_unique<HandleVorn>(fileName);
    case 9: return std::make_unique<HandleVornParameter>(fileName);
    case 10: return std::make_unique<HandleBitmap>(fileName);
    case 12: return std::make_unique<HandleList>(fileName);
    // Indexes without a case of their own, such as 11, get the plain base handler.
    default: return std::make_unique<HandleFile>(fileName);
  }
}

}  // namespace

ConnectionState& State() {
  static ConnectionState state;
  return state;
}

void CreateHandler(int mode, std::string_view fileName, std::string_view format) {
  // The old handler is destroyed while the state still has its mode; if making the new one throws,
  // there is none.
  DeleteHandler();
  State().mode = mode;
  State().handler = makeHandler(FormatIndexOfFile(format, fileName), fileName);
}

HandleFile* CurrentHandler() { return State().handler.get(); }

void DeleteHandler() { State().handler.reset(); }

}  // namespace corvane
