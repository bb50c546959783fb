#pragma once

#include <span>

#include "com/com_variant.h"
#include "com/dispatch.h"
#include "shared/stdstring.h"

// Optional arguments and late-bound calls. A VT_ERROR variant stands for an
// argument that was not given, whatever code it carries. None of these
// changes the variant it is given.

// The value converted to a 32-bit integer (standard conversion, no flags);
// `defaultValue` when it was not given or does not convert.
int VariantToInt(const VARIANT& value, int defaultValue);
// The value converted to text; `defaultText` when it was not given or does
// not convert.
CStdString VariantToString(const VARIANT& value, std::string_view defaultText);
// A copy of the value, or of `defaultValue` when it was not given. Throws
// com::ComError when the copy fails.
com::ComVariant VariantOrDefault(const VARIANT& value, const VARIANT& defaultValue);
// The variant that stands for an argument that was not given.
com::ComVariant MissingVariant();
// True for VT_BSTR and for a VT_BSTR reference (no other flag).
bool IsStringVariant(const VARIANT& value);

// Calls a method of a dispatch object: `member` is its name when it holds
// text (looked up with GetIDsOfNames), otherwise its DISPID. `arguments` are
// in parameter order. Fills `result` with the return value and returns S_OK;
// on failure (unknown name, failed call) returns the failure and leaves
// `result` empty.
HRESULT InvokeMember(com::ComVariant& result, IDispatch* object, const VARIANT& member,
                     std::span<const com::ComVariant> arguments = {});
