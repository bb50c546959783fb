/*
 * Defines the signed 32-bit status codes with which interface methods report their outcome, and
 * the helpers that read them. The failure constants are written as unsigned hex patterns and pass
 * through com::makeHresult, which makes them negative numbers. SUCCEEDED and FAILED look only at
 * the sign, while HRESULT_FACILITY and HRESULT_CODE split the same value into the area it comes
 * from and the number within that area. errorMessage turns a code into text for people.
 */
#pragma once

#include <cstdint>
#include <string>

#include "com/types.h"

// Status code of every interface method: bit 31 set means failure, so S_FALSE
// (1) is a success that says "nothing done" or "no".
using HRESULT = int32_t;

namespace com {
// Keeps the 32 bits and reads them as signed: 0x80004005 becomes -2147467259. This is what lets
// FAILED test bit 31 with a plain comparison against zero.
constexpr HRESULT makeHresult(uint32_t bits) { return static_cast<HRESULT>(bits); }
}  // namespace com

constexpr bool SUCCEEDED(HRESULT hr) { return hr >= 0; }
constexpr bool FAILED(HRESULT hr) { return hr < 0; }
constexpr int HRESULT_CODE(HRESULT hr) { return hr & 0xFFFF; }
// Shifting a negative value copies the sign bit downwards, so the mask is needed to drop those
// bits along with the failure bit: 0x80070005 shifts to 0xFFFF8007 and leaves facility 7.
constexpr int HRESULT_FACILITY(HRESULT hr) { return (hr >> 16) & 0x1FFF; }

inline constexpr HRESULT S_OK = 0;
// SUCCEEDED accepts this value too, so a caller that needs to tell "no" from "done" must compare
// with S_OK or S_FALSE directly.
inline constexpr HRESULT S_FALSE = 1;

inline constexpr HRESULT E_NOTIMPL = com::makeHresult(0x80004001);
// ComPtr::as turns this one failure into a null pointer and throws for any other, so a
// QueryInterface that merely lacks the interface must answer exactly this code.
inline constexpr HRESULT E_NOINTERFACE = com::makeHresult(0x80004002);
inline constexpr HRESULT E_POINTER = com::makeHresult(0x80004003);
inline constexpr HRESULT E_ABORT = com::makeHresult(0x80004004);
inline constexpr HRESULT E_FAIL = com::makeHresult(0x80004005);
inline constexpr HRESULT E_UNEXPECTED = com::makeHresult(0x8000FFFF);
// Facility 7 carries a Win32 error number in the low 16 bits: this one is error 5, and
// E_INVALIDARG, 0x80070057, is error 87.
inline constexpr HRESULT E_ACCESSDENIED = com::makeHresult(0x80070005);
inline constexpr HRESULT E_HANDLE = com::makeHresult(0x80070006);
inline constexpr HRESULT E_OUTOFMEMORY = com::makeHresult(0x8007000E);
inline constexpr HRESULT E_INVALIDARG = com::makeHresult(0x80070057);

inline constexpr HRESULT DISP_E_UNKNOWNINTERFACE = com::makeHresult(0x80020001);
inline constexpr HRESULT DISP_E_MEMBERNOTFOUND = com::makeHresult(0x80020003);
inline constexpr HRESULT DISP_E_PARAMNOTFOUND = com::makeHresult(0x80020004);
inline constexpr HRESULT DISP_E_TYPEMISMATCH = com::makeHresult(0x80020005);
inline constexpr HRESULT DISP_E_UNKNOWNNAME = com::makeHresult(0x80020006);
inline constexpr HRESULT DISP_E_NONAMEDARGS = com::makeHresult(0x80020007);
inline constexpr HRESULT DISP_E_BADVARTYPE = com::makeHresult(0x80020008);
inline constexpr HRESULT DISP_E_EXCEPTION = com::makeHresult(0x80020009);
inline constexpr HRESULT DISP_E_OVERFLOW = com::makeHresult(0x8002000A);
inline constexpr HRESULT DISP_E_BADINDEX = com::makeHresult(0x8002000B);
inline constexpr HRESULT DISP_E_ARRAYISLOCKED = com::makeHresult(0x8002000D);
inline constexpr HRESULT DISP_E_BADPARAMCOUNT = com::makeHresult(0x8002000E);
inline constexpr HRESULT DISP_E_PARAMNOTOPTIONAL = com::makeHresult(0x8002000F);

// createInstance answers this when an outer object asks for anything but IID_IUnknown, because the
// outer object must receive the inner, non-delegating IUnknown.
inline constexpr HRESULT CLASS_E_NOAGGREGATION = com::makeHresult(0x80040110);
inline constexpr HRESULT CLASS_E_CLASSNOTAVAILABLE = com::makeHresult(0x80040111);
inline constexpr HRESULT REGDB_E_READREGDB = com::makeHresult(0x80040150);
inline constexpr HRESULT REGDB_E_WRITEREGDB = com::makeHresult(0x80040151);
inline constexpr HRESULT REGDB_E_CLASSNOTREG = com::makeHresult(0x80040154);
// Lowest value of the range that errorMessage describes by number; an unlisted neighbour such as
// 0x80040205 reads "IDispatch error #5" there.
inline constexpr HRESULT CONNECT_E_NOCONNECTION = com::makeHresult(0x80040200);
inline constexpr HRESULT CONNECT_E_CANNOTCONNECT = com::makeHresult(0x80040202);
inline constexpr HRESULT CO_E_CLASSSTRING = com::makeHresult(0x800401F3);
inline constexpr HRESULT CO_E_DLLNOTFOUND = com::makeHresult(0x800401F8);
inline constexpr HRESULT CO_E_ERRORINDLL = com::makeHresult(0x800401F9);

// Storage codes have facility 3, and their low halves can repeat those of other groups:
// STG_E_ACCESSDENIED and E_ACCESSDENIED both give HRESULT_CODE 5. Compare whole HRESULTs, since a
// test for one does not match the other.
inline constexpr HRESULT STG_E_INVALIDFUNCTION = com::makeHresult(0x80030001);
inline constexpr HRESULT STG_E_FILENOTFOUND = com::makeHresult(0x80030002);
inline constexpr HRESULT STG_E_PATHNOTFOUND = com::makeHresult(0x80030003);
inline constexpr HRESULT STG_E_TOOMANYOPENFILES = com::makeHresult(0x80030004);
inline constexpr HRESULT STG_E_ACCESSDENIED = com::makeHresult(0x80030005);
inline constexpr HRESULT STG_E_INVALIDHANDLE = com::makeHresult(0x80030006);
inline constexpr HRESULT STG_E_INSUFFICIENTMEMORY = com::makeHresult(0x80030008);
inline constexpr HRESULT STG_E_INVALIDPOINTER = com::makeHresult(0x80030009);
inline constexpr HRESULT STG_E_NOMOREFILES = com::makeHresult(0x80030012);
inline constexpr HRESULT STG_E_DISKISWRITEPROTECTED = com::makeHresult(0x80030013);
inline constexpr HRESULT STG_E_SEEKERROR = com::makeHresult(0x80030019);
inline constexpr HRESULT STG_E_WRITEFAULT = com::makeHresult(0x8003001D);
inline constexpr HRESULT STG_E_READFAULT = com::makeHresult(0x8003001E);
inline constexpr HRESULT STG_E_SHAREVIOLATION = com::makeHresult(0x80030020);
inline constexpr HRESULT STG_E_LOCKVIOLATION = com::makeHresult(0x80030021);
inline constexpr HRESULT STG_E_FILEALREADYEXISTS = com::makeHresult(0x80030050);
inline constexpr HRESULT STG_E_INVALIDPARAMETER = com::makeHresult(0x80030057);
inline constexpr HRESULT STG_E_MEDIUMFULL = com::makeHresult(0x80030070);
inline constexpr HRESULT STG_E_INVALIDHEADER = com::makeHresult(0x800300FB);
inline constexpr HRESULT STG_E_INVALIDNAME = com::makeHresult(0x800300FC);
inline constexpr HRESULT STG_E_UNKNOWN = com::makeHresult(0x800300FD);
inline constexpr HRESULT STG_E_UNIMPLEMENTEDFUNCTION = com::makeHresult(0x800300FE);
inline constexpr HRESULT STG_E_INVALIDFLAG = com::makeHresult(0x800300FF);
inline constexpr HRESULT STG_E_INUSE = com::makeHresult(0x80030100);
inline constexpr HRESULT STG_E_NOTCURRENT = com::makeHresult(0x80030101);
inline constexpr HRESULT STG_E_REVERTED = com::makeHresult(0x80030102);
inline constexpr HRESULT STG_E_CANTSAVE = com::makeHresult(0x80030103);
inline constexpr HRESULT STG_E_OLDFORMAT = com::makeHresult(0x80030104);
inline constexpr HRESULT STG_E_NOTFILEBASEDSTORAGE = com::makeHresult(0x80030107);

namespace com {

// The text of a status code: the system's own text for the codes above; for
// other codes "IDispatch error #%d" (the code minus 0x80040200) when it lies in
// 0x80040200..0x8004FFFF, else "Unknown error 0x%0lX".
std::string errorMessage(HRESULT hr);

}  // namespace com
