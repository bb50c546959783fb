/*
 * Connects event sources with their listeners through connection points. A source adds one point
 * per event interface; listeners register with Advise() and are identified by the cookie it
 * returns, and fire() calls each registered sink through IDispatch. On the listening side,
 * makeEventSink() wraps a handler as such a sink, and EventConnection finds the point, registers
 * and later unregisters. Points share the reference count of their container.
 */
#include "com/events.h"

#include <algorithm>

namespace com {
namespace {

struct ConnectionEnumTraits {
  using Interface = IEnumConnections;
  using Item = CONNECTDATA;
  using Stored = std::pair<ComPtr<IUnknown>, DWORD>;
  static void copyOut(const Stored& from, CONNECTDATA* to) {
    // Copying the ComPtr and detaching the copy gives the caller a reference of its own, while the
    // stored item keeps its reference.
    to->pUnk = ComPtr<IUnknown>(from.first).detach();
    to->dwCookie = from.second;
  }
};

struct PointEnumTraits {
  using Interface = IEnumConnectionPoints;
  using Item = IConnectionPoint*;
  using Stored = ComPtr<IConnectionPoint>;
  static void copyOut(const Stored& from, IConnectionPoint** to) {
    *to = ComPtr<IConnectionPoint>(from).detach();
  }
};

// Turns incoming Invoke calls into calls of a C++ handler. Names are not resolved, so a source has
// to call by DISPID.
class EventSink final : public Object<WithoutTypeInfo<IDispatch>> {
public:
  EventSink(const IID& eventsIid, EventHandler handler)
      : eventsIid_(eventsIid), handler_(std::move(handler)) {}

  HRESULT GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override {
    return DISP_E_UNKNOWNNAME;
  }
  HRESULT Invoke(DISPID id, REFIID, LCID, WORD, DISPPARAMS* params, VARIANT* result, EXCEPINFO*,
                 UINT*) override {
    if (result) VariantInit(result);
    return guarded([&] {
      std::vector<ComVariant> args;
      // Arguments arrive last first, so walking down restores declaration order: with cArgs of 3,
      // indexes 2, 1 and 0 are read. Testing before the decrement keeps the unsigned index from
      // wrapping when cArgs is 0.
      if (params)
        for (UINT i = params->cArgs; i-- > 0;) args.emplace_back(params->rgvarg[i]);
      return handler_(id, args);
    });
  }

protected:
  HRESULT queryOther(REFIID riid, void** ppv) override {
    // Claiming the event interface itself lets the first query in Advise() succeed; the pointer
    // returned is still the plain IDispatch.
    if (riid != eventsIid_) return Object::queryOther(riid, ppv);
    *ppv = static_cast<IDispatch*>(this);
    AddRef();
    return S_OK;
  }

private:
  IID eventsIid_;
  EventHandler handler_;
};

}  // namespace

ConnectionPoint::ConnectionPoint(IConnectionPointContainer& container, const IID& eventsIid)
    : container_(container), eventsIid_(eventsIid) {}

ConnectionPoint::~ConnectionPoint() = default;

HRESULT ConnectionPoint::QueryInterface(REFIID riid, void** ppv) {
  if (!ppv) return E_POINTER;
  if (riid == IID_IUnknown || riid == IID_IConnectionPoint) {
    *ppv = static_cast<IConnectionPoint*>(this);
    AddRef();
    return S_OK;
  }
  *ppv = nullptr;
  return E_NOINTERFACE;
}

// Counting on the container means that holding a point keeps its container alive. The container in
// turn owns the point, so the point has no count of its own and is never deleted by Release().
ULONG ConnectionPoint::AddRef() { return container_.AddRef(); }

ULONG ConnectionPoint::Release() { return container_.Release(); }

HRESULT ConnectionPoint::GetConnectionInterface(IID* pIID) {
  if (!pIID) return E_POINTER;
  *pIID = eventsIid_;
  return S_OK;
}

HRESULT ConnectionPoint::GetConnectionPointContainer(IConnectionPointContainer** ppCPC) {
  if (!ppCPC) return E_POINTER;
  *ppCPC = &container_;
  container_.AddRef();
  return S_OK;
}

HRESULT ConnectionPoint::Advise(IUnknown* pUnkSink, DWORD* pdwCookie) {
  if (!pdwCookie) return E_POINTER;
  *pdwCookie = 0;
  if (!pUnkSink) return E_POINTER;
  return guarded([&] {
    ComPtr<IDispatch> target;
    // Sinks that do not know the event interface are still accepted if they offer IDispatch, since
    // fire() needs nothing more.
    if (FAILED(pUnkSink->QueryInterface(eventsIid_, target.putVoid())) &&
        FAILED(pUnkSink->QueryInterface(IID_IDispatch, target.putVoid())))
      return CONNECT_E_CANNOTCONNECT;
    // The cookie advances only after the entry is stored; if push_back throws, the number is not
    // used up and the caller's cookie stays 0.
    sinks_.push_back({nextCookie_, std::move(target)});
    *pdwCookie = nextCookie_++;
    return S_OK;
  });
}

HRESULT ConnectionPoint::Unadvise(DWORD dwCookie) {
  auto found = std::find_if(sinks_.begin(), sinks_.end(),
                            [&](const Sink& sink) { return sink.cookie == dwCookie; });
  if (found == sinks_.end()) return CONNECT_E_NOCONNECTION;
  // Dropping the last reference may run the sink's own cleanup, which could call back into this
  // point; by then the list must be consistent.
  ComPtr<IDispatch> released = std::move(found->target);  // released after the erase
  sinks_.erase(found);
  return S_OK;
}

HRESULT ConnectionPoint::EnumConnections(IEnumConnections** ppEnum) {
  if (!ppEnum) return E_POINTER;
  *ppEnum = nullptr;
  return guarded([&] {
    std::vector<ConnectionEnumTraits::Stored> items;
    // The enumerator gets a snapshot, so later Advise and Unadvise calls do not disturb it.
    for (const Sink& sink : sinks_) items.emplace_back(sink.target.as<IUnknown>(), sink.cookie);
    *ppEnum = makeEnumerator<ConnectionEnumTraits>(std::move(items)).detach();
  });
}

void ConnectionPoint::fire(DISPID id, const std::vector<ComVariant>& args) {
  // Work on a copy of the list: a sink may call Advise or Unadvise while handling the event, which
  // would invalidate an iteration over sinks_. The copied pointers also keep a sink alive that is
  // removed meanwhile, though it will still receive this event.
  std::vector<ComPtr<IDispatch>> targets;
  for (const Sink& sink : sinks_) targets.push_back(sink.target);
  // Arguments go last first; each sink gets its own copy to keep.
  for (const ComPtr<IDispatch>& target : targets) {
    std::vector<ComVariant> reversed(args.rbegin(), args.rend());
    DISPPARAMS params{reversed.data(), nullptr, static_cast<UINT>(reversed.size()), 0};
    ComVariant result;
    // The returned HRESULT is not looked at, so one sink's failure code does not keep the event
    // from the sinks after it.
    target->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD, &params, &result, nullptr,
                   nullptr);
  }
}

HRESULT ConnectionPointContainerImpl::EnumConnectionPoints(IEnumConnectionPoints** ppEnum) {
  if (!ppEnum) return E_POINTER;
  *ppEnum = nullptr;
  return guarded([&] {
    std::vector<ComPtr<IConnectionPoint>> items;
    for (const auto& point : points_) items.emplace_back(point.get());
    *ppEnum = makeEnumerator<PointEnumTraits>(std::move(items)).detach();
  });
}

HRESULT ConnectionPointContainerImpl::FindConnectionPoint(REFIID riid, IConnectionPoint** ppCP) {
  if (!ppCP) return E_POINTER;
  *ppCP = nullptr;
  for (const auto& point : points_)
    if (point->eventsIid() == riid) {
      *ppCP = point.get();
      point->AddRef();
      return S_OK;
    }
  return CONNECT_E_NOCONNECTION;
}

ConnectionPoint& ConnectionPointContainerImpl::addConnectionPoint(const IID& eventsIid) {
  // Points are allocated one by one so that the returned reference stays valid when the vector
  // grows.
  points_.push_back(std::make_unique<ConnectionPoint>(*this, eventsIid));
  return *points_.back();
}

ComPtr<IDispatch> makeEventSink(const IID& eventsIid, EventHandler handler) {
  ComPtr<IDispatch> sink;
  check(createInstance<EventSink>(nullptr, IID_IDispatch, sink.putVoid(), eventsIid,
                                  std::move(handler)));
  return sink;
}

EventConnection::EventConnection(IUnknown* source, const IID& eventsIid, IUnknown* sink) {
  if (!source || !sink) throw ComError(E_POINTER);
  ComPtr<IConnectionPointContainer> container;
  check(source->QueryInterface(IID_IConnectionPointContainer, container.putVoid()));
  ComPtr<IConnectionPoint> point;
  check(container->FindConnectionPoint(eventsIid, point.put()));
  check(point->Advise(sink, &cookie_));
  // Set last: if an earlier step throws, there is no registration to undo.
  point_ = std::move(point);
}

EventConnection::EventConnection(EventConnection&& other) noexcept
    : point_(std::move(other.point_)), cookie_(std::exchange(other.cookie_, 0)) {}

EventConnection& EventConnection::operator=(EventConnection&& other) noexcept {
  if (this != &other) {
    // Ends this object's own registration first, as its point and cookie are about to be
    // overwritten.
    disconnect();
    point_ = std::move(other.point_);
    cookie_ = std::exchange(other.cookie_, 0);
  }
  return *this;
}

void EventConnection::disconnect() {
  if (point_) point_->Unadvise(cookie_);
  // Clearing the point makes a second disconnect() do nothing.
  point_.reset();
  cookie_ = 0;
}

}  // namespace com
