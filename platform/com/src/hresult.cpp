/*
 * Turns an HRESULT into readable text. Known codes, including the two success codes S_OK and
 * S_FALSE, are looked up in a fixed table; other codes get a generated text that contains the
 * number. The result is never empty, which lets callers use it as the fallback when an error has
 * no description of its own.
 */
#include "com/hresult.h"

#include <cstdio>

namespace com {
namespace {

// Pairs one exact code with its text. Only the pointer is stored, so the text must outlive the
// table, as string literals do.
struct Message {
  HRESULT hr;
  const char* text;
};

// Searched from the top, so the order matters only if a code is listed twice; then the first entry
// wins. A new entry replaces the generated text for its code and needs no change elsewhere.
constexpr Message messages[] = {
    {S_OK, "The operation completed successfully."},
    {S_FALSE, "The operation completed with nothing to do."},
    {E_NOTIMPL, "Not implemented"},
    {E_NOINTERFACE, "No such interface supported"},
    {E_POINTER, "Invalid pointer"},
    {E_ABORT, "Operation aborted"},
    {E_FAIL, "Unspecified error"},
    {E_UNEXPECTED, "Catastrophic failure"},
    {E_ACCESSDENIED, "Access is denied."},
    {E_HANDLE, "The handle is invalid."},
    {E_OUTOFMEMORY, "Not enough memory resources are available to complete this operation."},
    {E_INVALIDARG, "The parameter is incorrect."},
    {DISP_E_UNKNOWNINTERFACE, "Unknown interface."},
    {DISP_E_MEMBERNOTFOUND, "Member not found."},
    {DISP_E_PARAMNOTFOUND, "Parameter not found."},
    {DISP_E_TYPEMISMATCH, "Type mismatch."},
    {DISP_E_UNKNOWNNAME, "Unknown name."},
    {DISP_E_NONAMEDARGS, "No named arguments."},
    {DISP_E_BADVARTYPE, "Bad variable type."},
    {DISP_E_EXCEPTION, "Exception occurred."},
    {DISP_E_OVERFLOW, "Out of present range."},
    {DISP_E_BADINDEX, "Invalid index."},
    {DISP_E_ARRAYISLOCKED, "Memory is locked."},
    {DISP_E_BADPARAMCOUNT, "Invalid number of parameters."},
    {DISP_E_PARAMNOTOPTIONAL, "Parameter not optional."},
    {CLASS_E_NOAGGREGATION, "Class does not support aggregation (or class object is remote)"},
    {CLASS_E_CLASSNOTAVAILABLE, "ClassFactory cannot supply requested class"},
    {REGDB_E_READREGDB, "Could not read key from registry"},
    {REGDB_E_WRITEREGDB, "Could not write key to registry"},
    {REGDB_E_CLASSNOTREG, "Class not registered"},
    {CONNECT_E_NOCONNECTION, "There is no connection for this connection ID"},
    {CONNECT_E_CANNOTCONNECT, "Cannot connect to the event source"},
    {CO_E_CLASSSTRING, "Invalid class string"},
    {CO_E_DLLNOTFOUND, "The module of the class could not be found"},
    {CO_E_ERRORINDLL, "The module of the class has an error or is no class module"},
    {STG_E_INVALIDFUNCTION, "Unable to perform requested operation."},
    {STG_E_FILENOTFOUND, "The file could not be found."},
    {STG_E_PATHNOTFOUND, "The path could not be found."},
    {STG_E_TOOMANYOPENFILES, "There are insufficient resources to open another file."},
    {STG_E_ACCESSDENIED, "Access Denied."},
    {STG_E_INVALIDHANDLE, "Attempted an operation on an invalid object."},
    {STG_E_INSUFFICIENTMEMORY, "There is insufficient memory available to complete operation."},
    {STG_E_INVALIDPOINTER, "Invalid pointer error."},
    {STG_E_NOMOREFILES, "There are no more entries to return."},
    {STG_E_DISKISWRITEPROTECTED, "Disk is write-protected."},
    {STG_E_SEEKERROR, "An error occurred during a seek operation."},
    {STG_E_WRITEFAULT, "A disk error occurred during a write operation."},
    {STG_E_READFAULT, "A disk error occurred during a read operation."},
    {STG_E_SHAREVIOLATION, "A share violation has occurred."},
    {STG_E_LOCKVIOLATION, "A lock violation has occurred."},
    {STG_E_FILEALREADYEXISTS, "File already exists."},
    {STG_E_INVALIDPARAMETER, "Invalid parameter error."},
    {STG_E_MEDIUMFULL, "There is insufficient disk space to complete operation."},
    {STG_E_INVALIDHEADER, "The name of the file is not a valid compound file or the header is damaged."},
    {STG_E_INVALIDNAME, "Invalid name."},
    {STG_E_UNKNOWN, "An unexpected error occurred."},
    {STG_E_UNIMPLEMENTEDFUNCTION, "That function is not implemented."},
    {STG_E_INVALIDFLAG, "Invalid flag error."},
    {STG_E_INUSE, "Attempted to use an object that is busy."},
    {STG_E_NOTCURRENT, "The storage has been changed since the last commit."},
    {STG_E_REVERTED, "Attempted to use an object that has ceased to exist."},
    {STG_E_CANTSAVE, "Can't save."},
    {STG_E_OLDFORMAT, "The compound file was produced with an incompatible version of storage."},
    {STG_E_NOTFILEBASEDSTORAGE, "Not a file-based storage."},
};

}  // namespace

std::string errorMessage(HRESULT hr) {
  // The table has to be searched before the range test below. CONNECT_E_NOCONNECTION is 0x80040200
  // and lies inside that range, so testing the range first would report it as "IDispatch error
  // #0".
  for (const Message& message : messages)
    if (message.hr == hr) return message.text;
  // Large enough for both formats: the first needs at most 22 characters, as the highest number is
  // 65023, and the second at most 24, each plus the final zero.
  char text[64];
  // Failure codes are negative as signed values; the unsigned form makes the range comparison and
  // the subtraction work on the plain bit pattern.
  const auto bits = static_cast<uint32_t>(hr);
  // Codes from 0x80040200 to 0x8004FFFF are left to each interface to define, so just the offset
  // is shown: 0x80040205 becomes "IDispatch error #5". A code outside, such as 0x80070002, becomes
  // "Unknown error 0x80070002".
  if (bits >= 0x80040200u && bits <= 0x8004FFFFu)
    std::snprintf(text, sizeof text, "IDispatch error #%d", static_cast<int>(bits - 0x80040200u));
  else
    std::snprintf(text, sizeof text, "Unknown error 0x%0lX", static_cast<unsigned long>(bits));
  // The local buffer is copied into the returned string, so nothing refers to it afterwards.
  return text;
}

}  // namespace com
