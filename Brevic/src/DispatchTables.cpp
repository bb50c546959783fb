// Late binding of the container's interfaces: every member by its DISPID and name.
#include "brevic/IBrevic.h"
#include "com/dispatch_table.h"

using com::function;
using com::get;
using com::method;
using com::put;
using com::putRef;

// Ties each DISPID and name to the interface member that serves it. A readable and writable
// property takes two entries with the same DISPID and name, one for each direction, as Field does;
// subItem and subCollection are set by reference through putRef. A new member needs its entry here
// to be reachable by late binding.
const com::DispatchTable& IBrevic::dispatchTable() {
  using I = IBrevic;
  namespace id = brevic::dispid::record;
  // Built on the first call and shared by all later ones; initialization of a local static is
  // thread-safe, and the returned reference stays valid while the program runs.
  static const com::DispatchTable table{
      get<&I::get_Field>(id::Field, "Field"),
      put<&I::put_Field>(id::Field, "Field"),
      function<&I::ExistsField>(id::ExistsField, "ExistsField"),
      get<&I::get_Size>(id::Size, "Size"),
      method<&I::Remove>(id::Remove, "Remove"),
      function<&I::tokens>(id::tokens, "tokens"),
      get<&I::get_Token>(id::Token, "Token", {.optional = 1}),
      put<&I::put_Token>(id::Token, "Token", {.optional = 1}),
      get<&I::get_subItem>(id::subItem, "subItem"),
      putRef<&I::putref_subItem>(id::subItem, "subItem"),
      function<&I::newSubItem>(id::newSubItem, "newSubItem"),
      function<&I::SubItemKeys>(id::SubItemKeys, "SubItemKeys"),
      function<&I::Keys>(id::Keys, "Keys"),
      method<&I::diag>(id::diag, "diag", {.optional = 1, .defaults = {int16_t{0}}}),
      method<&I::SaveAs>(id::SaveAs, "SaveAs"),
      method<&I::LoadFrom>(id::LoadFrom, "LoadFrom", {.optional = 1}),
      get<&I::get_subCollection>(id::subCollection, "subCollection"),
      putRef<&I::putref_subCollection>(id::subCollection, "subCollection"),
      function<&I::newSubCollection>(id::newSubCollection, "newSubCollection"),
      get<&I::get_ValueAt>(id::ValueAt, "ValueAt"),
      get<&I::get_KeyAt>(id::KeyAt, "KeyAt"),
      method<&I::RemoveAll>(id::RemoveAll, "RemoveAll"),
      get<&I::get_Node>(id::Node, "Node"),
      put<&I::put_Node>(id::Node, "Node"),
      get<&I::get_Info>(id::Info, "Info"),
      put<&I::put_Info>(id::Info, "Info"),
      method<&I::Test>(id::Test, "Test"),
      function<&I::Variant>(id::Variant, "Variant"),
  };
  return table;
}

// The collection's counterpart, with DISPIDs from its own namespace, so the same name may carry a
// different number than in the record's table. Members that hand back a result, such as Item and
// Values, are entered with function; those without one, such as Add and Skip, with method. Insert
// may be called without its index, which is then 0, and diag without its indent; each default has
// the integer width of the parameter it fills, 32 bits for the LONG index and 16 for the SHORT
// indent.
const com::DispatchTable& IBrevics::dispatchTable() {
  using I = IBrevics;
  namespace id = brevic::dispid::collection;
  static const com::DispatchTable table{
      get<&I::get__NewEnum>(id::NewEnum, "_NewEnum"),
      function<&I::Item>(id::Item, "Item"),
      get<&I::get_Count>(id::Count, "Count"),
      method<&I::Add>(id::Add, "Add"),
      method<&I::Remove>(id::Remove, "Remove"),
      method<&I::RemoveAll>(id::RemoveAll, "RemoveAll"),
      method<&I::Reset>(id::Reset, "Reset"),
      method<&I::Skip>(id::Skip, "Skip"),
      function<&I::Values>(id::Values, "Values"),
      function<&I::CommonKeys>(id::CommonKeys, "CommonKeys"),
      get<&I::get_Node>(id::Node, "Node"),
      put<&I::put_Node>(id::Node, "Node"),
      get<&I::get_Info>(id::Info, "Info"),
      put<&I::put_Info>(id::Info, "Info"),
      method<&I::SaveAs>(id::SaveAs, "SaveAs"),
      method<&I::LoadFrom>(id::LoadFrom, "LoadFrom", {.optional = 1}),
      method<&I::diag>(id::diag, "diag", {.optional = 1, .defaults = {int16_t{0}}}),
      method<&I::Append>(id::Append, "Append"),
      method<&I::Insert>(id::Insert, "Insert", {.optional = 1, .defaults = {int32_t{0}}}),
      function<&I::Variant>(id::Variant, "Variant"),
  };
  return table;
}
