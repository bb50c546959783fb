// A class module for the registry tests.

#include <atomic>

#include "com/events.h"
#include "com/object.h"
#include "com/registry.h"
#include "test_module_interface.h"

namespace {

// Raised by TestCounter's constructor and lowered by its destructor, so it is back at 0 once every
// counter is destroyed.
std::atomic<int> liveObjects{0};

class TestCounter : public com::Object<com::DispatchImpl<ITestCounter>, com::ConnectionPointContainerImpl> {
public:
  // Bases are built before members, so the container can already hand out the connection point
  // that changed_ refers to.
  TestCounter() : changed_(addConnectionPoint(DIID_ITestCounterEvents)) { ++liveObjects; }
  ~TestCounter() override { --liveObjects; }

  HRESULT Add(LONG amount, LONG* total) override {
    return com::guarded([&] {
      total_ += amount;
      *total = total_;
      // Fired last, when total_ and *total already hold the new sum: adding 5 and then 3 announces
      // 8 the second time.
      changed_.fire(1, {com::ComVariant(total_)});
    });
  }
  HRESULT get_Total(LONG* total) override {
    *total = total_;
    return S_OK;
  }

private:
  com::ConnectionPoint& changed_;
  LONG total_ = 0;
};

const com::ClassEntry classes[] = {
    {CLSID_TestCounter, "VeskTest.Counter.1", "VeskTest.Counter", "Test Counter Class",
     &com::createInstance<TestCounter>},
};

}  // namespace

VESK_COM_MODULE(classes)

// How many counters are alive, for the tests' leak check.
extern "C" __attribute__((visibility("default"))) int veskTestLiveObjects() { return liveObjects; }
