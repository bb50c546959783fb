/*
 * Gives access to the elements of a COM SAFEARRAY as VARIANTs while holding the array's data lock.
 * The array is either borrowed from the VARIANT given to Attach, which must then outlive its use
 * here, or created and owned, and only an owned one is destroyed. Copying and resizing drop the
 * lock and take it again, which renews m_pData; that pointer is valid only while m_bAccess is set.
 */
#include "shared/util_safearray.h"

#include "com/error.h"

#include <cstring>

CSafeArrayAccess::CSafeArrayAccess(const VARIANT& value) { CSafeArrayAccess::Attach(value); }

CSafeArrayAccess::CSafeArrayAccess(long count) {
  if (count < 0) throw com::ComError(E_INVALIDARG, GUID_NULL, "negative element count");
  m_psa = SafeArrayCreateVector(VT_VARIANT, 0, static_cast<ULONG>(count));
  if (m_psa == nullptr) throw com::ComError(E_OUTOFMEMORY);
  m_bOwner = true;
  if (!CSafeArrayAccess::AccessData()) {
    // The destructor does not run for a constructor that throws, so the new array has to be freed
    // here.
    release();
    throw com::ComError(E_UNEXPECTED, GUID_NULL, "array cannot be locked");
  }
}

CSafeArrayAccess::~CSafeArrayAccess() {
  // Unlocks directly because Unaccess passes a failure to com::check, which has no place in a
  // destructor. Clearing the flag then makes release skip Unaccess.
  if (m_bAccess) SafeArrayUnaccessData(m_psa);
  m_bAccess = false;
  release();
}

void CSafeArrayAccess::release() {
  // The lock has to go first, as a locked array cannot be destroyed.
  if (m_bAccess) Unaccess();
  if (m_bOwner) SafeArrayDestroy(m_psa);
  m_bOwner = false;
  m_psa = nullptr;
}

bool CSafeArrayAccess::AccessData() {
  void* data = nullptr;
  m_bAccess = SUCCEEDED(SafeArrayAccessData(m_psa, &data));
  m_pData = m_bAccess ? static_cast<VARIANT*>(data) : nullptr;
  return m_bAccess;
}

void CSafeArrayAccess::Attach(const VARIANT& value) {
  if (!(value.vt & VT_ARRAY)) throw com::ComError(E_INVALIDARG, GUID_NULL, "not an array");
  SAFEARRAY* array = (value.vt & VT_BYREF) ? *value.pparray : value.parray;
  if (array == nullptr) throw com::ComError(E_INVALIDARG, GUID_NULL, "no array");
  // Reached only after the checks above, so an unsuitable VARIANT leaves the present array in
  // place. It also clears m_bOwner, which marks the new array as borrowed.
  release();
  m_psa = array;
  if (!AccessData()) throw com::ComError(E_UNEXPECTED, GUID_NULL, "array cannot be locked");
}

void CSafeArrayAccess::Unaccess() {
  if (!m_bAccess) return;
  // Cleared before the check, so that a failed unlock is not tried a second time.
  m_bAccess = false;
  m_pData = nullptr;
  com::check(SafeArrayUnaccessData(m_psa));
}

// The destination is emptied even if the copy fails later, and afterwards owns its copy. It must
// not be the VARIANT that holds the wrapped array, since clearing it would destroy that array.
HRESULT CSafeArrayAccess::SetVariant(VARIANT* destination) {
  if (destination == nullptr) return E_POINTER;
  if (const HRESULT cleared = VariantClear(destination); FAILED(cleared)) return cleared;
  Unaccess();
  SAFEARRAY* copy = nullptr;
  const HRESULT copied = SafeArrayCopy(m_psa, &copy);
  if (SUCCEEDED(copied)) {
    destination->vt = VT_ARRAY | copy->vt;
    destination->parray = copy;
  }
  if (!AccessData()) throw com::ComError(E_UNEXPECTED, GUID_NULL, "array cannot be locked");
  return copied;
}

com::ComVariant CSafeArrayAccess::GetVariant() {
  com::ComVariant copy;
  com::check(SetVariant(copy.put()));
  return copy;
}

// Indexes start at 0 whatever the array's lower bound is. The reference goes stale with the next
// resize.
VARIANT& CSafeArrayAccess::element(long i) const {
  if (!m_bAccess) throw com::ComError(E_UNEXPECTED, GUID_NULL, "array not locked");
  if (m_psa->vt != VT_VARIANT) throw com::ComError(DISP_E_BADVARTYPE);
  if (i < 0 || i >= GetCount()) throw com::ComError(DISP_E_BADINDEX);
  return m_pData[i];
}

com::ComVariant CSafeArrayAccess::GetAt(long i) const { return com::ComVariant(element(i)); }

void CSafeArrayAccess::SetAt(long i, const VARIANT& value) {
  com::check(VariantCopy(&element(i), &value));
}

void CSafeArrayAccess::RemoveAt(long i) {
  VARIANT& removed = element(i);
  const long count = GetCount();
  com::check(VariantClear(&removed));
  // Variants move as plain bytes: ownership goes with them.
  std::memmove(&removed, &removed + 1, sizeof(VARIANT) * static_cast<std::size_t>(count - i - 1));
  // The last slot still holds the bytes of an element that has moved down. Blanking it keeps
  // Resize from freeing content that now belongs to the moved element.
  VariantInit(&m_pData[count - 1]);
  Resize(count - 1);
}

void CSafeArrayAccess::Resize(long count) {
  if (count < 0) throw com::ComError(E_INVALIDARG, GUID_NULL, "negative element count");
  if (m_psa == nullptr) throw com::ComError(E_UNEXPECTED, GUID_NULL, "no array");
  const bool locked = m_bAccess;
  // A locked array cannot be resized. The outcome is checked only after locking again, so the
  // object stays usable when the resize fails.
  Unaccess();
  SAFEARRAYBOUND bound{static_cast<ULONG>(count), static_cast<LONG>(GetLBound())};
  const HRESULT resized = SafeArrayRedim(m_psa, &bound);
  if (locked && !AccessData()) throw com::ComError(E_UNEXPECTED, GUID_NULL, "array cannot be locked");
  com::check(resized);
}

long CSafeArrayAccess::GetLBound() const {
  LONG bound = 0;
  com::check(SafeArrayGetLBound(m_psa, 1, &bound));
  return bound;
}

long CSafeArrayAccess::GetUBound() const {
  LONG bound = 0;
  com::check(SafeArrayGetUBound(m_psa, 1, &bound));
  return bound;
}

// Multiplies the sizes of the dimensions, so 2 by 3 counts as 6 elements.
long CSafeArrayAccess::GetCount() const {
  if (m_psa == nullptr) return 0;
  long count = 1;
  for (USHORT d = 0; d < m_psa->cDims; ++d) count *= static_cast<long>(m_psa->rgsabound[d].cElements);
  return m_psa->cDims == 0 ? 0 : count;
}
