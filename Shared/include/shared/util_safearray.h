#pragma once

#include "com/com_variant.h"
#include "com/safearray.h"

// Direct access to the elements of a one-dimensional array of variants held by
// a variant. The array stays locked while the accessor is attached. An
// attached array is borrowed from the variant, which must outlive the
// accessor; an array the accessor created (or a derived class marked owned)
// is destroyed with it. Every failed check throws com::ComError.
//
// A derived class may lock differently (AccessData), for example for arrays
// whose elements are not variants, and copy differently (SetVariant); Attach
// reaches the replaced lock through the virtual table.
class CSafeArrayAccess {
public:
  // Holds no array until one is attached.
  CSafeArrayAccess() = default;
  // Attaches to the array of `value`.
  explicit CSafeArrayAccess(const VARIANT& value);
  // Creates and owns an array of `count` empty variants with lower bound 0.
  explicit CSafeArrayAccess(long count);
  virtual ~CSafeArrayAccess();
  CSafeArrayAccess(const CSafeArrayAccess&) = delete;
  CSafeArrayAccess& operator=(const CSafeArrayAccess&) = delete;

  // Locks the array's data; the result tells whether the lock was taken.
  virtual bool AccessData();
  // Releases a lock still held, then takes the array of `value` and locks it.
  // Throws E_INVALIDARG when the variant holds no array, and the lock's failure
  // when it cannot be locked.
  virtual void Attach(const VARIANT& value);
  // Clears `destination` and copies the array into it as VT_ARRAY with the
  // array's element type (VT_VARIANT for the arrays this class creates);
  // the accessor stays locked on its own array. Returns the copy's status; a
  // failed clear is returned before anything changes.
  virtual HRESULT SetVariant(VARIANT* destination);
  void Unaccess();

  // A new variant holding a copy of the array; throws when the copy fails.
  com::ComVariant GetVariant();
  // A copy of element i, counted from 0 whatever the lower bound. Throws
  // DISP_E_BADINDEX outside the array, E_UNEXPECTED when the data is not
  // locked, DISP_E_BADVARTYPE when the elements are not variants.
  com::ComVariant GetAt(long i) const;
  long GetLBound() const;
  long GetUBound() const;
  // Number of elements.
  long GetCount() const;

  // Replaces element i (counted from 0) by a copy of `value`.
  void SetAt(long i, const VARIANT& value);
  // Removes element i; later elements move down and the array shrinks by one.
  void RemoveAt(long i);
  // Grows the array with empty variants or cuts it to `count` elements; the
  // lower bound stays. Throws DISP_E_ARRAYISLOCKED while another lock is held.
  void Resize(long count);

protected:
  // The variant element i, after the checks GetAt makes.
  VARIANT& element(long i) const;
  // Destroys an owned array (unlocked first) and forgets it.
  void release();

  bool m_bOwner = false;
  bool m_bAccess = false;
  SAFEARRAY* m_psa = nullptr;
  VARIANT* m_pData = nullptr;  // first element while locked
};
