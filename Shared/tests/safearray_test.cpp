/*
 * Checks the accessor that reads and edits arrays of variants by an index counted from zero. It
 * holds a lock on the array while attached, and releases it on Unaccess, on attaching to another
 * array and on destruction. It can work on an array held by a variant, where edits show in that
 * variant, or create one of its own from a size. Misuse, such as a bad index, a wrong element type
 * or no array at all, throws com::ComError.
 */
#include <gtest/gtest.h>

#include "com/error.h"
#include "shared/util_safearray.h"

namespace {

// A variant holding an array of variants with bounds lower .. lower + texts - 1.
com::ComVariant textArray(LONG lower, std::initializer_list<const char*> texts) {
  SAFEARRAY* array = SafeArrayCreateVector(VT_VARIANT, lower, static_cast<ULONG>(texts.size()));
  // SafeArrayPutElement counts in the array's own bounds, so the index starts at lower, not at
  // zero.
  LONG index = lower;
  for (const char* text : texts) {
    com::ComVariant element(text);
    // The array stores a copy, so the local element may go at the end of each round.
    SafeArrayPutElement(array, &index, &element);
    ++index;
  }
  com::ComVariant holder;
  holder.vt = VT_ARRAY | VT_VARIANT;
  holder.parray = array;
  return holder;
}

TEST(SafeArrayAccess, WalksFromZeroWhateverTheLowerBound) {
  const com::ComVariant array = textArray(1, {"a", "b", "c"});
  CSafeArrayAccess access(array);
  EXPECT_EQ(1, access.GetLBound());
  EXPECT_EQ(3, access.GetUBound());
  std::string walked;
  // The bounds 1 and 3 give the indexes 0 to 2. Index 3 therefore throws below, although it is the
  // array's own upper bound.
  for (long i = 0; i <= access.GetUBound() - access.GetLBound(); ++i)
    walked += access.GetAt(i).toString();
  EXPECT_EQ("abc", walked);
  EXPECT_THROW(access.GetAt(3), com::ComError);
  EXPECT_THROW(access.GetAt(-1), com::ComError);
}

TEST(SafeArrayAccess, CopyIsIndependentAndTheAccessorStaysLocked) {
  const com::ComVariant array = textArray(1, {"a", "b"});
  CSafeArrayAccess access(array);
  com::ComVariant copy = access.GetVariant();
  EXPECT_EQ(VT_ARRAY | VT_VARIANT, copy.vt);
  // Different descriptors: the copy shares no storage with the locked original.
  ASSERT_NE(array.parray, copy.parray);
  EXPECT_EQ("b", access.GetAt(1).toString());
  {
    // In a scope of its own, because clearing a variant fails while its array is locked.
    CSafeArrayAccess copied(copy);
    EXPECT_EQ(1, copied.GetLBound());
    EXPECT_EQ("a", copied.GetAt(0).toString());
  }
  // The copy can be destroyed while the original is still locked.
  EXPECT_EQ(S_OK, VariantClear(&copy));
  EXPECT_EQ("a", access.GetAt(0).toString());
}

TEST(SafeArrayAccess, LocksAreReleasedOnAttachAndDestruction) {
  const com::ComVariant first = textArray(0, {"x"});
  const com::ComVariant second = textArray(0, {"y"});
  {
    CSafeArrayAccess access(first);
    EXPECT_EQ(1u, first.parray->cLocks);
    // Attaching releases the first array before the accessor goes on with the second, so no lock
    // is left behind.
    access.Attach(second);
    EXPECT_EQ(0u, first.parray->cLocks);
    EXPECT_EQ(1u, second.parray->cLocks);
    EXPECT_EQ("y", access.GetAt(0).toString());
    access.Unaccess();
    EXPECT_EQ(0u, second.parray->cLocks);
    EXPECT_THROW(access.GetAt(0), com::ComError);
  }
  // The destructor ran after an explicit Unaccess and did not unlock a second time.
  EXPECT_EQ(0u, second.parray->cLocks);
  CSafeArrayAccess again(first);  // still readable through its variant
  EXPECT_EQ("x", again.GetAt(0).toString());
}

TEST(SafeArrayAccess, OwnedArraysGrowShrinkAndLoseElements) {
  CSafeArrayAccess owned(3);
  EXPECT_EQ(0, owned.GetLBound());
  EXPECT_EQ(3, owned.GetCount());
  EXPECT_EQ(VT_EMPTY, owned.GetAt(2).vt);
  owned.SetAt(0, com::ComVariant("a"));
  owned.SetAt(1, com::ComVariant("b"));
  owned.SetAt(2, com::ComVariant("c"));
  // Later elements move down: a, b, c becomes a, c.
  owned.RemoveAt(1);
  ASSERT_EQ(2, owned.GetCount());
  EXPECT_EQ("a", owned.GetAt(0).toString());
  EXPECT_EQ("c", owned.GetAt(1).toString());
  // Growing from 2 to 4 keeps a and c and fills the new places with empty variants.
  owned.Resize(4);
  EXPECT_EQ(3, owned.GetUBound());
  EXPECT_EQ("c", owned.GetAt(1).toString());
  EXPECT_EQ(VT_EMPTY, owned.GetAt(3).vt);
  EXPECT_THROW(owned.SetAt(4, com::ComVariant("x")), com::ComError);
  EXPECT_THROW(owned.RemoveAt(-1), com::ComError);

  // A borrowed array changes in its variant; a second lock stops a resize.
  const com::ComVariant array = textArray(1, {"x", "y"});
  CSafeArrayAccess borrowed(array);
  // The index is again from zero: it removes "x", and the lower bound stays 1.
  borrowed.RemoveAt(0);
  EXPECT_EQ(1u, array.parray->rgsabound[0].cElements);
  EXPECT_EQ(1, borrowed.GetLBound());
  EXPECT_EQ("y", borrowed.GetAt(0).toString());
  CSafeArrayAccess second(array);
  // The accessor's own lock did not stop RemoveAt, but a second holder's does. The failed resize
  // leaves the array readable.
  EXPECT_THROW(borrowed.Resize(5), com::ComError);
  EXPECT_EQ("y", borrowed.GetAt(0).toString());

  CSafeArrayAccess unattached;
  EXPECT_EQ(0, unattached.GetCount());
  EXPECT_THROW(unattached.GetAt(0), com::ComError);
}

TEST(SafeArrayAccess, RefusesWhatItCannotRead) {
  EXPECT_THROW(CSafeArrayAccess(com::ComVariant(int32_t{5})), com::ComError);
  com::ComVariant numbers;
  numbers.vt = VT_ARRAY | VT_I4;
  numbers.parray = SafeArrayCreateVector(VT_I4, 0, 2);
  // An array of plain numbers can be attached and its bounds read; reading an element as a variant
  // is what fails.
  CSafeArrayAccess access(numbers);
  EXPECT_EQ(0, access.GetLBound());
  EXPECT_THROW(access.GetAt(0), com::ComError);
}

}  // namespace
