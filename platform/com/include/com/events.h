#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "com/com_variant.h"
#include "com/dispatch.h"
#include "com/enumerator.h"
#include "com/object.h"
#include "com/ptr.h"

struct IConnectionPointContainer;

struct CONNECTDATA {
  IUnknown* pUnk;
  DWORD dwCookie;
};

struct IEnumConnections : IUnknown {
  static constexpr IID iid = com::guid("B196B287-BAB4-101A-B69C-00AA00341D07");
  using Base = IUnknown;
  virtual HRESULT Next(ULONG cConnections, CONNECTDATA* rgcd, ULONG* pcFetched) = 0;
  virtual HRESULT Skip(ULONG cConnections) = 0;
  virtual HRESULT Reset() = 0;
  virtual HRESULT Clone(IEnumConnections** ppEnum) = 0;

protected:
  ~IEnumConnections() = default;
};

// The outgoing (event) interface of an object, to which sinks connect.
struct IConnectionPoint : IUnknown {
  static constexpr IID iid = com::guid("B196B286-BAB4-101A-B69C-00AA00341D07");
  using Base = IUnknown;
  virtual HRESULT GetConnectionInterface(IID* pIID) = 0;
  virtual HRESULT GetConnectionPointContainer(IConnectionPointContainer** ppCPC) = 0;
  // Connects a sink; the cookie identifies the connection for Unadvise.
  virtual HRESULT Advise(IUnknown* pUnkSink, DWORD* pdwCookie) = 0;
  virtual HRESULT Unadvise(DWORD dwCookie) = 0;
  virtual HRESULT EnumConnections(IEnumConnections** ppEnum) = 0;

protected:
  ~IConnectionPoint() = default;
};

struct IEnumConnectionPoints : IUnknown {
  static constexpr IID iid = com::guid("B196B285-BAB4-101A-B69C-00AA00341D07");
  using Base = IUnknown;
  virtual HRESULT Next(ULONG cConnections, IConnectionPoint** ppCP, ULONG* pcFetched) = 0;
  virtual HRESULT Skip(ULONG cConnections) = 0;
  virtual HRESULT Reset() = 0;
  virtual HRESULT Clone(IEnumConnectionPoints** ppEnum) = 0;

protected:
  ~IEnumConnectionPoints() = default;
};

struct IConnectionPointContainer : IUnknown {
  static constexpr IID iid = com::guid("B196B284-BAB4-101A-B69C-00AA00341D07");
  using Base = IUnknown;
  virtual HRESULT EnumConnectionPoints(IEnumConnectionPoints** ppEnum) = 0;
  // CONNECT_E_NOCONNECTION when the object has no such outgoing interface.
  virtual HRESULT FindConnectionPoint(REFIID riid, IConnectionPoint** ppCP) = 0;

protected:
  ~IConnectionPointContainer() = default;
};

inline constexpr const IID& IID_IConnectionPoint = IConnectionPoint::iid;
inline constexpr const IID& IID_IConnectionPointContainer = IConnectionPointContainer::iid;

namespace com {

// One connection point of an object, owned by the object's
// ConnectionPointContainerImpl. It counts its references on the object. A
// sink must answer the events interface or IDispatch; it is kept (AddRef'd)
// until Unadvise or the object's end.
class ConnectionPoint final : public IConnectionPoint {
public:
  ConnectionPoint(IConnectionPointContainer& container, const IID& eventsIid);
  ~ConnectionPoint();
  ConnectionPoint(const ConnectionPoint&) = delete;
  ConnectionPoint& operator=(const ConnectionPoint&) = delete;

  HRESULT QueryInterface(REFIID riid, void** ppv) override;
  ULONG AddRef() override;
  ULONG Release() override;
  HRESULT GetConnectionInterface(IID* pIID) override;
  HRESULT GetConnectionPointContainer(IConnectionPointContainer** ppCPC) override;
  HRESULT Advise(IUnknown* pUnkSink, DWORD* pdwCookie) override;
  HRESULT Unadvise(DWORD dwCookie) override;
  HRESULT EnumConnections(IEnumConnections** ppEnum) override;

  const IID& eventsIid() const { return eventsIid_; }
  std::size_t sinkCount() const { return sinks_.size(); }
  // Calls event `id` as a method on every sink, in the order they connected,
  // with the arguments in parameter order. Sinks that connect or disconnect
  // meanwhile do not disturb the round; the sinks' results are not looked at.
  void fire(DISPID id, const std::vector<ComVariant>& args = {});

private:
  struct Sink {
    DWORD cookie;
    ComPtr<IDispatch> target;
  };
  IConnectionPointContainer& container_;
  IID eventsIid_;
  std::vector<Sink> sinks_;
  DWORD nextCookie_ = 1;
};

// IConnectionPointContainer for an object; the object creates its connection
// points in its constructor.
class ConnectionPointContainerImpl : public IConnectionPointContainer {
public:
  HRESULT EnumConnectionPoints(IEnumConnectionPoints** ppEnum) override;
  HRESULT FindConnectionPoint(REFIID riid, IConnectionPoint** ppCP) override;

protected:
  ConnectionPoint& addConnectionPoint(const IID& eventsIid);

private:
  std::vector<std::unique_ptr<ConnectionPoint>> points_;
};

// A sink object: each event of the interface `eventsIid` reaches `handler`
// with its DISPID and its arguments in parameter order.
using EventHandler = std::function<HRESULT(DISPID id, const std::vector<ComVariant>& args)>;
ComPtr<IDispatch> makeEventSink(const IID& eventsIid, EventHandler handler);

// A sink's connection to an object's events; disconnects when destroyed.
class EventConnection {
public:
  EventConnection() = default;
  // Connects `sink` to the events `eventsIid` of `source`; throws ComError.
  EventConnection(IUnknown* source, const IID& eventsIid, IUnknown* sink);
  EventConnection(EventConnection&& other) noexcept;
  EventConnection& operator=(EventConnection&& other) noexcept;
  ~EventConnection() { disconnect(); }

  void disconnect();
  bool connected() const { return point_ != nullptr; }

private:
  ComPtr<IConnectionPoint> point_;
  DWORD cookie_ = 0;
};

}  // namespace com
