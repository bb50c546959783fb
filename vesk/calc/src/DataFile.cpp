/*
 * Wraps one data connection that Import makes when needed and later calls reuse. Export and
 * GetItems never make one: without a connection the first returns quietly and the second throws.
 */
#include "vesk/calc/DataFile.h"

#include <utility>

#include "com/com_bstr.h"
#include "com/com_variant.h"
#include "com/error.h"
#include "com/registry.h"

namespace vesk {

DataFile::DataFile(int formatIndex, std::string formatKey, std::string fileName)
    : DataFileSpec{formatIndex, std::move(formatKey), std::move(fileName)} {}

HRESULT DataFile::CreateDataConnection() {
  if (connection_) return S_OK;
  com::ComPtr<IDataConnection> made;
  const HRESULT created = CoCreateInstance(CLSID_DataConnection, nullptr, CLSCTX_INPROC_SERVER,
                                           IID_IDataConnection, made.putVoid());
  if (FAILED(created)) return created;
  const HRESULT switched =
      made->put_Property(com::ComBSTR("showProgress"), com::ComVariant(int16_t{1}));
  if (FAILED(switched)) return switched;
  // Stored only after the property was accepted. If either step above fails, the local pointer
  // releases the object and connection_ stays null, so no half-configured connection is ever
  // reused.
  connection_ = std::move(made);
  return S_OK;
}

com::ComPtr<IBrevics> DataFile::Import() {
  // Without a connection nothing can be read: said, not taken for an empty file.
  com::check(CreateDataConnection(), IID_IDataConnection);
  // Required by the call but not handed on; ImportDataFile counts the returned collection itself.
  LONG count = 0;
  com::check(connection_->Import(com::ComVariant(fileName), com::ComVariant(formatKey), &count),
             IID_IDataConnection);
  return GetItems();
}

void DataFile::Export() {
  if (!connection_) return;
  LONG written = 0;
  com::check(connection_->Export(com::ComVariant(fileName), com::ComVariant(formatKey), &written),
             IID_IDataConnection);
}

com::ComPtr<IBrevics> DataFile::GetItems() {
  if (!connection_) throw com::ComError(E_POINTER, IID_IDataConnection);
  com::ComPtr<IBrevics> items;
  com::check(connection_->get_Items(items.put()), IID_IDataConnection);
  return items;
}

}  // namespace vesk
