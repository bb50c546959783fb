/*
 * Checks which result codes count as failures, which text a code gets, and how a failure code
 * becomes an exception. Codes with a text of their own use it, while others fall back to one built
 * from their number.
 */
#include <gtest/gtest.h>

#include "com/error.h"
#include "com/hresult.h"

namespace {

TEST(Hresult, SuccessAndFailureFollowTheSignBit) {
  EXPECT_TRUE(SUCCEEDED(S_OK));
  EXPECT_TRUE(SUCCEEDED(S_FALSE));
  EXPECT_TRUE(FAILED(E_INVALIDARG));
  EXPECT_TRUE(FAILED(STG_E_FILENOTFOUND));
  EXPECT_EQ(static_cast<uint32_t>(DISP_E_EXCEPTION), 0x80020009u);
}

TEST(Hresult, MessagesFallBackByCodeRange) {
  struct Case {
    HRESULT hr;
    const char* text;
  };
  // The IDispatch texts count from 0x80040200: 0x80040205 gives 5, and 0x8004FFFF gives 0xFDFF,
  // which is 65023. The fallback outside that range prints the code in hex without leading zeros.
  const Case cases[] = {
      {E_INVALIDARG, "The parameter is incorrect."},
      {DISP_E_TYPEMISMATCH, "Type mismatch."},
      {com::makeHresult(0x80040205), "IDispatch error #5"},
      {com::makeHresult(0x8004FFFF), "IDispatch error #65023"},
      {com::makeHresult(0x80041000), "IDispatch error #3584"},
      {com::makeHresult(0x8007ABCD), "Unknown error 0x8007ABCD"},
      {com::makeHresult(0x12), "Unknown error 0x12"},
  };
  for (const Case& c : cases) EXPECT_EQ(c.text, com::errorMessage(c.hr)) << std::hex << c.hr;
}

TEST(Hresult, CheckThrowsOnFailureOnlyAndKeepsTheCode) {
  // S_FALSE is a success code and has to come back as it is, not folded into S_OK.
  EXPECT_EQ(S_FALSE, com::check(S_FALSE));
  EXPECT_EQ(S_OK, com::check(S_OK));
  try {
    com::check(E_NOINTERFACE, GUID_NULL);
    FAIL() << "no exception";
  } catch (const com::ComError& e) {
    EXPECT_EQ(E_NOINTERFACE, e.hr());
    EXPECT_EQ("No such interface supported", e.description());
    EXPECT_STREQ("No such interface supported", e.what());
  }
}

}  // namespace
