/*
 * Runs connection tests against the real modules, registered in a registry file of the test
 * process's own. Each test gets a new connection, UI scope and folder in SetUp and gives them up
 * in TearDown, while the helpers wrap the COM calls. Import and export keep their result code for
 * the test to examine; most of the other helpers throw on failure through com::check.
 */
#include "CorvaneTesting.h"

#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <iterator>

#include "com/com_bstr.h"
#include "com/error.h"
#include "com/errorinfo.h"
#include "com/registry.h"
#include "com/safearray.h"

namespace corvane::testing {
namespace {

void registerModules() {
  // Registration runs once per process and its result is kept, so a failure fails each test that
  // asks.
  static const bool registered = [] {
    const auto registry = std::filesystem::temp_directory_path() /
                          ("corvane-test-" + std::to_string(::getpid()) + ".reg");
    std::filesystem::remove(registry);
    com::setRegistryPath(registry.string());
    const bool done = com::registerModule(BREVIC_MODULE_PATH) == S_OK &&
                      com::registerModule(CORVANE_MODULE_PATH) == S_OK;
    // atexit takes a plain function, so the lambda can capture nothing and asks for the path
    // again.
    std::atexit([] { std::filesystem::remove(com::registryPath()); });
    return done;
  }();
  ASSERT_TRUE(registered);
}

}  // namespace

void ConnectionTest::SetUp() {
  registerModules();
  scope_ = std::make_unique<ui::ServiceScope>(ui_);
  // Process id and test name together keep test processes that run side by side out of each
  // other's files.
  folder_ = std::filesystem::temp_directory_path() /
            ("corvane-" + std::to_string(::getpid()) + "-" +
             ::testing::UnitTest::GetInstance()->current_test_info()->name());
  std::filesystem::remove_all(folder_);
  std::filesystem::create_directories(folder_);
  CLSID clsid{};
  ASSERT_EQ(S_OK, CLSIDFromProgID(u"CorvaneLib.DataConnection", &clsid));
  ASSERT_EQ(S_OK, CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IDataConnection,
                                   connection_.putVoid()));
  ASSERT_EQ(S_OK, connection_->put_fileName(com::ComBSTR("")));
  ASSERT_EQ(S_OK, connection_->put_Property(com::ComBSTR("ShowProgress"), com::ComVariant(false)));
}

void ConnectionTest::TearDown() {
  // The connection is released first, while the UI service is still in scope. The check after it
  // fails a test that leaves scripted answers unused.
  connection_ = nullptr;
  EXPECT_EQ(0u, ui_.pendingAnswers());
  scope_.reset();
  std::filesystem::remove_all(folder_);
}

std::string ConnectionTest::writeFile(const std::string& name, const std::string& bytes) const {
  const std::string path = pathOf(name);
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  // The temporary stream is closed at the end of this statement, so the bytes are in the file
  // before its path is returned.
  std::ofstream(path, std::ios::binary) << bytes;
  return path;
}

std::string ConnectionTest::readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

LONG ConnectionTest::import(const com::ComVariant& spec, const com::ComVariant& format) {
  // Stays -1 if the call sets no count, which tells that apart from a count of zero.
  LONG count = -1;
  lastHr_ = connection_->Import(spec, format, &count);
  return count;
}

LONG ConnectionTest::exportTo(const com::ComVariant& spec, const com::ComVariant& format) {
  LONG count = -1;
  lastHr_ = connection_->Export(spec, format, &count);
  return count;
}

com::ComPtr<IBrevics> ConnectionTest::items() {
  com::ComPtr<IBrevics> held;
  com::check(connection_->get_Items(held.put()));
  return held;
}

com::ComPtr<IBrevic> ConnectionTest::itemAt(long index) {
  com::ComPtr<IDispatch> element;
  com::check(items()->Item(index, element.put()));
  return element.as<IBrevic>();
}

std::string ConnectionTest::lastErrorText() {
  com::ComPtr<IErrorInfo> info;
  // GetErrorInfo also clears the thread's error object, so a second call without a new error gives
  // an empty text.
  if (GetErrorInfo(0, info.put()) != S_OK || !info) return {};
  com::ComBSTR text;
  info->GetDescription(text.put());
  return text.str();
}

ImportEvents::ImportEvents(IDataConnection* connection, std::function<void(long)> also)
    : also_(std::move(also)) {
  // The sink holds this object's address, so the object must stay where it is. The connection is
  // the last member and thus destroyed first, before the list and the callback the sink uses.
  com::ComPtr<IDispatch> sink = com::makeEventSink(
      DIID__IDataConnectionEvents, [this](DISPID id, const std::vector<com::ComVariant>& args) {
        EXPECT_EQ(corvane::dispid::ItemImported, id);
        const long index = args.at(0).as(VT_I4).lVal;
        indexes_.push_back(index);
        // Called after the index is stored, so the callback already finds it in indexes().
        if (also_) also_(index);
        return S_OK;
      });
  connection_ = com::EventConnection(connection, DIID__IDataConnectionEvents, sink.get());
}

com::ComVariant field(IBrevic* record, const std::string& key) {
  com::ComVariant value;
  com::check(record->get_Field(com::ComBSTR(key), value.put()));
  return value;
}

com::ComPtr<IBrevic> subItem(IBrevic* record, const std::string& key) {
  com::ComPtr<IBrevic> item;
  // A failure gives null instead of throwing, so tests can check that a member is absent.
  if (FAILED(record->get_subItem(com::ComBSTR(key), item.put()))) return nullptr;
  return item;
}

std::vector<std::string> keysOf(IBrevic* record) {
  com::ComVariant keys;
  com::check(record->Keys(keys.put()));
  std::vector<std::string> result;
  // The bound is the last index, not a count: three keys give 2. Starting at -1 skips the loop if
  // no bound is set.
  LONG upper = -1;
  SafeArrayGetUBound(keys.parray, 1, &upper);
  for (LONG i = 0; i <= upper; ++i) {
    com::ComVariant key;
    com::check(SafeArrayGetElement(keys.parray, &i, &key));
    result.push_back(key.toString());
  }
  return result;
}

}  // namespace corvane::testing
