/*
 * Reads record fields and converts them to the types the engine takes. A RecordIdentity gathers
 * the four identity fields once, either as pointers into the record or, where the record offers no
 * such view, as its own copies; its methods then work from one array of pointers. KindOf and
 * IdentityOf are built on it, while the value functions at the end convert single VARIANTs and
 * return nothing rather than throw.
 */
#include "RecordValues.h"

#include "EngineFields.h"

#include "com/bstr.h"
#include "com/error.h"
#include "shared/ItemTypes.h"
#include "shared/util_variant.h"
#include "vornserver_util/ItemFields.h"

namespace ostrel {

namespace {

// The value as `type`; nothing for a missing or empty value.
std::optional<com::ComVariant> valueAs(const VARIANT& value, VARTYPE type) {
  // Without this test an empty value would convert to 0 or an empty text and pass for a real one.
  if (value.vt == VT_ERROR || value.vt == VT_EMPTY || value.vt == VT_NULL) return std::nullopt;
  com::ComVariant converted;
  if (FAILED(VariantChangeType(converted.put(), &value, 0, type))) return std::nullopt;
  return converted;
}

}  // namespace

com::ComVariant FieldOf(IBrevic* record, const RecordKey& key) {
  com::ComVariant value;
  com::check(record->get_Field(key.bstr(), value.put()), IID_IBrevic);
  return value;
}

namespace {

bool exists(IBrevic* record, const RecordKey& key) {
  LONG exists = 0;
  com::check(record->ExistsField(key.bstr(), &exists), IID_IBrevic);
  return exists != 0;
}

}  // namespace

std::string TextOf(IBrevic* record, const RecordKey& key) {
  const com::ComVariant value = FieldOf(record, key);
  // VT_ERROR alone does not prove a key missing, as a field may hold such a value; the record is
  // asked just in that case, which spares the second call otherwise.
  if (value.vt == VT_ERROR && !exists(record, key)) return std::string();
  return std::string(VariantText(value));
}

int KindOf(IBrevic* record) { return RecordIdentity(record).kind(); }

std::string IdentityOf(IBrevic* record) {
  const RecordIdentity identity(record);
  if (identity.kind() == ITEM_KIND_LINK)
    return RelationName(identity.text(keys::source), identity.text(keys::target));
  return identity.text(keys::name);
}

RecordIdentity::RecordIdentity(IBrevic* record) { read(record); }

RecordIdentity::RecordIdentity(IBrevic* record, const EngineFields& fields) {
  // Without a view the fields cannot lend pointers into the record, so it is read here instead.
  if (!fields.view()) {
    read(record);
    return;
  }
  found_ = fields.identityValues();
  for (std::size_t i = 0; i < found_.size(); ++i) held_[i] = found_[i] != nullptr;
  view_ = fields.view();
}

void RecordIdentity::read(IBrevic* record) {
  if (!record) throw com::ComError(E_POINTER, IID_IBrevic);
  if (auto view = com::ComPtr<IUnknown>(record).as<IBrevicFields>()) {
    // Same order as kIdentityKeys, because found_ and held_ are indexed by it.
    const std::array<BSTR, 4> bstrs = {keys::name.bstr(), keys::source.bstr(), keys::target.bstr(),
                                       keys::problems.bstr()};
    com::check(view->ViewFields(static_cast<LONG>(bstrs.size()), bstrs.data(), found_.data()), IID_IBrevic);
    for (std::size_t i = 0; i < found_.size(); ++i) held_[i] = found_[i] != nullptr;
    view_ = std::move(view);
    return;
  }
  // Read as KindOf and TextOf read such a record: what it answers for a
  // missing key is its own.
  for (std::size_t i = 0; i < kIdentityKeys.size(); ++i) {
    held_[i] = exists(record, *kIdentityKeys[i]);
    copies_[i] = FieldOf(record, *kIdentityKeys[i]);
    // The pointer leads into this object's own copies_, so a copied identity would point into the
    // old one; hence the deleted copy operations. A key the record lacks but still answers with a
    // value gets a pointer, while held_ stays false.
    if (copies_[i].vt != VT_ERROR || held_[i]) found_[i] = &copies_[i];
  }
}

const VARIANT* RecordIdentity::found(const RecordKey& key) const {
  // Compares addresses, not texts: a separate RecordKey(u"name") is not found and throws, so pass
  // the constants in keys.
  for (std::size_t i = 0; i < kIdentityKeys.size(); ++i)
    if (kIdentityKeys[i] == &key) return found_[i];
  throw com::ComError(E_INVALIDARG, IID_IBrevic);
}

int RecordIdentity::kind() const {
  // The name decides first: a record with name, source and target is an object. A link needs both
  // ends, so a source alone gives ITEM_KIND_NONE.
  if (held_[0]) return ITEM_KIND_OBJECT;
  if (held_[1] && held_[2]) return ITEM_KIND_LINK;
  return ITEM_KIND_NONE;
}

std::string RecordIdentity::text(const RecordKey& key) const {
  const VARIANT* value = found(key);
  if (!value) return std::string();
  if (value->vt == VT_BSTR) return com::toUtf8(value->bstrVal);
  return std::string(VariantText(*value));
}

std::u16string_view RecordIdentity::text16(const RecordKey& key, std::u16string& room) const {
  const VARIANT* value = found(key);
  // This view points into the record or the copy, the one below into room. Keep the owner alive
  // and unchanged while using it, and do not share one room between two views in use.
  if (value && value->vt == VT_BSTR) return com::view(value->bstrVal);
  room = com::toUtf16(text(key));
  return room;
}

const VARIANT& RecordIdentity::problems() const {
  // A static, so that the returned reference stays valid when the record has no problems; StatusOf
  // reads it as no status.
  static const com::ComVariant missing = com::ComVariant::error(E_INVALIDARG);
  const VARIANT* value = found(keys::problems);
  return value ? *value : missing;
}

// A value of the engine field's type is read as it is: most are.
std::optional<int> ShortValue(const VARIANT& value) {
  if (value.vt == VT_I2) return value.iVal;
  // The text "12" gives 12, while 40000 is out of range and gives nothing.
  if (const auto converted = valueAs(value, VT_I2)) return converted->iVal;
  return std::nullopt;
}

std::optional<double> DoubleValue(const VARIANT& value) {
  if (value.vt == VT_R8) return value.dblVal;
  if (const auto converted = valueAs(value, VT_R8)) return converted->dblVal;
  return std::nullopt;
}

std::optional<std::string> TextValue(const VARIANT& value) {
  if (value.vt == VT_BSTR) return com::toUtf8(value.bstrVal);
  if (const auto converted = valueAs(value, VT_BSTR)) return converted->toString();
  return std::nullopt;
}

}  // namespace ostrel
