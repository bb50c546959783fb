/*
 * Exercises reference counting, interface lookup, aggregation and error reporting for objects
 * built on com::Object. The test classes count their constructions and destructions in one global,
 * so a leaked or prematurely deleted object shows up as a wrong number. The error tests send
 * exceptions through com::guarded, which turns them into result codes plus stored error
 * information, and take that information back with com::check or GetErrorInfo.
 */
#include <gtest/gtest.h>

#include "com/com_bstr.h"
#include "com/error.h"
#include "com/object.h"
#include "com/ptr.h"

namespace {

struct ICounter : IUnknown {
  static constexpr IID iid = com::guid("6A0C2E51-1B7D-4C55-9E57-3D2C1D0F4A01");
  using Base = IUnknown;
  virtual HRESULT Increment(LONG* value) = 0;
  virtual HRESULT Fail(LONG how) = 0;
};

struct INamed : IUnknown {
  static constexpr IID iid = com::guid("6A0C2E51-1B7D-4C55-9E57-3D2C1D0F4A02");
  using Base = IUnknown;
  virtual HRESULT Name(BSTR* name) = 0;
};

// No test class lists this interface, so a query for it has to fail.
struct IUnanswered : IUnknown {
  static constexpr IID iid = com::guid("6A0C2E51-1B7D-4C55-9E57-3D2C1D0F4A03");
  using Base = IUnknown;
};

// An Outer adds two to this count, one for itself and one for the Counter it holds.
int alive = 0;

// The template arguments are the interfaces the object answers. The last one adds
// ISupportErrorInfo, which says yes for ICounter and no for INamed.
class Counter : public com::Object<ICounter, INamed, com::SupportErrorInfoImpl<ICounter::iid>> {
public:
  Counter() { ++alive; }
  ~Counter() override { --alive; }

  HRESULT Increment(LONG* value) override {
    // The check stands before the increment, so a refused call leaves the count unchanged.
    if (!value) return E_POINTER;
    *value = ++count_;
    return S_OK;
  }
  // The argument picks the way out of com::guarded: 1 throws a ComError with interface and text, 2
  // a standard exception, 3 a failure from a bare code, and other values return the success code
  // S_FALSE.
  HRESULT Fail(LONG how) override {
    return com::guarded([&]() -> HRESULT {
      if (how == 1) throw com::ComError(E_INVALIDARG, ICounter::iid, "Count must be positive");
      if (how == 2) throw std::runtime_error("plain failure");
      if (how == 3) com::check(E_NOTIMPL);
      return S_FALSE;
    });
  }
  HRESULT Name(BSTR* name) override {
    // detach gives the string up to the caller, who must free it. Passing the raw pointer without
    // it would leave the caller with memory freed by the temporary.
    return com::guarded([&] { *name = com::ComBSTR("counter").detach(); });
  }

private:
  LONG count_ = 0;
};

// Holds a Counter as an aggregated inner object and answers ICounter by it.
class Outer : public com::Object<INamed> {
public:
  Outer() { ++alive; }
  ~Outer() override { --alive; }
  HRESULT Name(BSTR* name) override {
    return com::guarded([&] { *name = com::ComBSTR("outer").detach(); });
  }
  IUnknown* inner() const { return inner_.get(); }

protected:
  HRESULT finalConstruct() override {
    // Passing the controlling IUnknown makes queries and references on the Counter's interfaces go
    // to the whole object. Aggregation requires the first request to be for IUnknown, which is the
    // inner object's own and the only one that does not delegate.
    return com::createInstance<Counter>(controllingUnknown(), IID_IUnknown, inner_.putVoid());
  }
  HRESULT queryOther(REFIID riid, void** ppv) override {
    // The caller gets a pointer straight into the Counter, not a forwarding wrapper.
    if (riid == ICounter::iid) return inner_->QueryInterface(riid, ppv);
    return com::Object<INamed>::queryOther(riid, ppv);
  }

private:
  com::ComPtr<IUnknown> inner_;
};

TEST(Object, QueryInterfaceKeepsIdentityAndCountsReferences) {
  {
    com::ComPtr<ICounter> counter;
    ASSERT_EQ(S_OK, com::createInstance<Counter>(nullptr, ICounter::iid, counter.putVoid()));
    EXPECT_EQ(1, alive);
    com::ComPtr<INamed> named = counter.as<INamed>();
    ASSERT_TRUE(named);
    EXPECT_TRUE(named.isSameObject(counter));
    // COM identity rests on this rule: asking for IUnknown gives the same pointer whichever
    // interface is asked.
    EXPECT_EQ(counter.as<IUnknown>().get(), named.as<IUnknown>().get());
    EXPECT_FALSE(counter.as<IUnanswered>());
    com::ComPtr<IUnanswered> none;
    EXPECT_EQ(E_NOINTERFACE, counter.queryInterface(none));
    EXPECT_EQ(E_POINTER, counter->QueryInterface(INamed::iid, nullptr));

    // counter and named hold one reference each, since the temporaries from the queries above are
    // gone. AddRef therefore gives 3 and Release gives 2.
    EXPECT_EQ(3u, counter->AddRef());
    EXPECT_EQ(2u, counter->Release());
    LONG value = 0;
    counter->Increment(&value);
    named->AddRef();
    named->Release();
    counter->Increment(&value);
    EXPECT_EQ(2, value);
  }
  EXPECT_EQ(0, alive);
}

TEST(Object, AggregatedInnerObjectSharesTheOuterIdentityAndLifetime) {
  {
    com::ComPtr<INamed> outer;
    ASSERT_EQ(S_OK, com::createInstance<Outer>(nullptr, INamed::iid, outer.putVoid()));
    EXPECT_EQ(2, alive);
    com::ComPtr<ICounter> counter = outer.as<ICounter>();
    ASSERT_TRUE(counter);
    // Asked through the inner object's interface, QueryInterface is the outer one's.
    EXPECT_EQ(outer.as<IUnknown>().get(), counter.as<IUnknown>().get());
    com::ComBSTR name;
    // Counter implements INamed too, but the query goes out to the controlling object, so the
    // answer is "outer" and not "counter".
    counter.as<INamed>()->Name(name.put());
    EXPECT_EQ("outer", name.str());
    outer.reset();
    EXPECT_EQ(2, alive) << "the inner object's interface keeps the whole object alive";
    LONG value = 0;
    EXPECT_EQ(S_OK, counter->Increment(&value));
  }
  EXPECT_EQ(0, alive);

  IUnknown* fake = reinterpret_cast<IUnknown*>(&alive);  // never called: creation refuses first
  // Starts out non-null, so the check below shows that a refused creation clears the output
  // pointer.
  void* out = &alive;
  EXPECT_EQ(CLASS_E_NOAGGREGATION, com::createInstance<Counter>(fake, ICounter::iid, &out));
  EXPECT_EQ(nullptr, out);
  EXPECT_EQ(0, alive);
}

TEST(Object, FailedFinalConstructionDeletesTheObject) {
  // The Counter constructor has already run when finalConstruct fails, so the count returns to 0
  // only if creation deletes the object.
  class Refusing : public Counter {
  protected:
    HRESULT finalConstruct() override { return E_ACCESSDENIED; }
  };
  com::ComPtr<ICounter> counter;
  EXPECT_EQ(E_ACCESSDENIED, com::createInstance<Refusing>(nullptr, ICounter::iid, counter.putVoid()));
  EXPECT_FALSE(counter);
  EXPECT_EQ(0, alive);
}

TEST(ErrorInfo, GuardedBoundaryReportsThrownFailuresWithTheirText) {
  com::ComPtr<Counter> counter = com::makeObject<Counter>();
  EXPECT_EQ(S_OK, counter.as<ISupportErrorInfo>()->InterfaceSupportsErrorInfo(ICounter::iid));
  EXPECT_EQ(S_FALSE, counter.as<ISupportErrorInfo>()->InterfaceSupportsErrorInfo(INamed::iid));

  EXPECT_EQ(S_FALSE, counter->Fail(0));
  EXPECT_EQ(E_INVALIDARG, counter->Fail(1));
  try {
    com::check(E_INVALIDARG, ICounter::iid);  // the caller's side takes the text
    FAIL();
  } catch (const com::ComError& error) {
    EXPECT_EQ("Count must be positive", error.description());
    EXPECT_EQ(ICounter::iid, error.iid());
  }
  com::ComPtr<IErrorInfo> none;
  EXPECT_EQ(S_FALSE, GetErrorInfo(0, none.put())) << "taking error information clears it";

  // A standard exception carries no result code, so it is reported as E_FAIL with its what() text
  // as the description.
  EXPECT_EQ(E_FAIL, counter->Fail(2));
  com::ComPtr<IErrorInfo> info;
  ASSERT_EQ(S_OK, GetErrorInfo(0, info.put()));
  com::ComBSTR text;
  info->GetDescription(text.put());
  EXPECT_EQ("plain failure", text.str());

  EXPECT_EQ(E_NOTIMPL, counter->Fail(3));
  EXPECT_EQ(S_FALSE, GetErrorInfo(0, info.put())) << "a bare code sets no error information";
}

TEST(ErrorInfo, ErrorInfoPassedOnThroughAnIntermediateBoundaryStays) {
  com::ComPtr<Counter> counter = com::makeObject<Counter>();
  // A method that calls a failing method and lets its failure through.
  const HRESULT hr = com::guarded([&] { com::check(counter->Fail(1), ICounter::iid); });
  EXPECT_EQ(E_INVALIDARG, hr);
  com::ComPtr<IErrorInfo> info;
  ASSERT_EQ(S_OK, GetErrorInfo(0, info.put()));
  com::ComBSTR text;
  info->GetDescription(text.put());
  EXPECT_EQ("Count must be positive", text.str());
  GUID guid{};
  info->GetGUID(&guid);
  EXPECT_EQ(ICounter::iid, guid);
}

}  // namespace
