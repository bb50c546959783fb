#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "brevic/IBrevic.h"
#include "com/ptr.h"
#include "com/stream.h"

namespace corvane {

// What a file handler needs of the connection whose operation runs it.
class ConnectionSink {
public:
  // The held collection; throws com::ComError(E_POINTER) when there is none.
  virtual IBrevics& HeldItems() = 0;
  // Adds a message shown at the end of the operation.
  virtual void AddMessage(std::string_view text) = 0;
  // Whether messages wait to be shown.
  virtual bool HasMessages() const = 0;
  // Shows the waiting messages, followed by `text`, in one message box and
  // forgets them; IDOK without a box when none wait.
  virtual int ShowMessages(std::string_view text, std::string_view caption, unsigned type) = 0;
  // Fires ItemImported(index) to every connected sink.
  virtual void NotifyItemImported(long index) = 0;

protected:
  ~ConnectionSink() = default;
};

class HandleFile;

// The module's one running operation: the connection it serves, the current
// file name, whether progress is shown, the stream given instead of a file
// name, and the one handler. Every connection object of the process shares it.
struct ConnectionState {
  ConnectionSink* connection = nullptr;
  std::string fileName;
  bool noProgress = true;
  com::ComPtr<IStream> stream;
  int mode = 0;  // 0 import (read), 1 export (write)
  std::unique_ptr<HandleFile> handler;
};

ConnectionState& State();

}  // namespace corvane
