#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "DetailsProbe.h"
#include "OstrelTesting.h"
#include "com/com_bstr.h"
#include "com/com_variant.h"
#include "com/errorinfo.h"
#include "com/events.h"
#include "data_util/BrevicObjects.h"
#include "feedback/Feedback.h"
#include "project/project.h"

namespace {

using namespace data_util::testing;
using com::ComBSTR;
using com::ComPtr;
using com::ComVariant;
using ProjectControl = ostrel::testing::WithProject;

ComVariant property(IProject* project, const char* name) {
  ComVariant value;
  EXPECT_EQ(S_OK, project->get_Property(ComBSTR(name), value.put()));
  return value;
}

TEST_F(ProjectControl, NewProjectReportsTheDefaults) {
  struct Case {
    const char* name;
    VARTYPE type;
    double value;
  } cases[] = {
      {"dim", VT_I2, 3},         {"DIM", VT_I2, 3},
      {"istat", VT_I2, 1},       {"typesOfItems", VT_I2, 8},
      {"weightStationLocFix", VT_R8, 12700}, {"weightStationLocApx", VT_R8, 10000},
      {"weightStationRotFix", VT_R8, 12700}, {"weightStationRotApx", VT_R8, 0.1},
      {"weightTargetLocFix", VT_R8, 12700},  {"weightTargetLocApx", VT_R8, 1000},
  };
  for (const Case& c : cases) {
    const ComVariant value = property(project.get(), c.name);
    EXPECT_EQ(c.type, value.vt) << c.name;
    EXPECT_EQ(c.value, value.toDouble()) << c.name;
  }
  EXPECT_TRUE(property(project.get(), "noSuchSetting").isEmpty());
}

TEST_F(ProjectControl, PutConvertsOrRefusesKeepingTheOldValue) {
  ASSERT_EQ(S_OK, project->put_Property(ComBSTR("istat"), ComVariant("-2")));
  EXPECT_EQ(-2, property(project.get(), "istat").iVal);
  ASSERT_EQ(S_OK, project->put_Property(ComBSTR("WeightStationRotApx"), ComVariant("0.5")));
  EXPECT_EQ(0.5, property(project.get(), "weightStationRotApx").dblVal);

  EXPECT_EQ(E_INVALIDARG, project->put_Property(ComBSTR("istat"), ComVariant("abc")));
  ComPtr<IErrorInfo> info;
  ASSERT_EQ(S_OK, GetErrorInfo(0, info.put()));
  ComBSTR description;
  info->GetDescription(description.put());
  EXPECT_NE(std::string::npos, description.str().find("istat"));
  EXPECT_EQ(-2, property(project.get(), "istat").iVal);
  EXPECT_EQ(E_INVALIDARG, project->put_Property(ComBSTR("dim"), ComVariant(int32_t{70000})));
  EXPECT_EQ(3, property(project.get(), "dim").iVal);

  // A dimension the engine does not run, and an a-priori deviation of
  // weighted coordinates or rotations that would hold them, are refused.
  struct Refusal {
    const char* name;
    ComVariant value;
    const char* description;
  };
  const Refusal refusals[] = {
      {"dim", ComVariant(int16_t{0}), "Property 'dim' is 1, 2 or 3, not 0"},
      {"dim", ComVariant(int16_t{4}), "Property 'dim' is 1, 2 or 3, not 4"},
      {"dim", ComVariant(int16_t{-1}), "Property 'dim' is 1, 2 or 3, not -1"},
      {"weightStationLocApx", ComVariant(0.0),
       "Property 'weightStationLocApx' is an a-priori deviation above 0, not 0"},
      {"weightStationRotApx", ComVariant(-0.1),
       "Property 'weightStationRotApx' is an a-priori deviation above 0, not -0.1"},
      {"weightStationLocApx", ComVariant(std::numeric_limits<double>::quiet_NaN()),
       "Property 'weightStationLocApx' is an a-priori deviation above 0, not NaN"},
  };
  for (const Refusal& r : refusals) {
    const ComVariant before = property(project.get(), r.name);
    EXPECT_EQ(E_INVALIDARG, project->put_Property(ComBSTR(r.name), r.value)) << r.description;
    EXPECT_EQ(r.description, ostrel::testing::errorText());
    EXPECT_EQ(before.toString(), property(project.get(), r.name).toString()) << r.description;
  }
  for (int16_t dim : {1, 2, 3}) EXPECT_EQ(S_OK, project->put_Property(ComBSTR("dim"), ComVariant(dim)));

  // Read-only and unknown names change nothing.
  EXPECT_EQ(S_OK, project->put_Property(ComBSTR("typesOfItems"), ComVariant(int16_t{2})));
  EXPECT_EQ(8, property(project.get(), "typesOfItems").iVal);
  EXPECT_EQ(S_OK, project->put_Property(ComBSTR("other"), ComVariant(int16_t{2})));
}

TEST_F(ProjectControl, RecordAndCollectionInterfacesReachAggregatedObjects) {
  ComPtr<IBrevic> record;
  ASSERT_EQ(S_OK, project->QueryInterface(IID_IBrevic, record.putVoid()));
  EXPECT_TRUE(sameObject(record.get(), objects().get()));
  // Aggregated: the record's identity is the Project's.
  EXPECT_TRUE(sameObject(record.get(), project.get()));
  setField(record.get(), "P1", ComVariant(1.0));
  EXPECT_EQ(1, sizeOf(objects().get()));

  ComPtr<IBrevics> collection;
  ASSERT_EQ(S_OK, project->QueryInterface(IID_IBrevics, collection.putVoid()));
  EXPECT_EQ(0, countOf(collection.get()));
  ComPtr<IBrevics> again;
  ASSERT_EQ(S_OK, project->QueryInterface(IID_IBrevics, again.putVoid()));
  collection->Add(CreateBrevic().get());
  EXPECT_EQ(1, countOf(again.get()));
  EXPECT_EQ(0, count(0));

  ComPtr<ISupportErrorInfo> support;
  ASSERT_EQ(S_OK, project->QueryInterface(IID_ISupportErrorInfo, support.putVoid()));
  EXPECT_EQ(S_OK, support->InterfaceSupportsErrorInfo(IID_IProject));
}

TEST_F(ProjectControl, FeedbackReachesEverySinkInConnectOrder) {
  std::vector<std::string> heard;
  const auto sink = [&](const char* who) {
    return com::makeEventSink(DIID__IProjectEvents,
                              [&heard, who](DISPID id, const std::vector<ComVariant>& args) {
                                EXPECT_EQ(ostrel::dispid::FeedbackEvent, id);
                                heard.push_back(std::string(who) + ":" + args.at(0).toString());
                                return S_OK;
                              });
  };
  EXPECT_EQ(S_OK, project->SendFeedback(ComBSTR("nobody")));
  const auto first = sink("first");
  const auto second = sink("second");
  com::EventConnection one(project.get(), DIID__IProjectEvents, first.get());
  com::EventConnection two(project.get(), DIID__IProjectEvents, second.get());
  ASSERT_EQ(S_OK, project->SendFeedback(ComBSTR("line")));
  EXPECT_EQ((std::vector<std::string>{"first:line", "second:line"}), heard);
}

TEST_F(ProjectControl, EngineLinesOfAProjectReachOnlyItsOwnSinks) {
  ostrel::testing::DetailsProbe window;
  ComPtr<IProject> other = createProject();
  ASSERT_TRUE(other);
  std::vector<std::string> mine, theirs;
  const auto mySink = ostrel::testing::lineSink(mine);
  const auto theirSink = ostrel::testing::lineSink(theirs);
  com::EventConnection one(project.get(), DIID__IProjectEvents, mySink.get());
  com::EventConnection two(other.get(), DIID__IProjectEvents, theirSink.get());

  // The details window is handed the Project's engine project, whose feedback
  // channel is what the engine writes to.
  ASSERT_EQ(S_OK, project->ShowDetails());
  ASSERT_NE(nullptr, window.shown);
  window.shown->pfeedback->feedback("vornstart: line");
  EXPECT_EQ(std::vector<std::string>{"vornstart: line"}, mine);
  EXPECT_TRUE(theirs.empty());

  ASSERT_EQ(S_OK, project->HideDetails());
  two.disconnect();
  other.reset();
  EXPECT_EQ((std::vector<std::string>{"show", "update", "hide", "destroy"}), window.calls);
}

TEST_F(ProjectControl, MembersAnswerByNameThroughLateBinding) {
  ComPtr<IDispatch> dispatch = project.as<IDispatch>();
  LPOLESTR name = const_cast<LPOLESTR>(u"typesofitems");
  DISPID id = 0;
  EXPECT_EQ(DISP_E_UNKNOWNNAME, dispatch->GetIDsOfNames(IID_NULL, &name, 1, 0, &id));
  name = const_cast<LPOLESTR>(u"items");
  ASSERT_EQ(S_OK, dispatch->GetIDsOfNames(IID_NULL, &name, 1, 0, &id));
  ComVariant argument(int32_t{133});
  DISPPARAMS params{&argument, nullptr, 1, 0};
  ComVariant result;
  ASSERT_EQ(S_OK, dispatch->Invoke(id, IID_NULL, 0, DISPATCH_METHOD, &params, result.put(),
                                   nullptr, nullptr));
  ASSERT_EQ(VT_DISPATCH, result.vt);
  EXPECT_TRUE(sameObject(result.pdispVal, items(0).get()));
}

}  // namespace
