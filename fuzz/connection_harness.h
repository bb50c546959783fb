#pragma once

// The data connection as the fuzz programs of its imports create it: through
// the class registry, as every client does.
#include <cstdlib>

#include "com/ptr.h"
#include "com/registry.h"
#include "corvane/IDataConnection.h"

inline com::ComPtr<IDataConnection> openConnection() {
  com::ComPtr<IDataConnection> connection;
  if (FAILED(CoCreateInstance(CLSID_DataConnection, nullptr, CLSCTX_INPROC_SERVER,
                              IID_IDataConnection, connection.putVoid())))
    std::abort();
  return connection;
}
