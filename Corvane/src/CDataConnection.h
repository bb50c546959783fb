#pragma once

#include <string>
#include <vector>

#include "ConnectionState.h"
#include "com/dispatch_table.h"
#include "com/errorinfo.h"
#include "com/events.h"
#include "com/object.h"
#include "com/ptr.h"
#include "corvane/IDataConnection.h"
#include "shared/stdstring.h"

namespace corvane {

// The data connection: a held collection of records, filled by Import and
// written by Export through the file handler of the data format. One
// operation (Import, Export, Find) runs at a time in the process; a call that
// arrives while one runs (from an event sink or a window the progress step
// served) is refused with E_UNEXPECTED.
class CDataConnection
    : public com::Object<com::DispatchImpl<IDataConnection>, com::ConnectionPointContainerImpl,
                         com::SupportErrorInfoImpl<IDataConnection::iid>>,
      public ConnectionSink {
public:
  CDataConnection();
  ~CDataConnection() override;

  HRESULT get_Items(IBrevics** ppItems) override;
  HRESULT put_Items(IBrevics* newVal) override;
  HRESULT NewItem(IBrevic** ppItem) override;
  HRESULT Test(VARIANT fileSpec, VARIANT dataFormat, LONG* pCount) override;
  HRESULT get_fileName(BSTR* pVal) override;
  HRESULT put_fileName(BSTR newVal) override;
  HRESULT Find(VARIANT nOccur, BSTR key, VARIANT retrieveMode, VARIANT* pVal) override;
  HRESULT Import(VARIANT fileSpec, VARIANT dataFormat, LONG* pCount) override;
  HRESULT Export(VARIANT fileSpec, VARIANT dataFormat, LONG* pCount) override;
  HRESULT get_Setting(BSTR section, BSTR key, VARIANT defaultValue, VARIANT* pVal) override;
  HRESULT put_Setting(BSTR section, BSTR key, VARIANT defaultValue, VARIANT newVal) override;
  HRESULT get_Property(BSTR name, VARIANT* pVal) override;
  HRESULT put_Property(BSTR name, VARIANT newVal) override;

  IBrevics& HeldItems() override;
  void AddMessage(std::string_view text) override;
  bool HasMessages() const override { return !pendingMessage_.empty(); }
  int ShowMessages(std::string_view text, std::string_view caption, unsigned type) override;
  void NotifyItemImported(long index) override;

private:
  // The text of a file name or pattern; an object given instead becomes the
  // current stream (null when it is none) and the text is empty.
  CStdString ReadFileSpec(const VARIANT& fileSpec);
  // Import and Export of a file name or pattern and format text, adding the
  // records they import or write to `count`.
  using Transfer = HRESULT (CDataConnection::*)(CStdString spec, const CStdString& format,
                                                LONG& count);
  HRESULT CountedTransfer(Transfer transfer, const VARIANT& fileSpec, const VARIANT& dataFormat,
                          LONG* pCount);
  HRESULT ImportFiles(CStdString spec, const CStdString& format, LONG& count);
  HRESULT ExportRecords(CStdString spec, const CStdString& format, LONG& count);
  HRESULT ExportMatching(const CStdString& folder, const CStdString& pattern, LONG& count);
  HRESULT FindValue(int nOccur, BSTR key, int retrieveMode, VARIANT& value);
  // Runs an operation as the process's one running operation.
  template <class Body>
  HRESULT Exclusive(Body&& body);

  com::ConnectionPoint& events_;
  com::ComPtr<IBrevics> items_;
  std::string pendingMessage_;
};

}  // namespace corvane
