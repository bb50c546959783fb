// The connection's own members: held records, settings, properties, and one
// operation at a time.
#include <gtest/gtest.h>

#include "CorvaneTesting.h"
#include "com/com_bstr.h"
#include "com/error.h"

namespace {

using namespace corvane::testing;

class Connection : public ConnectionTest {};

TEST_F(Connection, StartsEmptyAndNewItemsGoToTheFront) {
  LONG count = -1;
  ASSERT_EQ(S_OK, items()->get_Count(&count));
  EXPECT_EQ(0, count);
  com::ComPtr<IBrevic> first, second;
  ASSERT_EQ(S_OK, connection_->NewItem(first.put()));
  ASSERT_EQ(S_OK, connection_->NewItem(second.put()));
  EXPECT_TRUE(itemAt(0).isSameObject(second));
  EXPECT_TRUE(itemAt(1).isSameObject(first));

  // With its list taken away the connection has nowhere to put a new record, so NewItem fails
  // instead of making a new list.
  ASSERT_EQ(S_OK, connection_->put_Items(nullptr));
  EXPECT_EQ(E_POINTER, connection_->NewItem(first.put()));
}

TEST_F(Connection, ShowProgressIsOffAtFirstAndTakesOnlyBooleans) {
  // Property names are matched without regard to case, and the first value is a real
  // VARIANT_FALSE, not an empty variant.
  for (const char* name : {"ShowProgress", "showprogress"}) {
    com::ComVariant shown;
    ASSERT_EQ(S_OK, connection_->get_Property(com::ComBSTR(name), shown.put()));
    EXPECT_EQ(VT_BOOL, shown.vt);
    EXPECT_EQ(VARIANT_FALSE, shown.boolVal);
  }
  // A refused value comes back as E_INVALIDARG. The accepted one is then set under one spelling
  // and read back under another, which shows that both reach the same property.
  EXPECT_EQ(E_INVALIDARG, connection_->put_Property(com::ComBSTR("ShowProgress"), com::ComVariant("abc")));
  ASSERT_EQ(S_OK, connection_->put_Property(com::ComBSTR("SHOWPROGRESS"), com::ComVariant(true)));
  com::ComVariant shown, other;
  connection_->get_Property(com::ComBSTR("ShowProgress"), shown.put());
  EXPECT_EQ(VARIANT_TRUE, shown.boolVal);
  // Reading an unknown name succeeds with an empty variant, so a caller must look at the type and
  // not at the result code.
  EXPECT_EQ(S_OK, connection_->get_Property(com::ComBSTR("Colour"), other.put()));
  EXPECT_EQ(VT_EMPTY, other.vt);
}

TEST_F(Connection, SettingsLiveInTheXmlFileOfTheCurrentName) {
  const com::ComBSTR section("run"), key("limit");
  com::ComVariant value;
  EXPECT_EQ(E_FAIL, connection_->get_Setting(com::ComBSTR("a/b"), key, com::ComVariant(1), value.put()));
  EXPECT_EQ(E_FAIL, connection_->put_Setting(com::ComBSTR("a/b"), key, com::ComVariant(), com::ComVariant(1)));

  const std::string settings = pathOf("settings.xml");
  connection_->put_fileName(com::ComBSTR(settings));
  ASSERT_EQ(S_OK, connection_->get_Setting(section, key, com::ComVariant(int32_t{7}), value.put()));
  EXPECT_EQ(7, value.as(VT_I4).lVal);  // no file yet: the default
  // The value is stored as text. Reading it back as an integer gives 12, which could not be
  // mistaken for the default of 7.
  ASSERT_EQ(S_OK, connection_->put_Setting(section, key, com::ComVariant(), com::ComVariant("12")));
  ASSERT_EQ(S_OK, connection_->get_Setting(section, key, com::ComVariant(int32_t{7}), value.put()));
  EXPECT_EQ(12, value.as(VT_I4).lVal);
}

TEST_F(Connection, SettingsOfADataFileAreNeitherWrittenNorReadAsDefaults) {
  const std::string data = writeFile("run.dat", "first line\nsecond line\n");
  connection_->put_fileName(com::ComBSTR(data));
  // The write has to fail before the file is touched, because the current name belongs to a data
  // file that is not XML. The error text names the file, and its lines must be unchanged
  // afterwards.
  EXPECT_EQ(E_FAIL, connection_->put_Setting(com::ComBSTR("run"), com::ComBSTR("limit"),
                                             com::ComVariant(), com::ComVariant(3)));
  EXPECT_NE(std::string::npos, lastErrorText().find("run.dat"));
  EXPECT_EQ("first line\nsecond line\n", readFile(data));
  // Nor are its settings the defaults: it holds none that can be read.
  com::ComVariant value;
  EXPECT_EQ(E_FAIL, connection_->get_Setting(com::ComBSTR("run"), com::ComBSTR("limit"), com::ComVariant(7),
                                             value.put()));
  EXPECT_NE(std::string::npos, lastErrorText().find("run.dat"));
}

TEST_F(Connection, AnOperationStartedFromAnEventIsRefused) {
  const std::string a = writeFile("a.dat", "one\n");
  // Starts as S_OK so that the check after the import fails if the callback did not run at all.
  HRESULT nested = S_OK;
  // The callback runs while the outer import is still under way. Each call made from it, whether
  // Import, Find or a new file name, has to be refused with E_UNEXPECTED.
  ImportEvents events(connection_.get(), [&](long) {
    LONG count = 0;
    nested = connection_->Import(com::ComVariant(a), com::ComVariant("Any"), &count);
    com::ComVariant found;
    EXPECT_EQ(E_UNEXPECTED, connection_->Find(com::ComVariant(1), com::ComBSTR("o"), com::ComVariant(), found.put()));
    EXPECT_EQ(E_UNEXPECTED, connection_->put_fileName(com::ComBSTR("other.dat")));
  });
  EXPECT_EQ(1, import(a));
  EXPECT_EQ(S_OK, lastHr_);
  EXPECT_EQ(E_UNEXPECTED, nested);
  // One event with index 0 and one record: the refused nested import raised no event and added
  // nothing, and the outer one finished normally.
  EXPECT_EQ((std::vector<long>{0}), events.indexes());
  LONG count = 0;
  items()->get_Count(&count);
  EXPECT_EQ(1, count);
  // Once the operation is over the connection works again.
  EXPECT_EQ(1, import(a));
}

}  // namespace
