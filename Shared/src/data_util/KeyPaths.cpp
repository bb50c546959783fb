/*
 * Reads, writes and removes values in a tree of records and collections addressed by a textual
 * path. GetItemByPath walks the tree one separator at a time through step, and cuts each consumed
 * step off the caller's string. What remains is the final key, which the get, put and remove
 * functions then apply to the object reached. Those three walk without creating, so a write does
 * not build missing parents.
 */
#include "data_util/KeyPaths.h"

#include <cmath>

#include "com/com_bstr.h"
#include "com/error.h"
#include "data_util/BrevicObjects.h"
#include "shared/util_text.h"

namespace {

// The element index a final key or "n]" step names; false when the text is no
// number (or none an index can hold).
bool elementIndex(std::string_view text, LONG& index) {
  double value = 0.0;
  if (!IsNumber(text, &value)) return false;
  // Fractions are cut toward zero before the range test, so "2.7" names element 2 and "-0.5" names
  // element 0.
  value = std::trunc(value);
  // Written as a negated range so that a NaN, which fails both comparisons, is rejected too. The
  // cast below is undefined outside the range of a 32-bit LONG.
  if (!(value >= -2147483648.0 && value <= 2147483647.0)) return false;
  index = static_cast<LONG>(value);
  return true;
}

// Whether the path ends in a step that names an object ("a|", "pts[",
// "pts[2]"); a skipped element step ("pts[x]") names none.
bool endsInStep(std::string_view path) {
  if (path.empty() || KEY_PATH_SEPARATORS.find(path.back()) == std::string_view::npos) return false;
  if (path.back() != ']') return true;
  // Drops the closing bracket and takes the text after the previous separator: "pts[2]" gives "2",
  // a number, while "pts[x]" gives "x" and so names no object.
  const std::string_view rest = path.substr(0, path.size() - 1);
  const std::size_t start = rest.find_last_of(KEY_PATH_SEPARATORS);
  LONG index = 0;
  return elementIndex(start == std::string_view::npos ? rest : rest.substr(start + 1), index);
}

// One step from `current`; null when it fails.
com::ComPtr<IUnknown> step(IUnknown* current, std::string_view key, char separator, bool create) {
  com::ComPtr<IBrevic> record;
  com::ComPtr<IBrevics> collection;
  const int kind = DispatchKind(current, &record, &collection);
  const com::ComBSTR name(key);
  switch (separator) {
    case '|': {
      if (kind != KIND_RECORD) return nullptr;
      com::ComPtr<IBrevic> next;
      if (SUCCEEDED(record->get_subItem(name, next.put())) && next) return next;
      // A failed lookup and an empty result are treated alike: with create set, a new child is
      // made under the same key, otherwise the walk ends here.
      return create ? NewChildItem(record.get(), key) : nullptr;
    }
    case '[': {
      if (kind != KIND_RECORD) return nullptr;
      com::ComPtr<IBrevics> next;
      if (SUCCEEDED(record->get_subCollection(name, next.put())) && next) return next;
      return create ? NewSubCollection(record.get(), key) : nullptr;
    }
    default: {
      LONG index = 0;
      // Text that is no number leaves the walk where it is, so after "pts[x]" the current object
      // is still the collection.
      if (!elementIndex(key, index)) return com::ComPtr<IUnknown>(current);
      if (kind != KIND_COLLECTION) return nullptr;
      com::ComPtr<IDispatch> next;
      if (SUCCEEDED(collection->Item(index, next.put())) && next) return next;
      // AppendNewItem receives no index, so the place of the new element does not depend on the
      // number in the path.
      return create ? AppendNewItem(collection.get()) : nullptr;
    }
  }
}

}  // namespace

// For "a|b" the loop consumes "a|", moves to sub-item a and leaves "b" in path. A failing step
// ends the loop with a null result, its own text already removed. Callers that still need the full
// path must keep a copy.
com::ComPtr<IUnknown> GetItemByPath(IUnknown* object, CStdString& path, bool create) {
  com::ComPtr<IUnknown> current(object);
  std::size_t separator;
  while (current && (separator = path.find_first_of(KEY_PATH_SEPARATORS)) != std::string::npos) {
    const std::string key = path.substr(0, separator);
    const char kind = path[separator];
    path.erase(0, separator + 1);
    current = step(current.get(), key, kind, create);
  }
  return current;
}

com::ComPtr<IBrevic> GetParentByPath(IUnknown* object, std::string_view path, bool create) {
  CStdString walked(path);
  // The added separator turns the last key into a step as well: "a|b" is walked as "a|b|", so the
  // result is record b itself and not the record holding it.
  walked += '|';
  return GetItemByPath(object, walked, create).as<IBrevic>();
}

CStdString JoinKeyPath(std::string_view path, std::string_view key) {
  if (path.empty()) return CStdString(key);
  CStdString joined(path);
  joined += '|';
  joined += key;
  return joined;
}

com::ComVariant GetValueByPath(IUnknown* object, std::string_view path) {
  CStdString finalKey(path);
  const com::ComPtr<IUnknown> reached = GetItemByPath(object, finalKey, false);
  // Nothing is left to look up after a path such as "pts[2]", so the object reached is itself the
  // value.
  if (reached && endsInStep(path)) return VariantFromObject(reached.get());
  com::ComPtr<IBrevic> record;
  com::ComPtr<IBrevics> collection;
  LONG index = 0;
  switch (DispatchKind(reached.get(), &record, &collection)) {
    case KIND_RECORD: {
      com::ComVariant value;
      if (SUCCEEDED(record->get_Field(com::ComBSTR(finalKey), value.put()))) return value;
      break;
    }
    case KIND_COLLECTION: {
      com::ComPtr<IDispatch> element;
      if (elementIndex(finalKey, index) && SUCCEEDED(collection->Item(index, element.put())))
        return VariantFromObject(element.get());
      break;
    }
    default: break;
  }
  // Failed reads come back as an error variant instead of a thrown error, so callers have to test
  // the result.
  return com::ComVariant::error(E_INVALIDARG);
}

void PutValueByPath(IUnknown* object, std::string_view path, const VARIANT& value) {
  CStdString finalKey(path);
  const com::ComPtr<IUnknown> reached = GetItemByPath(object, finalKey, false);
  com::ComPtr<IBrevic> record;
  com::ComPtr<IBrevics> collection;
  switch (DispatchKind(reached.get(), &record, &collection)) {
    case KIND_RECORD:
      com::check(record->put_Field(com::ComBSTR(finalKey), value), IID_IBrevic);
      break;
    case KIND_COLLECTION:
      // The final key plays no part for a collection: the item goes to Add whatever index the path
      // names, and values of another variant type are ignored.
      if (value.vt == VT_UNKNOWN)
        if (const auto item = ObjectFromVariant<IUnknown>(value).as<IBrevic>())
          com::check(collection->Add(item.get()), IID_IBrevics);
      break;
    default: break;
  }
}

void RemoveByPath(IUnknown* object, std::string_view path) {
  CStdString finalKey(path);
  const com::ComPtr<IUnknown> reached = GetItemByPath(object, finalKey, false);
  if (const auto record = reached.as<IBrevic>())
    com::check(record->Remove(com::ComBSTR(finalKey)), IID_IBrevic);
}
