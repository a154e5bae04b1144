// The server side of connection points: attached sinks by cookie, and firing an
// event at each of them.
#include "automation/connection.h"

#include <algorithm>

namespace automation {

HRESULT ConnectionPoint::GetConnectionInterface(IID* iid) {
  if (iid == nullptr) return E_POINTER;
  *iid = iid_;
  return S_OK;
}

HRESULT ConnectionPoint::Advise(IUnknown* sink, DWORD* cookie) {
  if (cookie == nullptr) return E_POINTER;
  *cookie = 0;
  if (sink == nullptr) return E_POINTER;
  ComPtr<IDispatch> events;
  if (Failed(sink->QueryInterface(iid_, events.PutVoid())) || !events) {
    return CONNECT_E_CANNOTCONNECT;
  }
  *cookie = nextCookie_++;
  sinks_.emplace_back(*cookie, std::move(events));
  return S_OK;
}

HRESULT ConnectionPoint::Unadvise(DWORD cookie) {
  const auto it = std::find_if(sinks_.begin(), sinks_.end(),
                               [cookie](const auto& s) { return s.first == cookie; });
  if (it == sinks_.end()) return CONNECT_E_NOCONNECTION;
  sinks_.erase(it);
  return S_OK;
}

HRESULT ConnectionPoint::Fire(DISPID id, std::span<const Variant> args) {
  std::vector<Variant> reversed(args.rbegin(), args.rend());
  // A sink's call may attach or detach sinks: call those attached when the event
  // starts that are still attached when their turn comes.
  const auto sinks = sinks_;
  HRESULT result = S_OK;
  for (const auto& [cookie, sink] : sinks) {
    const bool attached = std::any_of(sinks_.begin(), sinks_.end(),
                                      [c = cookie](const auto& s) { return s.first == c; });
    if (!attached) continue;
    DISPPARAMS params{reversed.data(), nullptr, static_cast<UINT>(reversed.size()), 0};
    const HRESULT hr =
        sink->Invoke(id, GUID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD, &params, nullptr,
                     nullptr, nullptr);
    if (Failed(hr) && Succeeded(result)) result = hr;
  }
  return result;
}

}  // namespace automation
