/*
 * Exercises creating, indexing, locking, copying and resizing SAFEARRAYs, both of plain bytes and
 * of elements that own memory, such as BSTR and VARIANT. Storing and fetching an element copy it,
 * so the caller keeps what it passes in and owns what it gets out. Accessing the data directly
 * locks the array, and destroying or resizing it is refused until the matching unaccess call.
 */
#include <gtest/gtest.h>

#include "com/com_bstr.h"
#include "com/com_variant.h"
#include "com/safearray.h"

namespace {

// A 2-D byte array of 3 columns (dimension 1) by 2 rows (dimension 2).
SAFEARRAY* makeBytes() {
  // Each bound is an element count followed by a lower bound, so columns run from 0 to 2 and rows
  // from 1 to 2.
  const SAFEARRAYBOUND bounds[] = {{3, 0}, {2, 1}};
  SAFEARRAY* psa = SafeArrayCreate(VT_UI1, 2, bounds);
  for (LONG row = 1; row <= 2; ++row)
    for (LONG col = 0; col < 3; ++col) {
      const LONG at[] = {col, row};
      // The value tells its position: column 2 of row 2 holds 10 * 2 + 2 = 22. The tests rely on
      // this, and the caller has to destroy the array.
      const uint8_t value = static_cast<uint8_t>(10 * row + col);
      EXPECT_EQ(S_OK, SafeArrayPutElement(psa, at, &value));
    }
  return psa;
}

TEST(SafeArray, BoundsDimensionsAndFirstDimensionFastestLayout) {
  SAFEARRAY* psa = makeBytes();
  EXPECT_EQ(2u, SafeArrayGetDim(psa));
  EXPECT_EQ(1u, SafeArrayGetElemsize(psa));
  LONG lower = 0, upper = 0;
  // Dimensions are numbered from 1, which is why 0 and 3 are refused below. The upper bound is
  // inclusive: lower bound 1 plus 2 elements minus 1 gives 2.
  EXPECT_EQ(S_OK, SafeArrayGetLBound(psa, 2, &lower));
  EXPECT_EQ(S_OK, SafeArrayGetUBound(psa, 2, &upper));
  EXPECT_EQ(1, lower);
  EXPECT_EQ(2, upper);
  EXPECT_EQ(DISP_E_BADINDEX, SafeArrayGetLBound(psa, 3, &lower));
  EXPECT_EQ(DISP_E_BADINDEX, SafeArrayGetLBound(psa, 0, &lower));

  uint8_t* data = nullptr;
  ASSERT_EQ(S_OK, SafeArrayAccessData(psa, reinterpret_cast<void**>(&data)));
  // The column index varies fastest, so the three bytes of row 1 lie together before those of row
  // 2.
  EXPECT_EQ((std::vector<uint8_t>{10, 11, 12, 20, 21, 22}), std::vector<uint8_t>(data, data + 6));
  EXPECT_EQ(DISP_E_ARRAYISLOCKED, SafeArrayDestroy(psa));
  const SAFEARRAYBOUND bigger{4, 1};
  EXPECT_EQ(DISP_E_ARRAYISLOCKED, SafeArrayRedim(psa, &bigger));
  EXPECT_EQ(S_OK, SafeArrayUnaccessData(psa));
  // The single lock is already gone, so an unmatched call has to fail instead of taking the lock
  // count below zero.
  EXPECT_EQ(E_UNEXPECTED, SafeArrayUnaccessData(psa));

  // Each pair is column, then row, and breaks one limit: column 3 is above 2, row 0 is below 1,
  // column -1 is below 0, and row 3 is above 2.
  const LONG outside[][2] = {{3, 1}, {0, 0}, {-1, 1}, {0, 3}};
  uint8_t value = 0;
  for (const auto& at : outside) {
    EXPECT_EQ(DISP_E_BADINDEX, SafeArrayGetElement(psa, at, &value));
    EXPECT_EQ(DISP_E_BADINDEX, SafeArrayPutElement(psa, at, &value));
  }
  EXPECT_EQ(S_OK, SafeArrayDestroy(psa));
}

TEST(SafeArray, DeepCopyOfTwoDimensionalBytesIsIndependent) {
  SAFEARRAY* original = makeBytes();
  SAFEARRAY* copy = nullptr;
  ASSERT_EQ(S_OK, SafeArrayCopy(original, &copy));
  EXPECT_NE(original->pvData, copy->pvData);
  const LONG at[] = {2, 2};
  const uint8_t changed = 99;
  SafeArrayPutElement(original, at, &changed);
  uint8_t value = 0;
  SafeArrayGetElement(copy, at, &value);
  EXPECT_EQ(22, value);
  LONG lower = 0;
  SafeArrayGetLBound(copy, 2, &lower);
  EXPECT_EQ(1, lower);

  // The same through variants: VT_ARRAY|VT_UI1 copies are deep too.
  VARIANT v;
  VariantInit(&v);
  v.vt = VT_ARRAY | VT_UI1;
  // The VARIANT takes over the array here, so the VariantClear below destroys it and original must
  // not be destroyed separately.
  v.parray = original;
  com::ComVariant duplicate(v);
  // value still holds the 22 read from the copy. Writing it back changes the original from 99 to
  // 22, while the duplicate has to keep the 99 it was made with.
  SafeArrayPutElement(original, at, &value);
  SafeArrayGetElement(duplicate.parray, at, &value);
  EXPECT_EQ(99, value);
  EXPECT_EQ(S_OK, VariantClear(&v));
  SafeArrayDestroy(copy);
}

TEST(SafeArray, OwnedElementsAreCopiedInAndOutAndFreed) {
  SAFEARRAY* texts = SafeArrayCreateVector(VT_BSTR, 1, 2);
  com::ComBSTR name("Station 1");
  const LONG first = 1;
  // For a BSTR element the string itself is passed, not its address, whereas fetching takes the
  // address of a BSTR to fill.
  EXPECT_EQ(S_OK, SafeArrayPutElement(texts, &first, name.get()));
  EXPECT_EQ(S_OK, SafeArrayPutElement(texts, &first, name.get()));  // replacing frees the old one
  com::ComBSTR out;
  EXPECT_EQ(S_OK, SafeArrayGetElement(texts, &first, out.put()));
  EXPECT_EQ("Station 1", out.str());
  EXPECT_NE(name.get(), out.get());

  SAFEARRAY* values = SafeArrayCreateVector(VT_VARIANT, 0, 2);
  const LONG second = 1;
  com::ComVariant text("X1");
  EXPECT_EQ(S_OK, SafeArrayPutElement(values, &second, &text));
  SAFEARRAY* copy = nullptr;
  EXPECT_EQ(S_OK, SafeArrayCopy(values, &copy));
  com::ComVariant element;
  EXPECT_EQ(S_OK, SafeArrayGetElement(copy, &second, element.put()));
  EXPECT_EQ(VT_BSTR, element.vt);
  EXPECT_EQ("X1", element.toString());
  // This element was never stored, so it has to read as VT_EMPTY, in the copy as well.
  const LONG zero = 0;
  EXPECT_EQ(S_OK, SafeArrayGetElement(copy, &zero, element.put()));
  EXPECT_EQ(VT_EMPTY, element.vt);
  SafeArrayDestroy(copy);
  SafeArrayDestroy(values);
  SafeArrayDestroy(texts);
}

TEST(SafeArray, RedimShrinksAndGrowsTheLastDimension) {
  SAFEARRAY* psa = SafeArrayCreateVector(VT_BSTR, 0, 3);
  for (LONG i = 0; i < 3; ++i) {
    // The string is freed at the end of each pass, so the array can only keep a copy of it.
    com::ComBSTR text(std::to_string(i));
    SafeArrayPutElement(psa, &i, text.get());
  }
  const SAFEARRAYBOUND shorter{1, 0};
  EXPECT_EQ(S_OK, SafeArrayRedim(psa, &shorter));  // the two dropped strings are freed
  LONG upper = -1;
  SafeArrayGetUBound(psa, 1, &upper);
  EXPECT_EQ(0, upper);
  const SAFEARRAYBOUND longer{3, 0};
  EXPECT_EQ(S_OK, SafeArrayRedim(psa, &longer));
  com::ComBSTR text;
  LONG at = 0;
  SafeArrayGetElement(psa, &at, text.put());
  EXPECT_EQ("0", text.str());
  // Growing back to three elements must give cleared ones, so index 2 reads as a null string and
  // not as the "2" dropped earlier.
  at = 2;
  SafeArrayGetElement(psa, &at, text.put());
  EXPECT_TRUE(text.isNull());

  SAFEARRAY* grid = makeBytes();
  // Only the last dimension changes, here the rows. Row 1 comes first in memory, so it keeps its
  // bytes and column 2 still holds 12.
  const SAFEARRAYBOUND oneRow{1, 1};
  EXPECT_EQ(S_OK, SafeArrayRedim(grid, &oneRow));
  const LONG corner[] = {2, 1};
  uint8_t value = 0;
  EXPECT_EQ(S_OK, SafeArrayGetElement(grid, corner, &value));
  EXPECT_EQ(12, value);
  const LONG gone[] = {0, 2};
  EXPECT_EQ(DISP_E_BADINDEX, SafeArrayGetElement(grid, gone, &value));
  SafeArrayDestroy(grid);
  SafeArrayDestroy(psa);
}

TEST(SafeArray, RefusesUnknownTypesAndEmptyShapes) {
  const SAFEARRAYBOUND bound{2, 0};
  EXPECT_EQ(nullptr, SafeArrayCreate(VT_DECIMAL, 1, &bound));
  EXPECT_EQ(nullptr, SafeArrayCreate(VT_I4, 0, &bound));
  EXPECT_EQ(nullptr, SafeArrayCreate(VT_EMPTY, 1, &bound));
  // A dimension with zero elements is allowed, unlike an array with zero dimensions. Its upper
  // bound is 0 + 0 - 1 = -1, so a loop from lower to upper bound does not run.
  SAFEARRAY* empty = SafeArrayCreateVector(VT_VARIANT, 0, 0);
  ASSERT_NE(nullptr, empty);
  LONG upper = 0;
  SafeArrayGetUBound(empty, 1, &upper);
  EXPECT_EQ(-1, upper);
  EXPECT_EQ(S_OK, SafeArrayDestroy(empty));
  EXPECT_EQ(S_OK, SafeArrayDestroy(nullptr));
}

}  // namespace
