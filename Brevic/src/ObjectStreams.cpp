/*
 * Picks the form an object's stream is written in and recognises it again on loading. Saving
 * copies a record into a PlainRecord through its interface and encodes that, with XML as the
 * fallback; loading decodes into a PlainRecord first and then puts its contents into the object.
 */
#include "ObjectStreams.h"

#include <optional>

#include "PlainStreamForm.h"
#include "XmlPersistence.h"
#include "brevic/IBrevic.h"
#include "com/error.h"

namespace brevic {
namespace {

PlainRecord plainRecordOf(IBrevic* record) {
  LONG size = 0;
  com::check(record->get_Size(&size), IID_IBrevic);
  PlainRecord plain;
  plain.fields.resize(static_cast<std::size_t>(size));
  for (LONG i = 0; i < size; ++i) {
    PlainField& field = plain.fields[static_cast<std::size_t>(i)];
    com::check(record->get_KeyAt(i, field.key.put()), IID_IBrevic);
    com::check(record->get_ValueAt(i, field.value.put()), IID_IBrevic);
  }
  com::check(record->get_Info(plain.info.put()), IID_IBrevic);
  return plain;
}

// The old fields go first, so none outlasts the load. The first failing call decides the result
// and skips the rest; Info is put only once every field is in.
HRESULT putPlainRecord(IBrevic* record, const PlainRecord& plain) {
  HRESULT hr = record->RemoveAll();
  for (const PlainField& field : plain.fields)
    if (SUCCEEDED(hr)) hr = record->put_Field(field.key.get(), field.value);
  return SUCCEEDED(hr) ? record->put_Info(plain.info) : hr;
}

HRESULT writeAll(IStream* stream, const std::vector<uint8_t>& bytes) {
  ULONG written = 0;
  const HRESULT hr = stream->Write(bytes.data(), static_cast<ULONG>(bytes.size()), &written);
  // A stream can report success and still take fewer bytes than given, so the count is compared
  // too.
  return FAILED(hr) ? hr : written == bytes.size() ? S_OK : STG_E_MEDIUMFULL;
}

}  // namespace

HRESULT SaveObjectStream(IUnknown* self, const CompoundClassState& state, IStream* stream) {
  return com::guarded([&] {
    // The pass counter stands at 3 only after a completed file operation.
    const auto record = com::ComPtr<IUnknown>(self).as<IBrevic>();
    // The form is built whole in memory before anything is written, so when PlainFormBytes gives
    // nothing the XML save below still starts on an untouched stream.
    if (state.pass == 3 && record)
      if (const std::optional<std::vector<uint8_t>> bytes = PlainFormBytes(plainRecordOf(record.get())))
        return writeAll(stream, *bytes);
    return SaveXmlStream(self, stream);
  });
}

HRESULT LoadObjectStream(IUnknown* self, IStream* stream) {
  return com::guarded([&] {
    std::vector<uint8_t> bytes = com::readAllBytes(stream);
    // Telling the forms apart has used up the caller's stream, so the XML loader gets the same
    // bytes in a new one.
    if (!IsPlainForm(bytes)) return LoadXmlStream(self, com::newMemoryStream(std::move(bytes)).get(), "stream");
    const auto record = com::ComPtr<IUnknown>(self).as<IBrevic>();
    PlainRecord plain;
    if (!record || !ReadPlainForm(bytes, plain)) return STG_E_READFAULT;
    return putPlainRecord(record.get(), plain);
  });
}

}  // namespace brevic
