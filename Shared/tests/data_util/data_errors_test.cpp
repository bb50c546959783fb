// The application's form of the data-access errors: an exception carrying the
// code and the text.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include "com/registry.h"
#include "data_util/DataErrors.h"

namespace {

// One failing call with the code and text it must report. The call sits in a function object so
// that it throws inside the test body and not while the parameter list is built. The name becomes
// part of the test's name, so it must be unique and made of letters, digits or underscores.
struct ReportCase {
  const char* name;
  std::function<HRESULT()> report;
  int code;
  const char* text;
};

class DataErrorReports : public ::testing::TestWithParam<ReportCase> {};

TEST_P(DataErrorReports, ThrowCodeAndText) {
  const ReportCase& c = GetParam();
  try {
    // The returned HRESULT is ignored, as in this form the report must leave by exception; coming
    // back at all fails the test.
    c.report();
    FAIL() << "no exception";
  } catch (const com::ComError& error) {
    // The mapping is checked in both directions, from HRESULT to code and from code to HRESULT.
    EXPECT_EQ(c.code, DataErrorCode(error.hr()));
    EXPECT_EQ(DataErrorHresult(c.code), error.hr());
    EXPECT_EQ(c.text, error.description());
  }
}

// An index of -1 leaves the index out of the field message, whereas the out-of-bound report prints
// -2 as it is. File error 2 gives code 10000 and error 5 gives 10001. The key "a%sb" must come out
// unchanged, so key text may not be used as a format string.
INSTANTIATE_TEST_SUITE_P(
    DataLayer, DataErrorReports,
    ::testing::Values(
        ReportCase{"FieldWithIndex", [] { return ThrowFieldNotFound(0, "X1"); }, 10003,
                   "Value not found for key 'X1' and index '0'"},
        ReportCase{"FieldWithoutIndex", [] { return ThrowFieldNotFound(-1, "X1"); }, 10003,
                   "Value not found for key 'X1'"},
        ReportCase{"FileNotFound", [] { return ThrowErrorFile(2, "f"); }, 10000,
                   "File 'f' not found"},
        ReportCase{"FileAccessDenied", [] { return ThrowErrorFile(5, "f"); }, 10001,
                   "Error in File 'f'"},
        ReportCase{"ValueNotFound", [] { return ThrowValueNotFound(4, "pts"); }, 10002,
                   "Value not found for index '4' in key 'pts'"},
        ReportCase{"OutOfBound", [] { return ThrowOutOfBound(-2, "pts"); }, 10004,
                   "Index '-2' out of bound in 'pts'"},
        ReportCase{"InvalidNumeric", [] { return ThrowInvalidNumeric(1, "a%sb"); }, 10005,
                   "Invalid Value for index '1' in key 'a%sb'"}),
    [](const ::testing::TestParamInfo<ReportCase>& info) { return info.param.name; });

// An HRESULT outside the range gives 0, for success and failure alike, so 0 means "no data-access
// code".
TEST(DataErrorCodes, OnlyTheDispatchErrorRangeCarriesACode) {
  EXPECT_EQ(0, DataErrorCode(E_FAIL));
  EXPECT_EQ(0, DataErrorCode(S_OK));
  EXPECT_EQ(10010, DataErrorCode(DataErrorHresult(10010)));
}

// Points the process-wide registry path at a file of its own for one test and then puts the old
// path back, so other tests in the process keep theirs. The process id in the name keeps parallel
// runs apart.
class ComponentCreation : public ::testing::Test {
protected:
  void SetUp() override {
    registry_ = std::filesystem::temp_directory_path() /
                ("data-util-components-" + std::to_string(::getpid()) + ".reg");
    // Read before the path is replaced, or TearDown would restore the temporary one.
    previous_ = com::registryPath();
    com::setRegistryPath(registry_.string());
  }
  void TearDown() override {
    com::setRegistryPath(previous_);
    std::filesystem::remove(registry_);
  }
  std::filesystem::path registry_;
  std::string previous_;
};

TEST_F(ComponentCreation, ClassWhoseModuleCannotLoadNamesItsProgId) {
  // The class is registered but its module path does not exist, so the failure comes from loading,
  // when the ProgID is already known and can be named.
  std::ofstream(registry_) << "[CLSID\\{6B1B2C3D-4E5F-4061-8273-94A5B6C7D8E9}]\n"
                              "@=Missing Class\n"
                              "InprocServer32=/nonexistent/vesk/Missing.so\n"
                              "ProgID=Vesk.Missing.1\n";
  constexpr CLSID missing = com::guid("6B1B2C3D-4E5F-4061-8273-94A5B6C7D8E9");
  com::ComPtr<IUnknown> slot;
  try {
    CreateComponent(slot, missing);
    FAIL() << "no exception";
  } catch (const com::ComError& error) {
    EXPECT_EQ(10010, DataErrorCode(error.hr()));
    EXPECT_EQ("Component 'Vesk.Missing.1' not available", error.description());
  }
  EXPECT_FALSE(slot);
}

// No registry file is written here, so there is no ProgID to look up and the quotes in the message
// stay empty.
TEST_F(ComponentCreation, UnregisteredClassGivesAnEmptyProgId) {
  com::ComPtr<IUnknown> slot;
  try {
    CreateComponent(slot, com::guid("0F0F0F0F-0000-4000-8000-000000000001"));
    FAIL() << "no exception";
  } catch (const com::ComError& error) {
    EXPECT_EQ("Component '' not available", error.description());
  }
}

}  // namespace
