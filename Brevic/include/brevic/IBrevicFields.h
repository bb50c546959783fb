#pragma once

// Many fields of a record in one call, for the system's own paths that move
// records by the tens of thousands (a calculation's input and results). What
// it stores and finds is what IBrevic's members store and find; a record that
// does not answer it is used through those instead.

#include "com/bstr.h"
#include "com/guid.h"
#include "com/hresult.h"
#include "com/types.h"
#include "com/unknown.h"
#include "com/variant.h"

struct IBrevicFields : IUnknown {
  static constexpr IID iid = com::guid("3B0E7C52-91D4-4F6A-8C2E-5D17A4B9E063");
  using Base = IUnknown;

  // Stores the fields as put_Field would one after another, but takes a
  // number or a text over instead of copying it: such a value is left
  // VT_EMPTY. Other values are copied as put_Field copies them; one that does
  // not copy fails the call there, the fields before it stored. E_INVALIDARG
  // when a key may not be stored: then nothing is stored.
  virtual HRESULT TakeFields(LONG count, const BSTR* keys, VARIANT* values) = 0;
  // Where the record holds the value of each key, null for a missing key. The
  // values are the record's own, not copies: they hold until the record next
  // changes or goes, and must not be changed.
  virtual HRESULT ViewFields(LONG count, const BSTR* keys, const VARIANT** values) = 0;

protected:
  ~IBrevicFields() = default;
};

inline constexpr const IID& IID_IBrevicFields = IBrevicFields::iid;
