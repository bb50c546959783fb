#pragma once

#include <string_view>

#include "com/bstr.h"
#include "com/unknown.h"

// Error information: a failing method may leave a description of the failure
// on its thread for the caller, which takes it with GetErrorInfo.
struct IErrorInfo : IUnknown {
  static constexpr IID iid = com::guid("1CF2B120-547D-101B-8E65-08002B2BD119");
  using Base = IUnknown;
  virtual HRESULT GetGUID(GUID* pGUID) = 0;
  virtual HRESULT GetSource(BSTR* pBstrSource) = 0;
  virtual HRESULT GetDescription(BSTR* pBstrDescription) = 0;
  virtual HRESULT GetHelpFile(BSTR* pBstrHelpFile) = 0;
  virtual HRESULT GetHelpContext(DWORD* pdwHelpContext) = 0;

protected:
  ~IErrorInfo() = default;
};

struct ICreateErrorInfo : IUnknown {
  static constexpr IID iid = com::guid("22F03340-547D-101B-8E65-08002B2BD119");
  using Base = IUnknown;
  virtual HRESULT SetGUID(REFGUID rguid) = 0;
  virtual HRESULT SetSource(LPOLESTR szSource) = 0;
  virtual HRESULT SetDescription(LPOLESTR szDescription) = 0;
  virtual HRESULT SetHelpFile(LPOLESTR szHelpFile) = 0;
  virtual HRESULT SetHelpContext(DWORD dwHelpContext) = 0;

protected:
  ~ICreateErrorInfo() = default;
};

// Says for which of its interfaces an object leaves error information.
struct ISupportErrorInfo : IUnknown {
  static constexpr IID iid = com::guid("DF0B3D60-548F-101B-8E65-08002B2BD119");
  using Base = IUnknown;
  // S_OK when methods of `riid` set error information, else S_FALSE.
  virtual HRESULT InterfaceSupportsErrorInfo(REFIID riid) = 0;

protected:
  ~ISupportErrorInfo() = default;
};

inline constexpr const IID& IID_IErrorInfo = IErrorInfo::iid;
inline constexpr const IID& IID_ICreateErrorInfo = ICreateErrorInfo::iid;
inline constexpr const IID& IID_ISupportErrorInfo = ISupportErrorInfo::iid;

// A new, empty error information object (it answers IErrorInfo too).
HRESULT CreateErrorInfo(ICreateErrorInfo** pperrinfo);
// Replaces the calling thread's error information (null clears it).
HRESULT SetErrorInfo(DWORD dwReserved, IErrorInfo* perrinfo);
// Takes the calling thread's error information, leaving none; S_FALSE and a
// null pointer when there is none.
HRESULT GetErrorInfo(DWORD dwReserved, IErrorInfo** pperrinfo);

namespace com {

// Sets the thread's error information (description, source, interface) and
// returns `hr`, for `return reportError(...)` at a method boundary.
HRESULT reportError(HRESULT hr, const IID& iid, std::string_view description,
                    std::string_view source = {});

// ISupportErrorInfo for an object whose listed interfaces set error information.
template <const IID&... Iids>
class SupportErrorInfoImpl : public ISupportErrorInfo {
public:
  HRESULT InterfaceSupportsErrorInfo(REFIID riid) override {
    return ((riid == Iids) || ...) ? S_OK : S_FALSE;
  }
};

}  // namespace com
