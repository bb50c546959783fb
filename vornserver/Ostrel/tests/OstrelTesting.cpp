#include "OstrelTesting.h"

#include "com/com_bstr.h"
#include "com/com_variant.h"
#include "com/error.h"
#include "com/events.h"
#include "com/registry.h"
#include "data_util/BrevicObjects.h"
#include "ostrel_test_strings.h"
#include "shared/stdstring.h"

namespace ostrel::testing {

namespace {
const ResourceModule resources{&ostrel_test::loadString, nullptr, {}};
}

com::ComPtr<IBrevic> item(Fields fields) {
  const auto record = CreateBrevic();
  for (const auto& [key, value] : fields) data_util::testing::setField(record.get(), key, value);
  return record;
}

com::ComPtr<IDispatch> lineSink(std::vector<std::string>& lines) {
  return com::makeEventSink(DIID__IProjectEvents,
                            [&lines](DISPID, const std::vector<com::ComVariant>& args) {
                              lines.push_back(args.at(0).toString());
                              return S_OK;
                            });
}

std::string errorText() {
  com::ComPtr<IErrorInfo> info;
  com::ComBSTR text;
  if (GetErrorInfo(0, info.put()) == S_OK) info->GetDescription(text.put());
  return text.str();
}

void WithProject::registerModules() {
  data_util::testing::registerBrevicModule();
  static const HRESULT registered = com::registerModule(OSTREL_MODULE_PATH);
  ASSERT_EQ(S_OK, registered);
  CStdString::SetDefaultModule(&resources);
}

void WithProject::SetUp() {
  registerModules();
  project = createProject();
  ASSERT_TRUE(project);
}

com::ComPtr<IProject> WithProject::createProject() {
  com::ComPtr<IProject> created;
  EXPECT_EQ(S_OK, CoCreateInstance(CLSID_Project, nullptr, CLSCTX_INPROC_SERVER, IID_IProject,
                                   created.putVoid()));
  return created;
}

void WithProject::TearDown() {
  project.reset();
  CStdString::SetDefaultModule(nullptr);
}

com::ComPtr<IBrevics> WithProject::items(long type) const {
  com::ComPtr<IBrevics> collection;
  com::check(project->Items(type, collection.put()));
  return collection;
}

com::ComPtr<IBrevic> WithProject::objects() const {
  com::ComPtr<IBrevic> record;
  com::check(project->Objects(record.put()));
  return record;
}

}  // namespace ostrel::testing
