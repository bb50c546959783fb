/*
 * Tests who owns what a VARIANT holds: object references, strings, arrays, and values reached by
 * reference. Counted makes AddRef and Release visible as a number, and comparing BSTR pointers
 * tells a deep copy from a shared one. Raw VARIANTs are used beside com::ComVariant where a test
 * needs a type or an ownership state set by hand; these have no destructor to clear them.
 */
#include <gtest/gtest.h>

#include "com/com_variant.h"
#include "com/safearray.h"

namespace {

// Counts references so that tests can see AddRef and Release balance.
struct Counted final : IUnknown {
  // Starts at 1 for the test's own reference, so a balanced test ends at 1 again.
  ULONG refs = 1;
  HRESULT QueryInterface(REFIID riid, void** ppv) override {
    if (riid != IID_IUnknown) return *ppv = nullptr, E_NOINTERFACE;
    *ppv = this;
    AddRef();
    return S_OK;
  }
  ULONG AddRef() override { return ++refs; }
  // Does not delete at 0, because the object lives on the test's stack.
  ULONG Release() override { return --refs; }
};

TEST(Variant, InitClearAndCopyOwnTheirResources) {
  Counted object;
  {
    com::ComVariant held(static_cast<IUnknown*>(&object));
    EXPECT_EQ(2u, object.refs);
    com::ComVariant copy = held;
    EXPECT_EQ(3u, object.refs);
    EXPECT_EQ(VT_UNKNOWN, copy.vt);
    copy.clear();
    EXPECT_EQ(VT_EMPTY, copy.vt);
    EXPECT_EQ(2u, object.refs);
  }
  EXPECT_EQ(1u, object.refs);

  com::ComVariant text("abc");
  com::ComVariant textCopy(text);
  EXPECT_NE(text.bstrVal, textCopy.bstrVal);
  EXPECT_EQ("abc", textCopy.toString());

  VARIANT bad;
  VariantInit(&bad);
  bad.vt = 0x0FFE;
  EXPECT_EQ(DISP_E_BADVARTYPE, VariantClear(&bad));
  VARIANT target;
  VariantInit(&target);
  EXPECT_EQ(DISP_E_BADVARTYPE, VariantCopy(&target, &bad));
  // The failed copy leaves the target empty, without the unknown type.
  EXPECT_EQ(VT_EMPTY, target.vt);
}

TEST(Variant, ByReferenceValuesAreReadThroughCopyInd) {
  double value = 2.5;
  VARIANT byRef;
  VariantInit(&byRef);
  byRef.vt = VT_R8 | VT_BYREF;
  byRef.pdblVal = &value;
  // A plain copy keeps the reference and points at the same double; VariantCopyInd below fetches
  // the value itself.
  com::ComVariant shallow(byRef);
  EXPECT_EQ(VT_R8 | VT_BYREF, shallow.vt);
  EXPECT_EQ(&value, shallow.pdblVal);
  com::ComVariant resolved;
  EXPECT_EQ(S_OK, VariantCopyInd(&resolved, &byRef));
  EXPECT_EQ(VT_R8, resolved.vt);
  EXPECT_EQ(2.5, resolved.dblVal);

  com::ComVariant inner("inner text");
  VARIANT refToVariant;
  VariantInit(&refToVariant);
  refToVariant.vt = VT_VARIANT | VT_BYREF;
  refToVariant.pvarVal = &inner;
  EXPECT_EQ(S_OK, VariantCopyInd(&resolved, &refToVariant));
  EXPECT_EQ("inner text", resolved.toString());
  EXPECT_NE(inner.bstrVal, resolved.bstrVal);

  BSTR text = SysAllocString(u"by ref");
  VARIANT refToText;
  VariantInit(&refToText);
  refToText.vt = VT_BSTR | VT_BYREF;
  refToText.pbstrVal = &text;
  EXPECT_EQ(S_OK, VariantCopyInd(&resolved, &refToText));
  EXPECT_EQ("by ref", resolved.toString());
  EXPECT_EQ(S_OK, VariantClear(&refToText));  // a reference owns nothing
  // Clearing the reference above did not free the string, so its owner does it here.
  SysFreeString(text);
}

TEST(Variant, CopyIntoItselfAndIntoWhatItContains) {
  com::ComVariant text("self");
  EXPECT_EQ(S_OK, VariantCopy(&text, &text));
  EXPECT_EQ("self", text.toString());

  // A variant that owns an array of variants, overwritten by a copy of its own element.
  SAFEARRAY* psa = SafeArrayCreateVector(VT_VARIANT, 0, 1);
  VARIANT* elements = nullptr;
  SafeArrayAccessData(psa, reinterpret_cast<void**>(&elements));
  // detach gives up the string, and the plain assignment below moves it into the array. Clearing
  // element as well would free it twice.
  VARIANT element = com::ComVariant("kept").detach();
  elements[0] = element;
  SafeArrayUnaccessData(psa);
  VARIANT holder;
  VariantInit(&holder);
  holder.vt = VT_ARRAY | VT_VARIANT;
  holder.parray = psa;
  // The source lies inside the array that holder owns, so the copy must be taken before holder's
  // old contents are destroyed. That also releases psa, which needs no destroy call of its own.
  EXPECT_EQ(S_OK, VariantCopy(&holder, &elements[0]));
  EXPECT_EQ(VT_BSTR, holder.vt);
  EXPECT_EQ("kept", com::toUtf8(holder.bstrVal));
  VariantClear(&holder);
}

TEST(Variant, HelpersForMissingArguments) {
  const VARIANT missing = com::missingArgument();
  EXPECT_TRUE(com::isMissing(missing));
  EXPECT_EQ(DISP_E_PARAMNOTFOUND, missing.scode);
  EXPECT_TRUE(com::ComVariant::missing().isMissing());
  EXPECT_EQ(VT_NULL, com::ComVariant::null().vt);
}

}  // namespace
