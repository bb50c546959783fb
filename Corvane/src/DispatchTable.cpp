// Late binding of IDataConnection: every member by its DISPID and name.
#include "com/dispatch_table.h"
#include "corvane/IDataConnection.h"

// Ties the members of IDataConnection to their DISPIDs and names for callers that bind at run
// time. The table is a function-local static, so it is built once, on the first call, and each
// caller gets a reference to that same object.
const com::DispatchTable& IDataConnection::dispatchTable() {
  using I = IDataConnection;
  namespace id = corvane::dispid;
  // The get and put entries of a property share one id and name, so both must change together.
  static const com::DispatchTable table{
      com::get<&I::get_Items>(id::Items, "Items"),
      com::put<&I::put_Items>(id::Items, "Items"),
      com::function<&I::NewItem>(id::NewItem, "NewItem"),
      com::function<&I::Test>(id::Test, "Test", {.optional = 2}),
      com::get<&I::get_fileName>(id::fileName, "fileName"),
      com::put<&I::put_fileName>(id::fileName, "fileName"),
      com::function<&I::Find>(id::Find, "Find", {.optional = 1}),
      com::function<&I::Import>(id::Import, "Import", {.optional = 2}),
      com::function<&I::Export>(id::Export, "Export", {.optional = 2}),
      com::get<&I::get_Setting>(id::Setting, "Setting", {.optional = 1}),
      com::put<&I::put_Setting>(id::Setting, "Setting", {.optional = 1}),
      com::get<&I::get_Property>(id::Property, "Property"),
      com::put<&I::put_Property>(id::Property, "Property"),
  };
  return table;
}
