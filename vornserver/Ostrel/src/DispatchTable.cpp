// Late binding of IProject: every member by its DISPID and name.
#include "com/dispatch_table.h"
#include "ostrel/IProject.h"

// The table is built on the first call and shared by all later ones. Property has a `get` and a
// `put` entry under one DISPID, so a client resolves the name once for both directions.
const com::DispatchTable& IProject::dispatchTable() {
  using I = IProject;
  namespace id = ostrel::dispid;
  using com::function;
  using com::get;
  using com::method;
  using com::put;
  // A `function` entry's last parameter is its result, as in Items or CheckInput. LoadFrom also
  // ends in a pointer but is a `method`: its key is an argument, and an optional one.
  static const com::DispatchTable table{
      get<&I::get_Property>(id::Property, "Property"),
      put<&I::put_Property>(id::Property, "Property"),
      function<&I::Items>(id::Items, "Items"),
      function<&I::Calculate>(id::Calculate, "Calculate"),
      method<&I::ShowDetails>(id::ShowDetails, "ShowDetails"),
      method<&I::HideDetails>(id::HideDetails, "HideDetails"),
      method<&I::SendFeedback>(id::SendFeedback, "SendFeedback"),
      get<&I::get_LBound>(id::LBound, "LBound"),
      get<&I::get_UBound>(id::UBound, "UBound"),
      method<&I::AddItem>(id::AddItem, "AddItem"),
      method<&I::AddNetwork>(id::AddNetwork, "AddNetwork"),
      method<&I::RemoveAll>(id::RemoveAll, "RemoveAll"),
      function<&I::Objects>(id::Objects, "Objects"),
      method<&I::SaveAs>(id::SaveAs, "SaveAs"),
      method<&I::LoadFrom>(id::LoadFrom, "LoadFrom", {.optional = 1}),
      function<&I::CheckInput>(id::CheckInput, "CheckInput"),
      method<&I::DoInput>(id::DoInput, "DoInput", {.optional = 2}),
      get<&I::get_Results>(id::Results, "Results"),
      function<&I::Fields>(id::Fields, "Fields"),
  };
  return table;
}
