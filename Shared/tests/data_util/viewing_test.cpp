/*
 * Drives the text viewer through scripted message boxes and checks what was asked and what was
 * written. Each expectMessageBox queues one answer, so answers must be queued before the call that
 * shows the boxes. The service also records the boxes shown, which lets a test read their texts,
 * captions and number afterwards.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "DataLayerTesting.h"
#include "data_util/BrevicObjects.h"
#include "data_util/Viewing.h"
#include "shared/util_trace.h"
#include "ui/ScriptedUiService.h"

namespace {

using namespace data_util::testing;

class Viewing : public ::testing::Test {
protected:
  void SetUp() override { registerBrevicModule(); }
  ui::ScriptedUiService service;
  // Declared after service because members are destroyed in reverse order, so the scope ends while
  // the service it refers to still exists.
  ui::ServiceScope scope{service};
};

TEST_F(Viewing, DecliningOrCancellingReturnsToTheCaller) {
  service.expectMessageBox(IDCANCEL);
  EXPECT_EQ("", ViewText("<a/>", "Doc"));  // the process goes on
  service.expectMessageBox(IDNO);
  EXPECT_EQ("", ViewText("<a/>", "Doc"));
  // Yes to the first question leads to a second one about the file type, and cancelling there
  // returns an empty name too. The three calls show 1 + 1 + 2 = 4 boxes, so index 3 is the type
  // question.
  service.expectMessageBox(IDYES);
  service.expectMessageBox(IDCANCEL);
  EXPECT_EQ("", ViewText("<a/>", "Doc"));
  ASSERT_EQ(4u, service.messageBoxes().size());
  EXPECT_EQ("<a/>", service.messageBoxes()[0].text);
  EXPECT_EQ("Doc ... view ?", service.messageBoxes()[0].caption);
  EXPECT_EQ(MB_YESNOCANCEL | MB_DEFBUTTON2, service.messageBoxes()[0].type);
  EXPECT_EQ("xml (Y), htm (N)", service.messageBoxes()[3].text);
  EXPECT_EQ("Doc ... as", service.messageBoxes()[3].caption);
}

TEST_F(Viewing, ChosenTypeNamesTheTemporaryFileHoldingTheText) {
  for (const auto& [answer, extension] : {std::pair{IDYES, ".xml"}, std::pair{IDNO, ".htm"}}) {
    service.expectMessageBox(IDYES);
    service.expectMessageBox(answer);
    const std::filesystem::path written(ViewText("<a>text</a>", "Doc"));
    EXPECT_EQ(extension, written.extension());
    EXPECT_EQ(0u, written.stem().string().rfind("LL", 0));
    std::ifstream in(written);
    std::ostringstream text;
    text << in.rdbuf();
    EXPECT_EQ("<a>text</a>", text.str());
    // No file may remain under the same name without its extension.
    EXPECT_FALSE(std::filesystem::exists(written.parent_path() / written.stem()));
    std::filesystem::remove(written);
  }
}

TEST_F(Viewing, DiagObjectTracesTheTitleAndViewsNodes) {
  std::ostringstream output;
  TraceStream stream(&output);
  // The trace stream is global, so the previous pointer has to be put back before the local stream
  // is destroyed.
  TraceStream* previous = std::exchange(GetTraceStream(), &stream);
  DiagObject(CreateBrevic().get(), "dump title");
  DiagObject(nullptr, "nothing");
  stream.Flush();
  GetTraceStream() = previous;
  EXPECT_NE(std::string::npos, output.str().find("dump title"));
  EXPECT_EQ(std::string::npos, output.str().find("nothing"));

  service.expectMessageBox(IDNO);
  DiagObject(elementOf("<node/>").get(), "node title");
  ASSERT_EQ(1u, service.messageBoxes().size());
  EXPECT_EQ("<node/>", service.messageBoxes()[0].text);
}

TEST_F(Viewing, ItemPageNeedsAViewer) {
  EXPECT_THROW(ShowItemPage(CreateBrevic().get(), "Items"), com::ComError);
}

}  // namespace
