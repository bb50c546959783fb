#pragma once

#include <string_view>

#include "brevic/IBrevic.h"
#include "com/com_variant.h"
#include "com/ptr.h"
#include "shared/stdstring.h"

// Key paths name a place in a tree of records and collections with one text,
// read from left to right. Steps end in a separator:
//   "key|"  the record stored under the key,
//   "key["  the collection stored under the key,
//   "n]"    element n (from 0) of the current collection; a step that is no
//           number is skipped.
// What follows the last separator is the final key, which the walk hands
// back to the caller. "Points[3]name" names the field "name" of element 3 of
// the collection "Points".
inline constexpr std::string_view KEY_PATH_SEPARATORS = "|[]";

// Walks `path` from `object` and returns the object reached, leaving the
// final key in `path`. Without `create` any step that fails gives null; with
// it, a failing step creates what it asked for (a record, a collection, or a
// record appended to the collection, whatever index was asked). Null `object`
// gives null.
com::ComPtr<IUnknown> GetItemByPath(IUnknown* object, CStdString& path, bool create);
// The record named by the whole path walked as record steps; null when there
// is none (and `create` is not set).
com::ComPtr<IBrevic> GetParentByPath(IUnknown* object, std::string_view path, bool create);
// path + "|" + key, or the key alone for an empty path.
CStdString JoinKeyPath(std::string_view path, std::string_view key);

// The value the path names: a record's field (VT_ERROR when missing), element
// n of a collection as VT_UNKNOWN when the final key is a number, or, for a
// path ending in a step ("pts[2]", "a|"), the object reached as VT_UNKNOWN.
// Any other place gives VT_ERROR with E_INVALIDARG; never throws for an
// unresolvable path.
com::ComVariant GetValueByPath(IUnknown* object, std::string_view path);
// Sets the field the path names on a record; on a collection appends the
// record that a VT_UNKNOWN value carries (the final key is ignored).
// Anything else does nothing.
void PutValueByPath(IUnknown* object, std::string_view path, const VARIANT& value);
// Removes the field the path names when the path reaches a record.
void RemoveByPath(IUnknown* object, std::string_view path);
