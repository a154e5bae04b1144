// A fake event sink for the presentation application's tests: it finds the
// application's event interface through its class information (as a reader's
// sink does), advises on its connection point and hands every event call to a
// test's handler.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <utility>

#include "automation/automation.h"

namespace presentation_test {

using namespace automation;

class RecordingSink final : public Implements<IDispatch> {
 public:
  explicit RecordingSink(const IID& events) : events_(events) {}

  HRESULT GetTypeInfoCount(UINT* count) override {
    *count = 0;
    return S_OK;
  }
  HRESULT GetTypeInfo(UINT, LCID, ITypeInfo** info) override {
    *info = nullptr;
    return DISP_E_BADINDEX;
  }
  HRESULT GetIDsOfNames(const IID&, const std::string_view*, UINT, LCID, DISPID*) override {
    return DISP_E_UNKNOWNNAME;
  }
  HRESULT Invoke(DISPID id, const IID&, LCID, WORD flags, DISPPARAMS* params, Variant*, EXCEPINFO*,
                 UINT*) override {
    if ((flags & DISPATCH_METHOD) == 0) return DISP_E_MEMBERNOTFOUND;
    ++calls;
    const Variant arg = params != nullptr && params->cArgs > 0 ? params->rgvarg[params->cArgs - 1] : Variant();
    if (on_event) {
      const auto handler = on_event;
      handler(id, arg);
    }
    return answer;
  }

  std::function<void(DISPID id, const Variant& arg)> on_event;
  HRESULT answer = S_OK;  // what every event call answers
  int calls = 0;

 protected:
  void* QueryOtherInterface(const IID& iid) override {
    return iid == events_ ? static_cast<IDispatch*>(this) : nullptr;
  }

 private:
  IID events_;
};

// The default source interface of the object's coclass and its events by identifier.
struct EventInterface {
  IID iid{};
  std::map<DISPID, std::string> names;
};

inline EventInterface EventInterfaceOf(IDispatch* object) {
  EventInterface found;
  ComPtr<IProvideClassInfo> classInfo = ComPtr<IDispatch>(object).As<IProvideClassInfo>();
  if (!classInfo) return found;
  ComPtr<ITypeInfo> coclass;
  if (Failed(classInfo->GetClassInfo(coclass.Put()))) return found;
  TYPEATTR* attr = nullptr;
  coclass->GetTypeAttr(&attr);
  for (UINT i = 0; i < attr->cImplTypes; ++i) {
    int flags = 0;
    coclass->GetImplTypeFlags(i, &flags);
    if (flags != (IMPLTYPEFLAG_FDEFAULT | IMPLTYPEFLAG_FSOURCE)) continue;
    HREFTYPE ref = 0;
    ComPtr<ITypeInfo> events;
    coclass->GetRefTypeOfImplType(i, &ref);
    coclass->GetRefTypeInfo(ref, events.Put());
    TYPEATTR* eventsAttr = nullptr;
    events->GetTypeAttr(&eventsAttr);
    found.iid = eventsAttr->guid;
    for (UINT f = 0; f < eventsAttr->cFuncs; ++f) {
      FUNCDESC* desc = nullptr;
      events->GetFuncDesc(f, &desc);
      std::string name;
      events->GetDocumentation(desc->memid, &name, nullptr, nullptr, nullptr);
      found.names[desc->memid] = name;
      events->ReleaseFuncDesc(desc);
    }
    events->ReleaseTypeAttr(eventsAttr);
    break;
  }
  coclass->ReleaseTypeAttr(attr);
  return found;
}

// Advises the sink on the object's connection point for `iid`; the cookie, 0 on failure.
inline DWORD Advise(IDispatch* object, const IID& iid, IDispatch* sink) {
  ComPtr<IConnectionPointContainer> container = ComPtr<IDispatch>(object).As<IConnectionPointContainer>();
  ComPtr<IConnectionPoint> point;
  if (!container || Failed(container->FindConnectionPoint(iid, point.Put()))) return 0;
  DWORD cookie = 0;
  point->Advise(sink, &cookie);
  return cookie;
}

}  // namespace presentation_test
