/*
 * Keeps the current error object of each thread and implements the object itself. reportError()
 * fills an ErrorInfo through ICreateErrorInfo and stores it with SetErrorInfo(); a later
 * GetErrorInfo() on the same thread takes it out again. The DWORD parameter of both calls is
 * ignored.
 */
#include "com/errorinfo.h"

#include "com/com_bstr.h"
#include "com/object.h"

namespace {

// One object with two faces: written through ICreateErrorInfo, read through IErrorInfo.
class ErrorInfo final : public com::Object<IErrorInfo, ICreateErrorInfo> {
public:
  HRESULT GetGUID(GUID* pGUID) override {
    if (!pGUID) return E_POINTER;
    *pGUID = guid_;
    return S_OK;
  }
  HRESULT GetSource(BSTR* out) override { return copyOut(source_, out); }
  HRESULT GetDescription(BSTR* out) override { return copyOut(description_, out); }
  HRESULT GetHelpFile(BSTR* out) override { return copyOut(helpFile_, out); }
  HRESULT GetHelpContext(DWORD* out) override {
    if (!out) return E_POINTER;
    *out = helpContext_;
    return S_OK;
  }

  HRESULT SetGUID(REFGUID guid) override {
    guid_ = guid;
    return S_OK;
  }
  HRESULT SetSource(LPOLESTR text) override { return copyIn(text, source_); }
  HRESULT SetDescription(LPOLESTR text) override { return copyIn(text, description_); }
  HRESULT SetHelpFile(LPOLESTR text) override { return copyIn(text, helpFile_); }
  HRESULT SetHelpContext(DWORD context) override {
    helpContext_ = context;
    return S_OK;
  }

private:
  static HRESULT copyOut(const com::ComBSTR& text, BSTR* out) {
    if (!out) return E_POINTER;
    // The caller receives its own copy to free; a text that was never set comes out as null.
    return com::guarded([&] { *out = text.copy(); });
  }
  static HRESULT copyIn(LPOLESTR text, com::ComBSTR& into) {
    // The new text is built before the assignment, so a failed allocation leaves the old one in
    // place.
    return com::guarded([&] { into = com::ComBSTR(text); });
  }

  GUID guid_ = GUID_NULL;
  com::ComBSTR source_;
  com::ComBSTR description_;
  com::ComBSTR helpFile_;
  DWORD helpContext_ = 0;
};

thread_local com::ComPtr<IErrorInfo> threadErrorInfo;

}  // namespace

HRESULT CreateErrorInfo(ICreateErrorInfo** pperrinfo) {
  if (!pperrinfo) return E_POINTER;
  return com::createInstance<ErrorInfo>(nullptr, ICreateErrorInfo::iid,
                                        reinterpret_cast<void**>(pperrinfo));
}

HRESULT SetErrorInfo(DWORD, IErrorInfo* perrinfo) {
  threadErrorInfo = perrinfo;
  return S_OK;
}

HRESULT GetErrorInfo(DWORD, IErrorInfo** pperrinfo) {
  if (!pperrinfo) return E_POINTER;
  *pperrinfo = threadErrorInfo.detach();
  // The slot was emptied by detach() and its reference now belongs to the caller, so a second call
  // without a new SetErrorInfo() returns S_FALSE.
  return *pperrinfo ? S_OK : S_FALSE;
}

namespace com {

HRESULT reportError(HRESULT hr, const IID& iid, std::string_view description,
                    std::string_view source) {
  // Runs inside exception handlers: failing to describe must not throw.
  try {
    ComPtr<ICreateErrorInfo> info;
    if (FAILED(CreateErrorInfo(info.put()))) return hr;
    info->SetGUID(iid);
    // The temporary BSTR is freed at the end of this statement, which is fine because
    // SetDescription keeps a copy.
    info->SetDescription(ComBSTR(description));
    if (!source.empty()) info->SetSource(ComBSTR(source));
    SetErrorInfo(0, info.as<IErrorInfo>().get());
  } catch (...) {
  }
  // Returns the original code even when no description could be stored, so callers can return this
  // call's result directly.
  return hr;
}

}  // namespace com
