// Connection points: how an object's event sinks are attached to it. A source
// object answers IConnectionPointContainer and gives, per outgoing interface, a
// connection point; a sink is attached with Advise (which gives a cookie, never
// 0) and detached with Unadvise of that cookie.
//
// ConnectionPoint is a ready implementation for server objects: Advise asks the
// sink for the outgoing interface, as COM does, and Fire calls every attached
// sink's Invoke as a method call.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <span>
#include <utility>
#include <vector>

#include "automation/variant.h"

namespace automation {

using DWORD = std::uint32_t;

class IConnectionPoint : public IUnknown {
 public:
  static constexpr const IID& kIid = IID_IConnectionPoint;
  virtual HRESULT GetConnectionInterface(IID* iid) = 0;
  virtual HRESULT Advise(IUnknown* sink, DWORD* cookie) = 0;
  virtual HRESULT Unadvise(DWORD cookie) = 0;

 protected:
  ~IConnectionPoint() = default;
};

class IConnectionPointContainer : public IUnknown {
 public:
  static constexpr const IID& kIid = IID_IConnectionPointContainer;
  // CONNECT_E_NOCONNECTION when the object has no connection point for iid.
  virtual HRESULT FindConnectionPoint(const IID& iid, IConnectionPoint** point) = 0;

 protected:
  ~IConnectionPointContainer() = default;
};

class ConnectionPoint : public Implements<IConnectionPoint> {
 public:
  explicit ConnectionPoint(const IID& iid) : iid_(iid) {}

  HRESULT GetConnectionInterface(IID* iid) override;
  // CONNECT_E_CANNOTCONNECT when the sink does not answer the outgoing interface.
  HRESULT Advise(IUnknown* sink, DWORD* cookie) override;
  HRESULT Unadvise(DWORD cookie) override;

  // Calls event `id` on every sink attached when the call starts (and still
  // attached at its turn), with the arguments in declaration order (they travel
  // last first). A sink may detach itself or others during the call. Returns S_OK, or the first failure a sink
  // answered (the other sinks are still called).
  HRESULT Fire(DISPID id, std::span<const Variant> args = {});
  HRESULT Fire(DISPID id, std::initializer_list<Variant> args) {
    return Fire(id, std::span<const Variant>(args.begin(), args.size()));
  }

  std::size_t SinkCount() const { return sinks_.size(); }

 private:
  IID iid_;
  DWORD nextCookie_ = 1;
  std::vector<std::pair<DWORD, ComPtr<IDispatch>>> sinks_;
};

}  // namespace automation
