#pragma once

// The data container's interfaces: the keyed record IBrevic and the ordered
// collection IBrevics, the two shapes in which every deliverable exchanges data.
//
// Reference rule (as for every interface): out pointers are AddRef'd for the
// caller, who releases them; [in] pointers are borrowed for the call, and the
// container AddRefs what it keeps. Values holding a nested record or collection
// are VT_UNKNOWN with the interface pointer that was stored.

#include "com/bstr.h"
#include "com/dispatch.h"
#include "com/guid.h"
#include "com/hresult.h"
#include "com/types.h"
#include "com/variant.h"

namespace com {
class DispatchTable;
}

struct IBrevics;

// A record of fields: text keys (null and empty are different keys) mapped to
// variant values, walked in the order of the keys' UTF-16 code units. Reading
// members that find nothing hand back VT_ERROR with E_INVALIDARG and succeed.
struct IBrevic : IDispatch {
  static constexpr IID iid = com::guid("70E61631-2A7B-4867-AEE7-3825BD50E822");
  using Base = IDispatch;
  // Members by DISPID and name for late binding (defined by the server).
  static const com::DispatchTable& dispatchTable();

  // A copy of the value; a missing key gives VT_ERROR (E_INVALIDARG) and S_OK.
  virtual HRESULT get_Field(BSTR key, VARIANT* pVal) = 0;
  // Stores a copy; E_INVALIDARG for a key holding "[", "]" or "|" (nothing stored).
  virtual HRESULT put_Field(BSTR key, VARIANT newVal) = 0;
  // 1 when the key exists, else 0.
  virtual HRESULT ExistsField(BSTR key, LONG* pVal) = 0;
  virtual HRESULT get_Size(LONG* pVal) = 0;
  // S_FALSE for a missing key.
  virtual HRESULT Remove(BSTR key) = 0;
  // Tokens of a text value are runs of characters other than blank, tab, LF, CR,
  // numbered from 1; a negative end index counts from the last token (-1).
  virtual HRESULT tokens(BSTR key, SHORT* pVal) = 0;
  virtual HRESULT get_Token(SHORT index, BSTR key, VARIANT endIndex, BSTR* pVal) = 0;
  virtual HRESULT put_Token(SHORT index, BSTR key, VARIANT endIndex, BSTR newVal) = 0;
  // E_INVALIDARG for a missing key; another failure for a value holding no record.
  virtual HRESULT get_subItem(BSTR key, IBrevic** pVal) = 0;
  virtual HRESULT putref_subItem(BSTR key, IBrevic* newVal) = 0;
  virtual HRESULT newSubItem(BSTR key, IBrevic** pVal) = 0;
  // VT_ARRAY|VT_VARIANT of the keys whose value is VT_UNKNOWN, in key order.
  virtual HRESULT SubItemKeys(VARIANT* pVal) = 0;
  // VT_ARRAY|VT_VARIANT of all keys, in key order.
  virtual HRESULT Keys(VARIANT* pVal) = 0;
  virtual HRESULT diag(SHORT indent) = 0;
  virtual HRESULT SaveAs(BSTR fileName) = 0;
  // `pKey` may be null.
  virtual HRESULT LoadFrom(BSTR fileName, VARIANT* pKey) = 0;
  virtual HRESULT get_subCollection(BSTR key, IBrevics** pVal) = 0;
  virtual HRESULT putref_subCollection(BSTR key, IBrevics* newVal) = 0;
  virtual HRESULT newSubCollection(BSTR key, IBrevics** pVal) = 0;
  // Position 0..Size-1 in key order; outside it VT_ERROR (E_INVALIDARG) and S_OK.
  virtual HRESULT get_ValueAt(LONG index, VARIANT* pVal) = 0;
  // Position 0..Size-1 in key order; outside it E_INVALIDARG.
  virtual HRESULT get_KeyAt(LONG index, BSTR* pVal) = 0;
  virtual HRESULT RemoveAll() = 0;
  virtual HRESULT get_Node(VARIANT* pVal) = 0;
  virtual HRESULT put_Node(VARIANT newVal) = 0;
  virtual HRESULT get_Info(VARIANT* pVal) = 0;
  virtual HRESULT put_Info(VARIANT newVal) = 0;
  virtual HRESULT Test(INT mode, VARIANT* pVal) = 0;
  // VT_UNKNOWN holding the record's identity pointer.
  virtual HRESULT Variant(VARIANT* pVal) = 0;

protected:
  ~IBrevic() = default;
};

// An ordered list of automation objects (normally records), positions from 0.
// The object is also its own IEnumVARIANT, sharing one cursor with Reset and
// Skip: a new enumeration (_NewEnum) restarts every enumeration in progress.
struct IBrevics : IDispatch {
  static constexpr IID iid = com::guid("5279E659-AEA7-41B9-86C2-8F7B44837F9C");
  using Base = IDispatch;
  static const com::DispatchTable& dispatchTable();

  virtual HRESULT get__NewEnum(IUnknown** pVal) = 0;
  // E_INVALIDARG outside 0..Count-1 and for a null element.
  virtual HRESULT Item(LONG index, IDispatch** pVal) = 0;
  virtual HRESULT get_Count(LONG* pVal) = 0;
  virtual HRESULT Add(IDispatch* pNewVal) = 0;
  virtual HRESULT Remove(LONG index) = 0;
  virtual HRESULT RemoveAll() = 0;
  virtual HRESULT Reset() = 0;
  // Reaching the end exactly succeeds; passing it gives E_INVALIDARG.
  virtual HRESULT Skip(ULONG celt) = 0;
  // VT_ARRAY|VT_VARIANT with each element's value of `key` (VT_ERROR where missing).
  virtual HRESULT Values(BSTR key, VARIANT* pVal) = 0;
  // The first record's keys that every later record has, in its key order;
  // S_FALSE and VT_EMPTY for an empty collection.
  virtual HRESULT CommonKeys(VARIANT* pVal) = 0;
  virtual HRESULT get_Node(VARIANT* pVal) = 0;
  virtual HRESULT put_Node(VARIANT newVal) = 0;
  virtual HRESULT get_Info(VARIANT* pVal) = 0;
  virtual HRESULT put_Info(VARIANT newVal) = 0;
  virtual HRESULT SaveAs(BSTR fileName) = 0;
  virtual HRESULT LoadFrom(BSTR fileName, VARIANT* pKey) = 0;
  virtual HRESULT diag(SHORT indent) = 0;
  // Appends the other collection's elements as they were when the call began.
  virtual HRESULT Append(IBrevics* pNewVal) = 0;
  // Before position `index`, 0 = front, Count = end; E_INVALIDARG otherwise.
  virtual HRESULT Insert(IDispatch* pNewVal, LONG index) = 0;
  virtual HRESULT Variant(VARIANT* pVal) = 0;

protected:
  ~IBrevics() = default;
};

inline constexpr const IID& IID_IBrevic = IBrevic::iid;
inline constexpr const IID& IID_IBrevics = IBrevics::iid;

inline constexpr CLSID CLSID_Brevic = com::guid("D0174D5F-6F3F-4677-8906-FE23BA8937DC");
inline constexpr CLSID CLSID_Brevics = com::guid("D192D4EB-6786-433C-A99B-E0B51EC5D328");
inline constexpr GUID LIBID_BREVICLib = com::guid("B147D00A-FFB1-4D77-B9B9-6A9D72A1DA8B");

// Member ids for late-bound callers.
namespace brevic::dispid {
namespace record {
inline constexpr DISPID Field = 0, ExistsField = 1, Size = 2, Remove = 3, tokens = 4, Token = 5,
                        subItem = 6, newSubItem = 7, SubItemKeys = 8, Keys = 9, diag = 10,
                        SaveAs = 11, LoadFrom = 12, subCollection = 13, newSubCollection = 14,
                        ValueAt = 15, KeyAt = 16, RemoveAll = 17, Node = 18, Info = 19, Test = 20,
                        Variant = 21;
}
namespace collection {
inline constexpr DISPID NewEnum = DISPID_NEWENUM, Item = 0, Count = 1, Add = 2, Remove = 3,
                        RemoveAll = 4, Reset = 5, Skip = 6, Values = 7, CommonKeys = 8, Node = 9,
                        Info = 10, SaveAs = 11, LoadFrom = 12, diag = 13, Append = 14, Insert = 15,
                        Variant = 16;
}
}  // namespace brevic::dispid
