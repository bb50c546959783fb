// The servers' form of the data-access errors: error information for the
// client and DISP_E_EXCEPTION, without an exception.
#include <gtest/gtest.h>

#include "com/com_bstr.h"
#include "com/errorinfo.h"
#include "data_util/DataErrors.h"

namespace {

std::string errorText() {
  com::ComPtr<IErrorInfo> info;
  com::ComBSTR text;
  if (GetErrorInfo(0, info.put()) == S_OK) info->GetDescription(text.put());
  return text.str();
}

TEST(ServerForm, ReportsSetErrorInformationAndReturnDispException) {
  EXPECT_EQ(DISP_E_EXCEPTION, ThrowFieldNotFound(0, "X1"));
  EXPECT_EQ("Value not found for key 'X1' and index '0'", errorText());
  EXPECT_EQ(DISP_E_EXCEPTION, ThrowErrorFile(2, "f"));
  EXPECT_EQ("File 'f' not found", errorText());
}

TEST(ServerForm, FailedCreationReturnsTheReport) {
  com::ComPtr<IUnknown> slot;
  EXPECT_EQ(DISP_E_EXCEPTION, CreateComponent(slot, com::guid("0F0F0F0F-0000-4000-8000-000000000002")));
  EXPECT_EQ("Component '' not available", errorText());
  EXPECT_FALSE(slot);
}

}  // namespace
