// The base handler's services for format readers: progress answers, record
// paths and reading lines back.
#include <gtest/gtest.h>

#include <fstream>

#include "ConnectionState.h"
#include "CorvaneTesting.h"
#include "handlers/HandleFile.h"
#include "com/com_bstr.h"
#include "data_util/BrevicObjects.h"

namespace {

using namespace corvane::testing;
using corvane::HandleFile;
using corvane::State;

// A connection stand-in holding the records the handler inserts.
class HeldRecords : public corvane::ConnectionSink {
public:
  IBrevics& HeldItems() override { return *items_; }
  void AddMessage(std::string_view text) override { messages_ += text; }
  bool HasMessages() const override { return !messages_.empty(); }
  int ShowMessages(std::string_view, std::string_view, unsigned) override { return 1; }
  void NotifyItemImported(long index) override { events_.push_back(index); }

  com::ComPtr<IBrevics> items_ = CreateBrevics();
  std::string messages_;
  std::vector<long> events_;
};

class ProbeHandler : public HandleFile {
public:
  using HandleFile::HandleFile;
  using HandleFile::EndProgress;
  using HandleFile::GetLine;
  using HandleFile::PutFieldAt;
  using HandleFile::ReadRest;
  using HandleFile::RestorePosition;
  using HandleFile::StartProgress;
  using HandleFile::SubItemAt;
  using HandleFile::UpdateProgress;
  using HandleFile::m_line;
};

class Handler : public ConnectionTest {
protected:
  void SetUp() override {
    ConnectionTest::SetUp();
    State().connection = &held_;
    State().mode = 0;
    State().noProgress = false;
  }
  void TearDown() override {
    State() = corvane::ConnectionState();
    ConnectionTest::TearDown();
  }
  HeldRecords held_;
};

TEST_F(Handler, ProgressAnswersGoOnCancelOrKeep) {
  const std::string path = writeFile("a.dat", "one\ntwo\nthree\n");
  struct Case {
    bool cancel, shift;
    int controlKey;  // what the pump reports for the watched key
    int answer;
  };
  const Case cases[] = {
      {false, false, 0, 1}, {true, false, 0, 0}, {true, true, 0, -1}, {false, false, 5, 0}, {false, false, 7, -1},
  };
  for (const Case& c : cases) {
    ui_ = ui::ScriptedUiService();
    ProbeHandler handler(path);
    ASSERT_TRUE(handler.StartProgress(2));
    ASSERT_TRUE(handler.GetLine());
    if (c.cancel) ui_.cancelProgress(c.shift);
    if (c.controlKey != 0) ui_.expectKey(c.controlKey);
    EXPECT_EQ(c.answer, handler.UpdateProgress()) << c.cancel << c.shift << c.controlKey;
    handler.EndProgress();
  }
  // Without progress nothing can be cancelled.
  State().noProgress = true;
  ui_ = ui::ScriptedUiService();
  ui_.cancelProgress(true);
  ProbeHandler handler(path);
  ASSERT_TRUE(handler.StartProgress(2));
  EXPECT_TRUE(ui_.progress().empty());
  EXPECT_EQ(1, handler.UpdateProgress());
}

TEST_F(Handler, PathsReachAndMakeNestedRecords) {
  com::ComPtr<IBrevic> root = CreateBrevic();
  EXPECT_TRUE(ProbeHandler::SubItemAt(root.get(), "", false).isSameObject(root));
  EXPECT_FALSE(ProbeHandler::SubItemAt(root.get(), "pts|p1", false));
  com::ComPtr<IBrevic> p1 = ProbeHandler::SubItemAt(root.get(), "pts|p1", true);
  ASSERT_TRUE(p1);
  ProbeHandler::PutFieldAt(root.get(), "X1", com::ComVariant(2.5), "pts|p1");
  EXPECT_EQ(2.5, field(subItem(subItem(root.get(), "pts").get(), "p1").get(), "X1").dblVal);
  // An existing record is handed back, not replaced.
  EXPECT_TRUE(ProbeHandler::SubItemAt(root.get(), "pts|p1", true).isSameObject(p1));
}

TEST_F(Handler, APositionCanBeReadAgain) {
  const std::string path = writeFile("a.dat", "one\r\ntwo");
  ProbeHandler handler(path);
  ASSERT_TRUE(handler.GetLine());
  EXPECT_EQ("one", handler.m_line);
  EXPECT_FALSE(handler.GetLine());  // the last line has no line end
  EXPECT_EQ("two", handler.m_line);
  handler.RestorePosition();
  handler.GetLine();
  EXPECT_EQ("two", handler.m_line);
}

TEST_F(Handler, TheRestIsReadToTheEndOfWhatTheFileHolds) {
  // The storage is not cleared before the read, so any byte counted past what
  // was read would show here.
  const std::string path = writeFile("a.dat", "one\r\ntwo\nthree");
  {
    ProbeHandler handler(path);
    EXPECT_EQ("one\r\ntwo\nthree", handler.ReadRest().View());
    EXPECT_EQ("", handler.ReadRest().View());
  }
  {
    ProbeHandler handler(path);
    ASSERT_TRUE(handler.GetLine());
    EXPECT_EQ("two\nthree", handler.ReadRest().View());
  }
  {
    // A file that grew after it was opened is read to its new end.
    ProbeHandler handler(path);
    const std::string more(5000, 'x');
    std::ofstream(path, std::ios::app | std::ios::binary) << more;
    EXPECT_EQ("one\r\ntwo\nthree" + more, handler.ReadRest().View());
  }
}

}  // namespace
