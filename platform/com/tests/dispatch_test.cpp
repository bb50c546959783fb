/*
 * Drives an automation object the way a script would: by name or DISPID, with arguments packed in
 * variants. A small test interface with its dispatch table is implemented by a class that keeps
 * names, a title and an owner and can fire an event. The tests follow calls through the table into
 * that class, check the error codes of malformed calls, and connect sinks to hear its events. Each
 * test creates its own object, so no state carries over.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "com/com_bstr.h"
#include "com/dispatch_table.h"
#include "com/enum.h"
#include "com/error.h"
#include "com/events.h"
#include "com/invoke.h"
#include "com/object.h"

namespace {

// Names the event set for which sinks connect. It differs from the interface's own id only in the
// last digit.
constexpr IID DIID_ISurveyEvents = com::guid("0B1A5E3C-77D2-4F0B-8A3E-5D6C7E8F9012");

// The members are chosen to cover the different call shapes: an indexed default property, a
// read-write property, a property set by reference, optional arguments with and without a default,
// an enumerator, and a method without a result. Results are returned through the last pointer
// parameter.
struct ISurvey : IDispatch {
  static constexpr IID iid = com::guid("0B1A5E3C-77D2-4F0B-8A3E-5D6C7E8F9011");
  using Base = IDispatch;
  virtual HRESULT get_Item(LONG index, VARIANT* pVal) = 0;
  virtual HRESULT get_Count(LONG* pVal) = 0;
  virtual HRESULT Add(BSTR name, LONG position, LONG* pCount) = 0;
  virtual HRESULT Describe(VARIANT separator, BSTR* pText) = 0;
  virtual HRESULT get__NewEnum(IUnknown** ppEnum) = 0;
  virtual HRESULT get_Title(BSTR* pVal) = 0;
  virtual HRESULT put_Title(BSTR newVal) = 0;
  virtual HRESULT get_Owner(IDispatch** ppVal) = 0;
  virtual HRESULT putref_Owner(IDispatch* newVal) = 0;
  virtual HRESULT Notify(BSTR text) = 0;
  virtual HRESULT Scale(double factor, SHORT digits, VARIANT* pVal) = 0;
  static const com::DispatchTable& dispatchTable();
};

// The table is built on the first call and shared by all objects afterwards. A DISPID may appear
// twice when the entries differ in kind: 4 both reads and writes Title, and 5 reads Owner or sets
// it by reference. Position in Add has the default -1, which appends, while Describe gives no
// default and so has to recognise a missing separator itself.
const com::DispatchTable& ISurvey::dispatchTable() {
  static const com::DispatchTable table{
      com::get<&ISurvey::get_Item>(0, "Item"),
      com::get<&ISurvey::get_Count>(1, "Count"),
      com::function<&ISurvey::Add>(2, "Add", {.optional = 1, .defaults = {int32_t{-1}}}),
      com::function<&ISurvey::Describe>(3, "Describe", {.optional = 1}),
      com::get<&ISurvey::get__NewEnum>(DISPID_NEWENUM, "_NewEnum"),
      com::get<&ISurvey::get_Title>(4, "Title"),
      com::put<&ISurvey::put_Title>(4, "Title"),
      com::get<&ISurvey::get_Owner>(5, "Owner"),
      com::putRef<&ISurvey::putref_Owner>(5, "Owner"),
      com::method<&ISurvey::Notify>(6, "Notify"),
      com::function<&ISurvey::Scale>(7, "Scale"),
  };
  return table;
}

// The implementation behind the table. It owns its names, title and owner; whatever it hands out
// is a copy or a further reference that the caller must release.
class Survey : public com::Object<com::DispatchImpl<ISurvey>, com::ConnectionPointContainerImpl,
                                  com::SupportErrorInfoImpl<ISurvey::iid>> {
public:
  // The connection point is created by the base class, and the object keeps only a reference to it
  // for firing.
  Survey() : events_(addConnectionPoint(DIID_ISurveyEvents)) {}

  HRESULT get_Item(LONG index, VARIANT* pVal) override {
    // Valid indexes run from 0 to the count less one, so an empty survey refuses every index. The
    // message comes back to the caller as the description of the ComError.
    if (index < 0 || index >= static_cast<LONG>(names_.size()))
      return com::reportError(E_INVALIDARG, ISurvey::iid, "Index " + std::to_string(index) + " out of range");
    // VariantCopy clears its destination first, so `pVal` must point to an initialised variant.
    return VariantCopy(pVal, &names_[static_cast<std::size_t>(index)]);
  }
  HRESULT get_Count(LONG* pVal) override {
    *pVal = static_cast<LONG>(names_.size());
    return S_OK;
  }
  HRESULT Add(BSTR name, LONG position, LONG* pCount) override {
    return com::guarded([&] {
      // A negative position appends; otherwise the name goes in front of the element now at that
      // index, so 0 puts it first.
      const auto at = position < 0 ? names_.end() : names_.begin() + position;
      names_.insert(at, com::ComVariant(name));
      *pCount = static_cast<LONG>(names_.size());
    });
  }
  HRESULT Describe(VARIANT separator, BSTR* pText) override {
    return com::guarded([&] {
      // An omitted separator arrives as the missing-argument marker, not as an empty string, so a
      // caller can still ask for no separator by passing "".
      const std::string glue = com::isMissing(separator) ? ", " : com::ComVariant(separator).toString();
      std::string text;
      // The separator precedes a name only once there is some text, which leaves none at the start
      // or the end.
      for (const com::ComVariant& name : names_) text += (text.empty() ? "" : glue) + name.toString();
      *pText = com::ComBSTR(text).detach();
    });
  }
  HRESULT get__NewEnum(IUnknown** ppEnum) override {
    // The temporary pointer gives up its reference through detach, and the caller becomes the
    // owner.
    return com::guarded([&] { *ppEnum = com::makeVariantEnumerator(names_).as<IUnknown>().detach(); });
  }
  HRESULT get_Title(BSTR* pVal) override {
    return com::guarded([&] { *pVal = title_.copy(); });
  }
  HRESULT put_Title(BSTR newVal) override {
    return com::guarded([&] { title_ = com::ComBSTR(newVal); });
  }
  // Copying the pointer adds a reference and detach passes it to the caller, so `owner_` keeps its
  // own.
  HRESULT get_Owner(IDispatch** ppVal) override {
    *ppVal = com::ComPtr<IDispatch>(owner_).detach();
    return S_OK;
  }
  HRESULT putref_Owner(IDispatch* newVal) override {
    // Null is accepted and removes the owner.
    owner_ = newVal;
    return S_OK;
  }
  HRESULT Notify(BSTR text) override {
    // Fires event 1 with the text as its only argument. The sinks in the tests check both.
    return com::guarded([&] { events_.fire(1, {com::ComVariant(text)}); });
  }
  HRESULT Scale(double factor, SHORT digits, VARIANT* pVal) override {
    // A double times a short is a double, so the result is VT_R8 even when it is a whole number.
    return com::guarded([&] { *pVal = com::ComVariant(factor * digits).detach(); });
  }

private:
  com::ConnectionPoint& events_;
  std::vector<com::ComVariant> names_;
  com::ComBSTR title_;
  com::ComPtr<IDispatch> owner_;
};

// Returns the object through IDispatch alone, so the tests cannot bypass the dispatch table.
com::ComPtr<IDispatch> newSurvey() { return com::makeObject<Survey>().as<IDispatch>(); }

TEST(Dispatch, CallsByNameAndByIdWithOptionalAndDefaultArguments) {
  com::ComPtr<IDispatch> survey = newSurvey();
  // Name lookup ignores case.
  EXPECT_EQ(2, com::dispidOf(survey.get(), "ADD"));
  // Add reports the new count as its result. With the position left out, the default of -1 appends
  // the name.
  EXPECT_EQ(1, com::invoke(survey.get(), "Add", DISPATCH_METHOD, {"S1"}).lVal);
  EXPECT_EQ(2, com::invoke(survey.get(), "add", DISPATCH_METHOD, {"S3"}).lVal);
  // The position given as text converts to LONG.
  EXPECT_EQ(3, com::invoke(survey.get(), 2, DISPATCH_METHOD, {"S2", "1"}).lVal);
  EXPECT_EQ(3, com::invoke(survey.get(), "Count", DISPATCH_PROPERTYGET).lVal);
  // S2 was inserted at position 1, between S1 and S3, and the default separator was used.
  EXPECT_EQ("S1, S2, S3", com::invoke(survey.get(), "Describe", DISPATCH_METHOD).toString());
  EXPECT_EQ("S1/S2/S3", com::invoke(survey.get(), "Describe", DISPATCH_METHOD, {"/"}).toString());
  // An explicitly missing argument counts as omitted.
  EXPECT_EQ(4, com::invoke(survey.get(), "Add", DISPATCH_METHOD, {"S4", com::ComVariant::missing()}).lVal);
  // Both flags are given, as by a caller that cannot tell a function from a property. The text
  // "2.5" is converted to double and 3.0 to SHORT before the call, giving 2.5 * 3 = 7.5.
  com::ComVariant scaled = com::invoke(survey.get(), "Scale", DISPATCH_METHOD | DISPATCH_PROPERTYGET,
                                       {"2.5", 3.0});
  EXPECT_EQ(VT_R8, scaled.vt);
  EXPECT_EQ(7.5, scaled.dblVal);
}

TEST(Dispatch, DefaultMemberPropertiesAndObjectReferences) {
  com::ComPtr<IDispatch> survey = newSurvey();
  com::invoke(survey.get(), "Add", DISPATCH_METHOD, {"P1"});
  // DISPID_VALUE is 0, the id under which the table lists Item, and the argument is its index.
  EXPECT_EQ("P1", com::invoke(survey.get(), DISPID_VALUE, DISPATCH_PROPERTYGET, {0}).toString());
  com::invoke(survey.get(), "Title", DISPATCH_PROPERTYPUT, {"Bridge"});
  EXPECT_EQ("Bridge", com::invoke(survey.get(), "Title", DISPATCH_PROPERTYGET).toString());

  com::ComPtr<IDispatch> owner = newSurvey();
  com::invoke(survey.get(), "Owner", DISPATCH_PROPERTYPUTREF, {com::ComVariant(owner.get())});
  com::ComVariant held = com::invoke(survey.get(), "Owner", DISPATCH_PROPERTYGET);
  EXPECT_EQ(VT_DISPATCH, held.vt);
  // The same pointer comes back, so the object was stored by reference and not replaced by its
  // value.
  EXPECT_EQ(owner.get(), held.pdispVal);
  // A put on a member that only has a putref reaches the putref.
  com::invoke(survey.get(), "Owner", DISPATCH_PROPERTYPUT, {com::ComVariant()});
  // The empty argument reached the member as a null object.
  EXPECT_EQ(nullptr, com::invoke(survey.get(), "Owner", DISPATCH_PROPERTYGET).pdispVal);

  // An object's default member stands for it where a value is wanted.
  com::ComVariant asValue(survey.get());
  // The conversion reads the default member without arguments, the call fails for want of an
  // index, and any such failure is reported as a mismatch.
  EXPECT_EQ(DISP_E_TYPEMISMATCH, asValue.changeType(VT_BSTR)) << "Item needs its index";
}

TEST(Dispatch, NewEnumWalksTheElementsOnceEach) {
  com::ComPtr<IDispatch> survey = newSurvey();
  for (const char* name : {"A", "B", "C"}) com::invoke(survey.get(), "Add", DISPATCH_METHOD, {name});
  com::ComVariant enumerator = com::invoke(survey.get(), DISPID_NEWENUM, DISPATCH_PROPERTYGET);
  // The member returns an IUnknown, so the caller has to query for IEnumVARIANT itself.
  ASSERT_EQ(VT_UNKNOWN, enumerator.vt);
  com::ComPtr<IEnumVARIANT> items = com::ComPtr<IUnknown>(enumerator.punkVal).as<IEnumVARIANT>();
  ASSERT_TRUE(items);
  com::ComVariant element[2];
  ULONG fetched = 0;
  EXPECT_EQ(S_OK, items->Next(2, element, &fetched));
  EXPECT_EQ(2u, fetched);
  EXPECT_EQ("B", element[1].toString());
  com::ComPtr<IEnumVARIANT> clone;
  // The clone is taken after A and B have been read and should keep that position for itself.
  EXPECT_EQ(S_OK, items->Clone(clone.put()));
  // The elements own what Next has put there, so they are emptied before being filled again.
  element[0].clear();
  element[1].clear();
  // Two are requested but only C is left: S_FALSE signals the shortfall and `fetched` gives the
  // true number.
  EXPECT_EQ(S_FALSE, items->Next(2, element, &fetched));
  EXPECT_EQ(1u, fetched);
  EXPECT_EQ("C", element[0].toString());
  element[0].clear();
  // The count may be left null when a single element is requested. The clone still delivers C
  // although the original has moved past it.
  EXPECT_EQ(S_OK, clone->Next(1, element, nullptr));
  EXPECT_EQ("C", element[0].toString());
  element[0].clear();
  EXPECT_EQ(S_OK, items->Reset());
  // Skipping four of three elements falls short and leaves the enumerator at its end, so the
  // following Next finds nothing.
  EXPECT_EQ(S_FALSE, items->Skip(4));
  EXPECT_EQ(S_FALSE, items->Next(1, element, &fetched));
  EXPECT_EQ(0u, fetched);
}

TEST(Dispatch, RefusesUnknownMembersBadArgumentsAndReportsFailures) {
  com::ComPtr<IDispatch> survey = newSurvey();
  EXPECT_THROW(com::dispidOf(survey.get(), "Remove"), com::ComError);
  DISPPARAMS none{nullptr, nullptr, 0, 0};
  EXPECT_EQ(DISP_E_MEMBERNOTFOUND,
            survey->Invoke(99, IID_NULL, 0, DISPATCH_METHOD, &none, nullptr, nullptr, nullptr));
  // DISPID 1 exists but can only be read, so a put counts as an unknown member.
  EXPECT_EQ(DISP_E_MEMBERNOTFOUND,
            survey->Invoke(1, IID_NULL, 0, DISPATCH_PROPERTYPUT, &none, nullptr, nullptr, nullptr));
  // Only the position is optional; the name has to be given.
  EXPECT_EQ(DISP_E_BADPARAMCOUNT,
            survey->Invoke(2, IID_NULL, 0, DISPATCH_METHOD, &none, nullptr, nullptr, nullptr));

  // Position "x" does not convert: the error names rgvarg[0], the last argument.
  com::ComVariant args[] = {com::ComVariant("x"), com::ComVariant("S1")};
  DISPPARAMS two{args, nullptr, 2, 0};
  // Starts at a value other than the expected 0, which proves that the call wrote it.
  UINT argErr = 99;
  com::ComVariant result;
  EXPECT_EQ(DISP_E_TYPEMISMATCH,
            survey->Invoke(2, IID_NULL, 0, DISPATCH_METHOD, &two, &result, nullptr, &argErr));
  EXPECT_EQ(0u, argErr);
  DISPPARAMS three{args, nullptr, 3, 0};
  com::ComVariant more[] = {com::ComVariant(1), com::ComVariant(2), com::ComVariant(3)};
  // `args` has only two elements, so a count of three needs the longer array before the call is
  // made.
  three.rgvarg = more;
  EXPECT_EQ(DISP_E_BADPARAMCOUNT,
            survey->Invoke(2, IID_NULL, 0, DISPATCH_METHOD, &three, &result, nullptr, nullptr));
  // Each of these claims something it does not supply: one argument without an array, or one named
  // argument without its id.
  DISPPARAMS noArray{nullptr, nullptr, 1, 0};
  DISPPARAMS noNames{args, nullptr, 2, 1};
  for (DISPPARAMS* malformed : {&noArray, &noNames})
    EXPECT_EQ(E_INVALIDARG,
              survey->Invoke(2, IID_NULL, 0, DISPATCH_METHOD, malformed, &result, nullptr, nullptr));
  // This call is well formed, unlike the two before it, and gets its own error because named
  // arguments are not supported for the member.
  DISPID named = 7;
  DISPPARAMS withName{args, &named, 2, 1};
  EXPECT_EQ(DISP_E_NONAMEDARGS,
            survey->Invoke(2, IID_NULL, 0, DISPATCH_METHOD, &withName, &result, nullptr, nullptr));

  // A failing member comes back as an exception carrying its code and text.
  try {
    com::invoke(survey.get(), "Item", DISPATCH_PROPERTYGET, {5});
    // Reached only if the call does not throw.
    FAIL();
  } catch (const com::ComError& error) {
    EXPECT_EQ(E_INVALIDARG, error.hr());
    EXPECT_EQ("Index 5 out of range", error.description());
  }
}

TEST(Events, FiredToSinksInConnectOrderUntilTheyDisconnect) {
  com::ComPtr<IDispatch> survey = newSurvey();
  std::vector<std::string> heard;
  // Each sink copies its name but refers to `heard`, which must therefore outlive the sinks. A
  // call is recorded as name, event id and first argument, for example "first:1:Iteration 1".
  auto sinkNamed = [&](std::string name) {
    return com::makeEventSink(DIID_ISurveyEvents, [&heard, name](DISPID id, const std::vector<com::ComVariant>& args) {
      heard.push_back(name + ":" + std::to_string(id) + ":" + args.at(0).toString());
      return S_OK;
    });
  };
  com::ComPtr<IDispatch> first = sinkNamed("first"), second = sinkNamed("second");
  {
    // The connections live in an inner block, so leaving it disconnects whichever is still
    // connected.
    com::EventConnection a(survey.get(), DIID_ISurveyEvents, first.get());
    com::EventConnection b(survey.get(), DIID_ISurveyEvents, second.get());
    com::invoke(survey.get(), "Notify", DISPATCH_METHOD, {"Iteration 1"});
    EXPECT_EQ((std::vector<std::string>{"first:1:Iteration 1", "second:1:Iteration 1"}), heard);

    com::ComPtr<IConnectionPoint> point;
    ASSERT_EQ(S_OK, survey.as<IConnectionPointContainer>()->FindConnectionPoint(DIID_ISurveyEvents, point.put()));
    com::ComPtr<IEnumConnections> connections;
    ASSERT_EQ(S_OK, point->EnumConnections(connections.put()));
    CONNECTDATA data[3]{};
    ULONG fetched = 0;
    // Room for three but only two connected, hence S_FALSE with a count of two.
    EXPECT_EQ(S_FALSE, connections->Next(3, data, &fetched));
    EXPECT_EQ(2u, fetched);
    // Cookies grow in the order of connecting.
    EXPECT_LT(data[0].dwCookie, data[1].dwCookie);
    // Next returns each sink with a reference that the caller has to release.
    for (ULONG i = 0; i < fetched; ++i) data[i].pUnk->Release();
    EXPECT_EQ(CONNECT_E_NOCONNECTION, point->Unadvise(12345));
    IID iid{};
    point->GetConnectionInterface(&iid);
    EXPECT_EQ(DIID_ISurveyEvents, iid);

    a.disconnect();
    heard.clear();
    com::invoke(survey.get(), "Notify", DISPATCH_METHOD, {"Iteration 2"});
    // Only the remaining sink hears the event.
    EXPECT_EQ(std::vector<std::string>{"second:1:Iteration 2"}, heard);
  }
  heard.clear();
  // Firing without sinks is not an error: com::invoke would throw on a failure.
  com::invoke(survey.get(), "Notify", DISPATCH_METHOD, {"nobody listens"});
  EXPECT_TRUE(heard.empty());

  com::ComPtr<IConnectionPoint> none;
  // The object does implement this interface, but it is not an event set, so it has no connection
  // point.
  EXPECT_EQ(CONNECT_E_NOCONNECTION,
            survey.as<IConnectionPointContainer>()->FindConnectionPoint(ISurvey::iid, none.put()));
  com::ComPtr<IEnumConnectionPoints> points;
  survey.as<IConnectionPointContainer>()->EnumConnectionPoints(points.put());
  // These are raw pointers, so the one that is returned must be released by hand.
  IConnectionPoint* only[2] = {};
  ULONG fetched = 0;
  EXPECT_EQ(S_FALSE, points->Next(2, only, &fetched));
  EXPECT_EQ(1u, fetched);
  only[0]->Release();
}

TEST(Events, ASinkMayDisconnectWhileAnEventIsBeingFired) {
  com::ComPtr<IDispatch> survey = newSurvey();
  com::ComPtr<IConnectionPoint> point;
  survey.as<IConnectionPointContainer>()->FindConnectionPoint(DIID_ISurveyEvents, point.put());
  std::vector<std::string> heard;
  DWORD quitterCookie = 0;
  // The cookie is captured by reference because its value is only known after Advise, further
  // down, while the handler reads it when the event arrives.
  com::ComPtr<IDispatch> quitter = com::makeEventSink(DIID_ISurveyEvents, [&](DISPID, const auto&) {
    heard.push_back("quitter");
    return point->Unadvise(quitterCookie);
  });
  com::ComPtr<IDispatch> stayer = com::makeEventSink(DIID_ISurveyEvents, [&](DISPID, const auto&) {
    heard.push_back("stayer");
    return S_OK;
  });
  ASSERT_EQ(S_OK, point->Advise(quitter.get(), &quitterCookie));
  com::EventConnection stays(survey.get(), DIID_ISurveyEvents, stayer.get());
  // The handler's Unadvise now drops the connection point's reference to a sink that is still
  // running, the hardest moment for its lifetime.
  quitter.reset();  // the connection point holds the only reference now
  com::invoke(survey.get(), "Notify", DISPATCH_METHOD, {"one"});
  com::invoke(survey.get(), "Notify", DISPATCH_METHOD, {"two"});
  // The second sink still hears the first event although the list changed during the firing, and
  // the first sink no longer hears the second event.
  EXPECT_EQ((std::vector<std::string>{"quitter", "stayer", "stayer"}), heard);
}

TEST(Events, ASinkThatAnswersNeitherInterfaceCannotConnect) {
  com::ComPtr<IDispatch> survey = newSurvey();
  // An enumerator supports neither the event interface nor IDispatch, so it could not receive an
  // event.
  com::ComPtr<IEnumVARIANT> notASink = com::makeVariantEnumerator({});
  EXPECT_THROW(com::EventConnection(survey.get(), DIID_ISurveyEvents, notASink.get()), com::ComError);
}

}  // namespace
