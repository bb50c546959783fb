#pragma once

#include <cstddef>

#include "com/bstr.h"
#include "com/dispatch.h"
#include "com/dispatch_table.h"
#include "com/enum.h"
#include "com/guid.h"
#include "com/object.h"
#include "com/variant.h"

namespace vesk {

class CVeskApp;

// The application's automation interface, "Vesk.Application" (in-process).
struct IVeskApplication : IDispatch {
  static constexpr IID iid = com::guid("B0C95247-D81B-43D8-9B87-4FB26737D273");
  using Base = IDispatch;
  static const com::DispatchTable& dispatchTable();

  // "Documents" (DISPID 1): a new collection of the open documents.
  virtual HRESULT get_Documents(IDispatch** pVal) = 0;
  // "Visible" (2): the main window.
  virtual HRESULT get_Visible(VARIANT_BOOL* pVal) = 0;
  virtual HRESULT put_Visible(VARIANT_BOOL newVal) = 0;
  // "Quit" (3): the main window is asked to close, as if the user closed it.
  virtual HRESULT Quit() = 0;

protected:
  ~IVeskApplication() = default;
};

// The collection of open documents, in the order they were opened.
struct IVeskDocs : IDispatch {
  static constexpr IID iid = com::guid("3F0CF23C-BD33-44D8-BAA2-BB510D6E9DC0");
  using Base = IDispatch;
  static const com::DispatchTable& dispatchTable();

  // "Count" (1).
  virtual HRESULT get_Count(LONG* pVal) = 0;
  // "Item" (0, the default member): by title (letter case counts) or by
  // position from 1; another index raises 10008 "collection item unknown:
  // '<index>'" (the number beyond the last document, else empty).
  virtual HRESULT Item(VARIANT index, IDispatch** pVal) = 0;
  // "Open" (2): the document file opened in a window of its own; null when
  // it cannot be opened (the failure was reported).
  virtual HRESULT Open(BSTR path, IDispatch** pVal) = 0;
  // "Add" (3): a new document, visible unless told otherwise. With a file
  // name or a format the file is imported into it as target data of that
  // format (by the file's extension without one; the connection asks for
  // the file without a name); a failure of the connection closes the new
  // document and is raised with its code and description.
  virtual HRESULT Add(VARIANT fileName, VARIANT format, VARIANT visible, IDispatch** pVal) = 0;
  // "_NewEnum" (-4): an enumerator of the documents.
  virtual HRESULT get__NewEnum(IUnknown** pVal) = 0;

protected:
  ~IVeskDocs() = default;
};

// "Vesk.Application". It refers to the application until the application
// goes (Detach); calls after that fail with E_UNEXPECTED.
class ApplicationAutomation : public com::Object<com::DispatchImpl<IVeskApplication>> {
public:
  explicit ApplicationAutomation(CVeskApp* app) : app_(app) {}
  void Detach() { app_ = nullptr; }

  HRESULT get_Documents(IDispatch** pVal) override;
  HRESULT get_Visible(VARIANT_BOOL* pVal) override;
  HRESULT put_Visible(VARIANT_BOOL newVal) override;
  HRESULT Quit() override;

private:
  CVeskApp* app_;
};

// The documents collection. It holds nothing: each member works on the
// document template's documents as they are at the call.
class DocumentsCollection : public com::Object<com::DispatchImpl<IVeskDocs>> {
public:
  HRESULT get_Count(LONG* pVal) override;
  HRESULT Item(VARIANT index, IDispatch** pVal) override;
  HRESULT Open(BSTR path, IDispatch** pVal) override;
  HRESULT Add(VARIANT fileName, VARIANT format, VARIANT visible, IDispatch** pVal) override;
  HRESULT get__NewEnum(IUnknown** pVal) override;
};

// Walks the document template's documents from a position: documents opened
// or closed meanwhile are seen as the list stands at each call.
class DocumentEnumerator : public com::Object<IEnumVARIANT> {
public:
  explicit DocumentEnumerator(std::size_t position) : position_(position) {}

  // Without a fetched-count pointer only one document may be asked for
  // (E_INVALIDARG otherwise). Each element is a document's dispatch
  // interface, held for the caller; S_FALSE when fewer were left.
  HRESULT Next(ULONG celt, VARIANT* rgVar, ULONG* pCeltFetched) override;
  HRESULT Skip(ULONG celt) override;
  HRESULT Reset() override;
  HRESULT Clone(IEnumVARIANT** ppEnum) override;

private:
  std::size_t position_;
};

}  // namespace vesk
