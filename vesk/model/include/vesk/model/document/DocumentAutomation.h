#pragma once

#include "com/bstr.h"
#include "com/dispatch.h"
#include "com/dispatch_table.h"
#include "com/guid.h"
#include "com/object.h"
#include "com/variant.h"

namespace vesk {

class CVeskDoc;

// The automation interface of a document (in-process).
struct IVeskDocument : IDispatch {
  static constexpr IID iid = com::guid("6E1C2A57-3B0D-4C8E-9A61-2F4D7B9E0C13");
  using Base = IDispatch;
  static const com::DispatchTable& dispatchTable();

  // "Title" (DISPID 1): setting it also retitles the 2-D view's frame.
  virtual HRESULT get_Title(BSTR* pVal) = 0;
  virtual HRESULT put_Title(BSTR newVal) = 0;
  // "PathName" (2): setting it also adds the path to the recent files.
  virtual HRESULT get_PathName(BSTR* pVal) = 0;
  virtual HRESULT put_PathName(BSTR newVal) = 0;
  // "Visible" (3): the 2-D view's frame; false without a 2-D view.
  virtual HRESULT get_Visible(VARIANT_BOOL* pVal) = 0;
  virtual HRESULT put_Visible(VARIANT_BOOL newVal) = 0;
  // "Close" (4): with a first argument that converts to true the document is
  // saved first, to the second argument's path when it converts to text;
  // then the 2-D view's frame closes. Without arguments it closes unsaved.
  virtual HRESULT Close(VARIANT saveChanges, VARIANT pathName) = 0;

protected:
  ~IVeskDocument() = default;
};

// The document's automation object. It refers to its document until the
// document goes (Detach); calls after that fail with E_UNEXPECTED.
class DocumentAutomation : public com::Object<com::DispatchImpl<IVeskDocument>> {
public:
  // A new object with one reference, which the caller owns.
  static DocumentAutomation* Create(CVeskDoc& document);
  explicit DocumentAutomation(CVeskDoc* document) : document_(document) {}
  void Detach() { document_ = nullptr; }

  HRESULT get_Title(BSTR* pVal) override;
  HRESULT put_Title(BSTR newVal) override;
  HRESULT get_PathName(BSTR* pVal) override;
  HRESULT put_PathName(BSTR newVal) override;
  HRESULT get_Visible(VARIANT_BOOL* pVal) override;
  HRESULT put_Visible(VARIANT_BOOL newVal) override;
  HRESULT Close(VARIANT saveChanges, VARIANT pathName) override;

private:
  CVeskDoc* document_;
};

}  // namespace vesk
