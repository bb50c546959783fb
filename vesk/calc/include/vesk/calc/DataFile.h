#pragma once

#include <string>

#include "com/ptr.h"
#include "corvane/IDataConnection.h"
#include "vesk/model/network/Network.h"

namespace vesk {

// One data file read or written through a data connection: what the file
// is (DataFileSpec: format index, format key, file name) and the connection,
// made on first use and kept, so a second import or export of the same file
// reuses it. User-interface thread.
class DataFile : public DataFileSpec {
public:
  DataFile(int formatIndex, std::string formatKey, std::string fileName);

  // Makes the connection, in process through the class registry, unless it
  // exists, and switches its progress window on; S_OK, or the failure of the
  // creation (the connection then stays null and the next call tries again).
  HRESULT CreateDataConnection();
  // Reads the file into the connection and hands out what it holds. A
  // connection that cannot be made or a failing read throws com::ComError.
  com::ComPtr<IBrevics> Import();
  // Writes what the connection holds into the file, when there is a
  // connection; a failing write throws com::ComError.
  void Export();
  // What the connection holds; the connection must exist (E_POINTER
  // otherwise).
  com::ComPtr<IBrevics> GetItems();

  // For a connection made elsewhere (a scripted one in tests).
  void SetConnection(com::ComPtr<IDataConnection> connection) { connection_ = std::move(connection); }

private:
  com::ComPtr<IDataConnection> connection_;
};

}  // namespace vesk
