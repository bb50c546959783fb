/*
 * Tests the feedback channel, its scripted test double and the details window functions. Lines are
 * followed from a channel into a RecordingSink or ScriptedFeedback's own list, and questions to
 * their answers. Where the double is meant to fail a test, gtest-spi catches that failure and
 * turns it into the expected result. The window hooks are shared by the whole process, so the last
 * test must remove its own before it ends.
 */
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include "feedback/Feedback.h"
#include "feedback/ScriptedFeedback.h"

namespace {

struct RecordingSink : feedback::FeedbackSink {
  std::vector<std::string> lines;
  // Copies the text, since a string_view does not keep the characters alive.
  void sendFeedback(std::string_view line) override { lines.emplace_back(line); }
};

TEST(Feedback, BaseForwardsLinesToItsSinkAndAnswersNo) {
  Feedback channel;
  // Without a sink the line is dropped, not kept for later, so it is absent from the list below.
  channel.feedback("not heard: no sink yet");
  RecordingSink sink;
  channel.setSink(&sink);
  channel.feedback("first");
  channel.feedback("second");
  EXPECT_EQ((std::vector<std::string>{"first", "second"}), sink.lines);
  EXPECT_EQ(0, channel.decision("Do you want to balance the observations?", "Simplex Choice"));
}

TEST(Feedback, EachRunOwnsItsChannel) {
  RecordingSink sinkA, sinkB;
  Feedback runA, runB;
  runA.setSink(&sinkA);
  runB.setSink(&sinkB);
  runA.feedback("a");
  runB.feedback("b");
  EXPECT_EQ(std::vector<std::string>{"a"}, sinkA.lines);
  EXPECT_EQ(std::vector<std::string>{"b"}, sinkB.lines);
}

TEST(Feedback, VersionLineNamesTheLibrary) {
  // rfind from position 0 can match only at the start, so this tests the prefix and leaves the
  // version free.
  EXPECT_EQ(0u, feedback::versionLine().rfind("feedback ", 0));
}

TEST(ScriptedFeedback, RecordsLinesInOrderAndAnswersFromItsQueue) {
  feedback::ScriptedFeedback channel;
  channel.expectDecision(1, "Do you want to compute new approximate values?");
  // No text given, so any question takes this answer.
  channel.expectDecision(0);
  channel.feedback("one");
  channel.feedback("two");
  EXPECT_EQ(1, channel.decision("Do you want to compute new approximate values?",
                                "Approximation Info"));
  EXPECT_EQ(0, channel.decision("anything", "Check Info"));
  EXPECT_EQ((std::vector<std::string>{"one", "two"}), channel.lines());
  ASSERT_EQ(2u, channel.questions().size());
  EXPECT_EQ("Approximation Info", channel.questions()[0].title);
  EXPECT_TRUE(channel.saw("tw"));
  EXPECT_EQ(0, channel.count("three"));
  EXPECT_EQ(0u, channel.pendingAnswers());
}

TEST(ScriptedFeedback, ResetForgetsTheRun) {
  feedback::ScriptedFeedback channel;
  channel.feedback("line");
  channel.expectDecision(1);
  channel.Reset();
  EXPECT_TRUE(channel.lines().empty());
  EXPECT_EQ(0u, channel.pendingAnswers());
  EXPECT_EQ(1, channel.resets());
}

TEST(ScriptedFeedback, UnexpectedQuestionFailsTheTest) {
  feedback::ScriptedFeedback channel;
  // The script is empty, so the question itself is the failure.
  EXPECT_NONFATAL_FAILURE(channel.decision("Why?", "Title"), "unexpected question");
  channel.expectDecision(1, "Expected?");
  // The message is matched on the scripted text, which EXPECT_EQ prints as the expected value.
  EXPECT_NONFATAL_FAILURE(channel.decision("Other?", "Title"), "Expected?");
}

struct CountingHooks : DetailsWindowHooks {
  int shows = 0, hides = 0, updates = 0, destroys = 0;
  project* last = nullptr;
  void show(const char*) override { ++shows; }
  void hide() override { ++hides; }
  void update(project* run) override { ++updates; last = run; }
  void destroy() override { ++destroys; }
};

TEST(DetailsWindow, FunctionsDoNothingUntilHooksAreInstalled) {
  ShowPropSheet(nullptr);  // must be harmless without hooks
  CountingHooks hooks;
  SetDetailsWindowHooks(&hooks);
  ShowPropSheet(nullptr);
  // The address serves only as a recognisable pointer: it is passed on and compared, not
  // dereferenced.
  UpdatePropSheet(reinterpret_cast<project*>(&hooks));
  HidePropSheet();
  DeletePropSheet();
  // hooks is a local that the library does not own, so it must be taken out before it goes out of
  // scope. The DeletePropSheet after this goes unheard, which is why destroys stays at 1.
  SetDetailsWindowHooks(nullptr);
  DeletePropSheet();
  EXPECT_EQ(1, hooks.shows);
  EXPECT_EQ(1, hooks.hides);
  EXPECT_EQ(1, hooks.updates);
  EXPECT_EQ(1, hooks.destroys);
  EXPECT_EQ(reinterpret_cast<project*>(&hooks), hooks.last);
}

}  // namespace
