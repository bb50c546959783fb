#pragma once

#include "com/dispatch_table.h"
#include "com/guid.h"

// The class of the test module: a running total that announces each change.
inline constexpr CLSID CLSID_TestCounter = com::guid("5E0A7C11-3D2B-4A6F-9C81-2B7D4E6F1A01");
inline constexpr IID DIID_ITestCounterEvents = com::guid("5E0A7C11-3D2B-4A6F-9C81-2B7D4E6F1A03");

struct ITestCounter : IDispatch {
  static constexpr IID iid = com::guid("5E0A7C11-3D2B-4A6F-9C81-2B7D4E6F1A02");
  using Base = IDispatch;
  virtual HRESULT Add(LONG amount, LONG* total) = 0;  // fires Changed(total), DISPID 1
  virtual HRESULT get_Total(LONG* total) = 0;

  static const com::DispatchTable& dispatchTable() {
    static const com::DispatchTable table{
        com::function<&ITestCounter::Add>(1, "Add"),
        com::get<&ITestCounter::get_Total>(0, "Total"),
    };
    return table;
  }
};
