#pragma once
// The data connection's interfaces: IDataConnection, which imports files into
// a held collection of records and exports records to files by data format,
// and the events interface _IDataConnectionEvents with its one event
// ItemImported(long index), fired once for every file read with the position
// of that file's record in the held collection.
//
// Reference rule: out pointers are AddRef'd for the caller; [in] pointers are
// borrowed for the call. Failures carry error information (ISupportErrorInfo
// names IDataConnection).
#include "brevic/IBrevic.h"
#include "com/bstr.h"
#include "com/dispatch.h"
#include "com/guid.h"
#include "com/hresult.h"
#include "com/variant.h"

namespace com {
class DispatchTable;
}

struct IDataConnection : IDispatch {
  static constexpr IID iid = com::guid("F29565E8-042B-4DA8-9187-D404DC8BF93C");
  using Base = IDispatch;
  static const com::DispatchTable& dispatchTable();

  // The held collection; the newest record is at position 0.
  virtual HRESULT get_Items(IBrevics** ppItems) = 0;
  // The held collection becomes the object's IBrevics (none when it has none).
  virtual HRESULT put_Items(IBrevics* newVal) = 0;
  // A new record inserted at position 0 of the held collection.
  virtual HRESULT NewItem(IBrevic** ppItem) = 0;
  // A developer's path: imports without progress and answers the count.
  virtual HRESULT Test(VARIANT fileSpec, VARIANT dataFormat, LONG* pCount) = 0;
  // The current file name: the default of Import, Export, Find and Setting.
  virtual HRESULT get_fileName(BSTR* pVal) = 0;
  virtual HRESULT put_fileName(BSTR newVal) = 0;
  // The value after the nOccur-th occurrence of `key` in the current file:
  // retrieveMode 2 the next two words, -1 a date and time, else the next word;
  // numbers as VT_R8, "#N/A" when nothing follows; VT_EMPTY when not found.
  virtual HRESULT Find(VARIANT nOccur, BSTR key, VARIANT retrieveMode, VARIANT* pVal) = 0;
  // Imports the files a name or pattern (or a stream object) names, one record
  // per file; S_FALSE and 0 when the user cancels the file dialog.
  virtual HRESULT Import(VARIANT fileSpec, VARIANT dataFormat, LONG* pCount) = 0;
  // Exports the record at position 0, or, for a pattern, every record whose
  // import location matches it; the count of records written.
  virtual HRESULT Export(VARIANT fileSpec, VARIANT dataFormat, LONG* pCount) = 0;
  // A value of the settings XML file named by the current file name; a section
  // holding "/" gives E_FAIL, and so does a file that is no XML document (a
  // damaged settings file is not answered with defaults). The put replaces
  // the file through the one file writer: a failure (the disk is full, the
  // file is write-protected) names the file and why and leaves it as it was.
  virtual HRESULT get_Setting(BSTR section, BSTR key, VARIANT defaultValue, VARIANT* pVal) = 0;
  virtual HRESULT put_Setting(BSTR section, BSTR key, VARIANT defaultValue, VARIANT newVal) = 0;
  // "ShowProgress" (any case) as VT_BOOL; other names are empty and ignored.
  virtual HRESULT get_Property(BSTR name, VARIANT* pVal) = 0;
  virtual HRESULT put_Property(BSTR name, VARIANT newVal) = 0;

protected:
  ~IDataConnection() = default;
};

inline constexpr const IID& IID_IDataConnection = IDataConnection::iid;
inline constexpr IID DIID__IDataConnectionEvents = com::guid("45F14DC5-06FF-4F08-88D0-E25758438358");
inline constexpr CLSID CLSID_DataConnection = com::guid("B7F2673A-28F4-4596-808A-B268E3500930");
inline constexpr GUID LIBID_CORVANELib = com::guid("DB32399D-DBCA-4F73-973C-563D145FA23D");

namespace corvane::dispid {
inline constexpr DISPID Items = 0, NewItem = 1, Test = 2, fileName = 3, Find = 4, Import = 5,
                        Export = 6, Setting = 7, Property = 8;
// _IDataConnectionEvents
inline constexpr DISPID ItemImported = 1;
}  // namespace corvane::dispid
