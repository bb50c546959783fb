/*
 * Drives class registration and object creation through a registry file on disk, a test module
 * loaded at run time, and classes registered inside the process. The fixture gives each of its
 * tests a fresh file, which is filled by the registration calls or by hand and read back as plain
 * text. CoCreateInstance and the ProgID functions then look classes up in it. Objects inside the
 * module are counted through a function the module exports, which shows whether releasing the last
 * reference destroys them.
 */
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "com/com_bstr.h"
#include "com/error.h"
#include "com/events.h"
#include "com/invoke.h"
#include "com/memory.h"
#include "com/object.h"
#include "com/registry.h"
#include "test_module_interface.h"

namespace {

namespace fs = std::filesystem;

// Every test works on its own registry file in the build tree.
class ClassRegistry : public testing::Test {
protected:
  void SetUp() override {
    const char* build = std::getenv("VESK_BUILD_DIR");
    // The directory carries the running test's name, so tests do not share a file. It is emptied
    // first, so entries from an earlier run cannot make a lookup succeed. No registry file is
    // created here.
    directory_ = fs::path(build ? build : fs::temp_directory_path().string()) / "com-registry-tests" /
                 testing::UnitTest::GetInstance()->current_test_info()->name();
    fs::remove_all(directory_);
    fs::create_directories(directory_);
    com::setRegistryPath((directory_ / "classes.reg").string());
  }
  // An empty path withdraws the chosen one, so later code falls back to the environment variable
  // or the default place.
  void TearDown() override { com::setRegistryPath({}); }

  std::string registryText() const {
    std::ifstream in(directory_ / "classes.reg");
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
  }
  void writeRegistry(const std::string& text) const {
    // The temporary stream closes at the end of the statement, so the text is on disk before the
    // next library call reads it. Earlier contents are replaced.
    std::ofstream(directory_ / "classes.reg") << text;
  }
  // Reading takes the error information away, so a second call after the same failure finds
  // nothing. Call it once for each failure.
  static std::string errorText() {
    com::ComPtr<IErrorInfo> info;
    com::ComBSTR text;
    if (GetErrorInfo(0, info.put()) == S_OK) info->GetDescription(text.put());
    return text.str();
  }

  fs::path directory_;
};

// Returns the number of live objects inside the test module, or -1 if the module is not loaded or
// lacks the counting function. RTLD_NOLOAD yields a handle only for a module already in the
// process, so measuring never loads it.
int liveTestObjects() {
  void* module = dlopen(VESK_TEST_MODULE, RTLD_NOW | RTLD_NOLOAD);
  if (!module) return -1;
  auto count = reinterpret_cast<int (*)()>(dlsym(module, "veskTestLiveObjects"));
  const int live = count ? count() : -1;
  dlclose(module);  // drops only the reference RTLD_NOLOAD took
  return live;
}

TEST_F(ClassRegistry, UnknownClassesFailCleanly) {
  constexpr CLSID unknown = com::guid("00000000-1111-2222-3333-444444444444");
  // Holds its own address to start with, and clsid below starts as a real class, so the checks
  // show that failed calls clear their outputs.
  void* object = &object;
  // The fixture has written no registry file at this point, so a missing file has to count as one
  // without entries.
  EXPECT_EQ(REGDB_E_CLASSNOTREG, CoCreateInstance(unknown, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown, &object));
  EXPECT_EQ(nullptr, object);
  CLSID clsid = CLSID_TestCounter;
  EXPECT_EQ(CO_E_CLASSSTRING, CLSIDFromProgID(u"Nobody.Nothing", &clsid));
  EXPECT_EQ(GUID_NULL, clsid);
  LPOLESTR progId = nullptr;
  EXPECT_EQ(REGDB_E_CLASSNOTREG, ProgIDFromCLSID(unknown, &progId));
  EXPECT_EQ(CO_E_CLASSSTRING, CLSIDFromString(u"{not a guid}", &clsid));
}

TEST_F(ClassRegistry, RegisteredModuleIsLoadedByProgIdCalledByNameAndFiresInConnectOrder) {
  ASSERT_EQ(S_OK, com::registerModule(VESK_TEST_MODULE)) << errorText();
  const std::string text = registryText();
  EXPECT_NE(std::string::npos, text.find("[CLSID\\{5E0A7C11-3D2B-4A6F-9C81-2B7D4E6F1A01}]"));
  // The path is compared in canonical form, absolute and with symbolic links resolved, because
  // that is the form expected in the file.
  EXPECT_NE(std::string::npos, text.find("InprocServer32=" + fs::canonical(VESK_TEST_MODULE).string()));
  EXPECT_NE(std::string::npos, text.find("[VeskTest.Counter]\n@=Test Counter Class\nCLSID={5E0A7C11"));
  EXPECT_NE(std::string::npos, text.find("CurVer=VeskTest.Counter.1"));

  CLSID clsid{};
  ASSERT_EQ(S_OK, CLSIDFromProgID(u"VeskTest.Counter", &clsid));
  EXPECT_EQ(CLSID_TestCounter, clsid);
  // CLSIDFromString takes a ProgID as well as GUID text, here the versioned name that CurVer
  // points to.
  ASSERT_EQ(S_OK, CLSIDFromString(u"VeskTest.Counter.1", &clsid));
  EXPECT_EQ(CLSID_TestCounter, clsid);
  LPOLESTR progId = nullptr;
  ASSERT_EQ(S_OK, ProgIDFromCLSID(CLSID_TestCounter, &progId));
  EXPECT_EQ(u"VeskTest.Counter.1", std::u16string_view(progId));
  // The string was allocated for the caller, who has to free it with the COM task allocator.
  CoTaskMemFree(progId);

  {
    // The pointers to the module's objects live in this inner block, so the count after it can
    // reach 0.
    com::ComPtr<IDispatch> counter;
    ASSERT_EQ(S_OK, CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IDispatch, counter.putVoid()))
        << errorText();
    EXPECT_EQ(1, liveTestObjects());

    std::vector<std::string> heard;
    // The handler runs after this lambda has returned, so it keeps its own copy of name. It refers
    // to heard, which is declared before the sinks and connections and so outlives them.
    auto sink = [&](const char* name) {
      return com::makeEventSink(DIID_ITestCounterEvents, [&heard, name](DISPID, const std::vector<com::ComVariant>& args) {
        heard.push_back(std::string(name) + "=" + args.at(0).toString());
        return S_OK;
      });
    };
    com::ComPtr<IDispatch> first = sink("first"), second = sink("second");
    com::EventConnection firstConnection(counter.get(), DIID_ITestCounterEvents, first.get());
    com::EventConnection secondConnection(counter.get(), DIID_ITestCounterEvents, second.get());

    // The counter keeps a running total: 5 first, then the text "7" is converted and added to give
    // 12. The lower-case "add" in the second call shows that member names are matched without
    // regard to case.
    EXPECT_EQ(5, com::invoke(counter.get(), "Add", DISPATCH_METHOD, {5}).lVal);
    EXPECT_EQ(12, com::invoke(counter.get(), "add", DISPATCH_METHOD, {"7"}).lVal);
    EXPECT_EQ(12, com::invoke(counter.get(), DISPID_VALUE, DISPATCH_PROPERTYGET).lVal);
    // Each addition notifies both sinks with the new total, in the order they were connected,
    // before the next addition starts.
    EXPECT_EQ((std::vector<std::string>{"first=5", "second=5", "first=12", "second=12"}), heard);
    // Where a plain value is wanted, the object stands for its default member.
    EXPECT_EQ("12", com::ComVariant(counter.get()).toString());
    // Asking for VT_UNKNOWN keeps the object instead of reading its default member.
    // VARIANT_NOVALUEPROP forbids that read, so the object then has no way to become a string.
    EXPECT_EQ(VT_UNKNOWN, com::ComVariant(counter.get()).as(VT_UNKNOWN).vt);
    EXPECT_EQ(DISP_E_TYPEMISMATCH, com::ComVariant(counter.get()).changeType(VT_BSTR, VARIANT_NOVALUEPROP));

    // A second object comes from the module already loaded.
    com::ComPtr<ITestCounter> other;
    ASSERT_EQ(S_OK, CoCreateInstance(clsid, nullptr, CLSCTX_ALL, ITestCounter::iid, other.putVoid()));
    EXPECT_EQ(2, liveTestObjects());
  }
  EXPECT_EQ(0, liveTestObjects()) << "every object is released with its last reference";

  ASSERT_EQ(S_OK, com::unregisterModule(VESK_TEST_MODULE));
  EXPECT_EQ(std::string::npos, registryText().find("VeskTest.Counter"));
  com::ComPtr<IDispatch> gone;
  EXPECT_EQ(REGDB_E_CLASSNOTREG,
            CoCreateInstance(CLSID_TestCounter, nullptr, CLSCTX_INPROC_SERVER, IID_IDispatch, gone.putVoid()));
}

// A dispatch object without members: name lookups and calls are both refused. It can still be
// created and queried, which is enough for registering a class inside the process.
class Plain final : public com::Object<com::WithoutTypeInfo<IDispatch>> {
public:
  HRESULT GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return DISP_E_UNKNOWNNAME; }
  HRESULT Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override {
    return DISP_E_MEMBERNOTFOUND;
  }
};

TEST_F(ClassRegistry, BrokenEntriesAndModulesAreReportedWithTheirReason) {
  const std::string section = "[CLSID\\{5E0A7C11-3D2B-4A6F-9C81-2B7D4E6F1A01}]\n";
  com::ComPtr<IUnknown> object;
  struct Case {
    std::string registry;
    HRESULT hr;
    const char* reasonPart;
  };
  // The library that holds CoCreateInstance loads without trouble but offers no class module, so
  // it gets past the loading step and fails at the next one.
  const std::string comLibrary = com::modulePathOf(reinterpret_cast<const void*>(&CoCreateInstance));
  const Case cases[] = {
      {section + "InprocServer32=" + (directory_ / "missing.so").string() + "\n", CO_E_DLLNOTFOUND, "could not be loaded"},
      {section + "InprocServer32=com_test_module.so\n", CO_E_DLLNOTFOUND, "absolute path"},
      {section + "InprocServer32=" + comLibrary + "\n", CO_E_ERRORINDLL, "no class module"},
      {section + "this line has no equals sign\n", REGDB_E_READREGDB, "malformed line 2"},
      {section + "ThreadingModel=Apartment\n", REGDB_E_CLASSNOTREG, ""},
  };
  for (const Case& c : cases) {
    // The file changes between calls in one process, so a lookup that kept the first contents in
    // memory would fail from the second case on.
    writeRegistry(c.registry);
    EXPECT_EQ(c.hr, CoCreateInstance(CLSID_TestCounter, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown, object.putVoid()))
        << c.registry;
    EXPECT_NE(std::string::npos, errorText().find(c.reasonPart)) << c.registry;
  }
  // Neither name has a CLSID and each CurVer leads to the other, so following them without a limit
  // would never return.
  writeRegistry("[Loop.A]\r\nCurVer=Loop.B\r\n[Loop.B]\r\nCurVer=Loop.A\r\n");
  CLSID clsid{};
  EXPECT_EQ(CO_E_CLASSSTRING, CLSIDFromProgID(u"Loop.A", &clsid)) << "a CurVer cycle ends";
  // A relative path would mean a different file depending on the current directory of the process
  // that loads it.
  EXPECT_EQ(E_INVALIDARG, com::registerClasses({}, "relative/module.so"));
  // Text that would start a line of its own could plant another class's entry.
  const com::ClassEntry planting[] = {{CLSID_TestCounter, "VeskTest.Counter.1", "",
                                       "Name\n[CLSID\\{00000000-0000-0000-0000-000000000001}]",
                                       &com::createInstance<Plain>}};
  writeRegistry("");
  EXPECT_EQ(E_INVALIDARG, com::registerClasses(planting, "/opt/vesk/lib/module.so"));
  EXPECT_EQ("", registryText());
  EXPECT_NE(S_OK, com::registerModule((directory_ / "missing.so").string()));
}

// The registry is written as every file is: a write-protected registry is
// refused and kept, with the file and the reason; a private one stays so.
TEST_F(ClassRegistry, ARegistrationReplacesTheFileAsEveryWriterDoes) {
  const fs::path file = directory_ / "classes.reg";
  writeRegistry("# kept\n");
  // Renaming a new file over an old one needs write permission on the directory, not on the old
  // file, so the writer has to look at this mode itself to honour it.
  fs::permissions(file, fs::perms::owner_read);
  EXPECT_EQ(REGDB_E_WRITEREGDB, com::registerModule(VESK_TEST_MODULE));
  EXPECT_EQ("'" + file.string() + "' cannot be written: the file is write-protected", errorText());
  EXPECT_EQ("# kept\n", registryText());
  fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write);
  ASSERT_EQ(S_OK, com::registerModule(VESK_TEST_MODULE)) << errorText();
  // The owner-only mode has to carry over to the replacement, since a file created with default
  // permissions could be readable by others.
  EXPECT_EQ(fs::perms::owner_read | fs::perms::owner_write, fs::status(file).permissions());
  EXPECT_NE(std::string::npos, registryText().find("VeskTest"));
}

TEST_F(ClassRegistry, InProcessRegistrationServesUntilItEnds) {
  constexpr CLSID clsid = com::guid("5E0A7C11-3D2B-4A6F-9C81-2B7D4E6F1A09");
  com::ComPtr<IDispatch> object;
  {
    // The registration ends with this object's scope. The created object is declared outside the
    // block, so it outlives the registration that produced it.
    com::ClassRegistration registration(clsid, &com::createInstance<Plain>, "VeskTest.Plain");
    CLSID found{};
    ASSERT_EQ(S_OK, CLSIDFromProgID(u"VeskTest.Plain", &found));
    EXPECT_EQ(clsid, found);
    EXPECT_EQ(S_OK, CoCreateInstance(found, nullptr, CLSCTX_INPROC_SERVER, IID_IDispatch, object.putVoid()));
    EXPECT_TRUE(object);
    // An outer object may only ask for IUnknown.
    com::ComPtr<IDispatch> aggregated;
    EXPECT_EQ(CLASS_E_NOAGGREGATION,
              CoCreateInstance(clsid, object.get(), CLSCTX_INPROC_SERVER, IID_IDispatch, aggregated.putVoid()));
    // A class registered in the process is not offered when only a separate server process is
    // asked for.
    EXPECT_EQ(REGDB_E_CLASSNOTREG,
              CoCreateInstance(clsid, nullptr, CLSCTX_LOCAL_SERVER, IID_IDispatch, aggregated.putVoid()));
  }
  com::ComPtr<IDispatch> after;
  EXPECT_EQ(REGDB_E_CLASSNOTREG, CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IDispatch, after.putVoid()));
  // GUID text with braces has 38 characters, and the terminator makes 39. StringFromGUID2 returns
  // that count with the terminator included, or 0 when the buffer is too small, as with 38 below.
  OLECHAR text[39];
  EXPECT_EQ(39, StringFromGUID2(clsid, text, 39));
  EXPECT_EQ(u"{5E0A7C11-3D2B-4A6F-9C81-2B7D4E6F1A09}", std::u16string_view(text));
  EXPECT_EQ(0, StringFromGUID2(clsid, text, 38));
}

TEST(RegistryPath, ChosenByCallThenEnvironmentThenBesideTheLibrary) {
  // A path set by call outranks the other sources, so it has to be withdrawn before they can be
  // seen. The test then adds the sources from weakest to strongest.
  com::setRegistryPath({});
  const char* previous = std::getenv("VESK_COM_REGISTRY");
  // Copied before the environment is changed, because the pointer from getenv may not stay valid
  // after unsetenv or setenv.
  const std::string saved = previous ? previous : "";
  unsetenv("VESK_COM_REGISTRY");
  const fs::path library = com::modulePathOf(reinterpret_cast<const void*>(&CoCreateInstance));
  EXPECT_EQ((library.parent_path() / "vesk-classes.reg").string(), com::registryPath());
  setenv("VESK_COM_REGISTRY", "/tmp/from-environment.reg", 1);
  EXPECT_EQ("/tmp/from-environment.reg", com::registryPath());
  com::setRegistryPath("/tmp/chosen.reg");
  EXPECT_EQ("/tmp/chosen.reg", com::registryPath());
  com::setRegistryPath({});
  // The environment belongs to the whole process, so it is put back as found, including the case
  // where the variable was not set.
  if (previous)
    setenv("VESK_COM_REGISTRY", saved.c_str(), 1);
  else
    unsetenv("VESK_COM_REGISTRY");
}

}  // namespace
