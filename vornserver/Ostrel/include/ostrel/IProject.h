#pragma once

// The adjustment server's Project control: it takes a survey network as
// records, moves it into the engine, runs it and hands the results back.
//
// Reference rule (as for every interface): out pointers are AddRef'd for the
// caller, who releases them; [in] pointers are borrowed for the call, and the
// Project AddRefs the records it keeps. Failures come back as HRESULTs with
// error information (ISupportErrorInfo answers for IProject).

#include "brevic/IBrevic.h"
#include "com/bstr.h"
#include "com/dispatch.h"
#include "com/guid.h"
#include "com/hresult.h"
#include "com/types.h"
#include "com/variant.h"

namespace com {
class DispatchTable;
}

struct IProject : IDispatch {
  static constexpr IID iid = com::guid("3CD27D66-8351-4FD4-8855-783D3109A701");
  using Base = IDispatch;
  static const com::DispatchTable& dispatchTable();

  // Run settings by name, without regard to case: "dim", "istat" (VT_I2),
  // the six weights (VT_R8), "folder" (VT_BSTR: where runs write their
  // listing and reports; empty for the current directory) and
  // "typesOfItems" (VT_I2 8, read only). An
  // unknown name gets an empty value and changes nothing; a put whose value
  // does not convert is E_INVALIDARG and keeps the old value.
  virtual HRESULT get_Property(BSTR name, VARIANT* pVal) = 0;
  virtual HRESULT put_Property(BSTR name, VARIANT newVal) = 0;
  // The collection of an item type, by type index 0 to 7 or string id; S_FALSE
  // and null for any other value.
  virtual HRESULT Items(LONG type, IBrevics** ppItems) = 0;
  // Moves every item into a fresh engine project and runs it: mode 0
  // Gauss-Jordan, 1 L1, 2 compact least squares, any other only the start
  // stage. The engine's code comes back in `retVal` (0 success); after a
  // successful adjustment every station, point and relation record holds an
  // "ErrorEllipse" record. S_FALSE when the rows could not be allocated.
  virtual HRESULT Calculate(SHORT mode, SHORT* retVal) = 0;
  virtual HRESULT ShowDetails() = 0;
  virtual HRESULT HideDetails() = 0;
  // Fires the Feedback event to every connected sink, in connect order.
  virtual HRESULT SendFeedback(BSTR str) = 0;
  // Smallest and largest coordinate `coord` (1 "X1", 2 "X2", 3 "X3") over the
  // registered stations and points; 0.0 when there are none; E_INVALIDARG for
  // another `coord`.
  virtual HRESULT get_LBound(SHORT coord, double* pVal) = 0;
  virtual HRESULT get_UBound(SHORT coord, double* pVal) = 0;
  // Files a record (or a group of records) by its type name; S_FALSE when the
  // type name is none of the item types (nothing filed). A record with "name"
  // is also registered in the Objects record under its name.
  virtual HRESULT AddItem(BSTR sType, IDispatch* pVal) = 0;
  // Files every group of a network record by type; observations whose ends
  // are not registered stations or points are left out.
  virtual HRESULT AddNetwork(IDispatch* pVal) = 0;
  virtual HRESULT RemoveAll() = 0;
  // The record holding every registered station and point under its name.
  virtual HRESULT Objects(IBrevic** ppItem) = 0;
  virtual HRESULT SaveAs(BSTR fileName) = 0;
  virtual HRESULT LoadFrom(BSTR fileName, VARIANT* pKey) = 0;
  // Moves the items and runs the engine's pre-check on them.
  virtual HRESULT CheckInput(SHORT* retVal) = 0;
  // Moves items into the engine project: all of them (no type named), every
  // item of a type (`Index` negative) or one. Names are cut to 9 bytes; two
  // station or point names that the cut makes equal, or a name that does not
  // fit its field, refuse the input (E_INVALIDARG and a feedback line).
  virtual HRESULT DoInput(VARIANT sType, VARIANT Index) = 0;
  // The last run's figures: a record (0) or a collection of rows (1
  // ellipses, 2 objects, 3 measurements); S_FALSE and empty before a run.
  virtual HRESULT get_Results(SHORT Index, VARIANT* pVal) = 0;
  // The result names of a group, joined by CR LF.
  virtual HRESULT Fields(SHORT Index, BSTR* pVal) = 0;

protected:
  ~IProject() = default;
};

inline constexpr const IID& IID_IProject = IProject::iid;
// The outgoing interface: Feedback([in] BSTR str), DISPID 1.
inline constexpr IID DIID__IProjectEvents = com::guid("D34E45A8-8693-4098-BD90-683C11E6A8FE");
inline constexpr CLSID CLSID_Project = com::guid("5ACC1DE0-E856-475A-A295-2EFFE5802A9B");
// The Project's property page (module OstrelPpg).
inline constexpr CLSID CLSID_ProjectPpg = com::guid("046E5CD5-2FF2-4928-942A-163155E9B5BA");
inline constexpr GUID LIBID_OSTRELLib = com::guid("78F294CF-330A-4FD0-B598-66FD4D29BB33");

namespace ostrel::dispid {
inline constexpr DISPID Property = 0, Items = 1, Calculate = 2, ShowDetails = 3,
                        HideDetails = 4, SendFeedback = 5, LBound = 6, UBound = 7, AddItem = 8,
                        AddNetwork = 9, RemoveAll = 10, Objects = 11, SaveAs = 12, LoadFrom = 13,
                        CheckInput = 14, DoInput = 15, Results = 16, Fields = 17;
inline constexpr DISPID FeedbackEvent = 1;
}  // namespace ostrel::dispid
