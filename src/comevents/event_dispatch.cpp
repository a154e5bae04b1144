// TEventDispatch: discovery of the event interface at creation, connecting, and
// turning event calls into handler calls.
#include <exception>
#include <utility>

#include "comevents/comutils.h"

namespace ComUtils {

using namespace automation;

// Each failed step returns early and leaves connectionPoint_ empty, which is what makes
// SetConnected do nothing later. The container is asked for first because both discovery routes
// end in BindConnectionPoint, which needs it.
TEventDispatch::TEventDispatch(IDispatch* source) {
  if (source == nullptr) return;
  ComPtr<IConnectionPointContainer> container;
  if (Failed(source->QueryInterface(IID_IConnectionPointContainer, container.PutVoid())) ||
      !container) {
    return;  // no connection point: this sink can never be connected
  }

  ComPtr<IProvideClassInfo> classInfo;
  if (Succeeded(source->QueryInterface(IID_IProvideClassInfo, classInfo.PutVoid())) &&
      classInfo) {
    // Only this route is tried for an object that describes its class.
    ComPtr<ITypeInfo> eventInfo;
    if (Succeeded(FindSourceByClassInfo(classInfo.Get(), eventInfo.Put())) && eventInfo) {
      BindConnectionPoint(container.Get(), eventInfo.Get());
    }
    return;
  }

  ComPtr<ITypeInfo> info;
  if (Failed(source->GetTypeInfo(0, LOCALE_SYSTEM_DEFAULT, info.Put())) || !info) return;
  ComPtr<ITypeLib> lib;
  UINT index = 0;
  if (Failed(info->GetContainingTypeLib(lib.Put(), &index)) || !lib) return;
  TYPEATTR* attr = nullptr;
  if (Failed(info->GetTypeAttr(&attr)) || attr == nullptr) return;
  GUID sourceId{};
  // The source's own interface identifier selects the coclass in the library. attr->guid is passed
  // by reference, so the record is released only after the search, and before the result is tested
  // so that both outcomes release it.
  const HRESULT found = FindSourceInTypeLib(lib.Get(), attr->guid, &sourceId);
  info->ReleaseTypeAttr(attr);
  if (Failed(found)) return;
  ComPtr<ITypeInfo> eventInfo;
  if (Succeeded(lib->GetTypeInfoOfGuid(sourceId, eventInfo.Put())) && eventInfo) {
    BindConnectionPoint(container.Get(), eventInfo.Get());
  }
}

TEventDispatch::~TEventDispatch() {
  if (connectionPoint_) {
    // The connection point was given a plain pointer to this sink, and no reference count keeps
    // the sink alive, so the connection must end before the object does.
    if (connected_) connectionPoint_->Unadvise(cookie_);
    connectionPoint_.Reset();
  }
}

void TEventDispatch::BindConnectionPoint(IConnectionPointContainer* container,
                                         ITypeInfo* eventInfo) {
  TYPEATTR* attr = nullptr;
  if (Failed(eventInfo->GetTypeAttr(&attr)) || attr == nullptr) return;
  ComPtr<IConnectionPoint> point;
  // The members are set only once the point is found, so an unbound sink keeps a zero identifier
  // and no names. The attribute record stays in use through the loop, for cFuncs as well as the
  // guid.
  if (Succeeded(container->FindConnectionPoint(attr->guid, point.Put())) && point) {
    connectionPoint_ = std::move(point);
    eventInterfaceId_ = attr->guid;
    for (UINT i = 0; i < attr->cFuncs; ++i) {
      FUNCDESC* desc = nullptr;
      // A function without a readable description or name is only left out of the list. Its event
      // still reaches OnEvent, and EventName answers an empty string for it.
      if (Failed(eventInfo->GetFuncDesc(i, &desc)) || desc == nullptr) continue;
      std::string name;
      if (Succeeded(eventInfo->GetDocumentation(desc->memid, &name, nullptr, nullptr, nullptr)) &&
          !name.empty()) {
        eventNames_.push_back({std::move(name), desc->memid});
      }
      eventInfo->ReleaseFuncDesc(desc);
    }
  }
  // Released also when the source has no connection point for the interface.
  eventInfo->ReleaseTypeAttr(attr);
}

void TEventDispatch::SetConnected(bool value) {
  if (value == connected_ || !connectionPoint_) return;
  if (!value) {
    if (cookie_ != 0) {
      connectionPoint_->Unadvise(cookie_);  // disconnected whatever it answers
      cookie_ = 0;
    }
    connected_ = false;
  } else {
    DWORD cookie = 0;
    // A failed Advise leaves connected_ false, so a later SetConnected(true) tries again.
    connected_ = Succeeded(connectionPoint_->Advise(static_cast<IDispatch*>(this), &cookie));
    cookie_ = cookie;
  }
}

std::string TEventDispatch::EventName(DISPID dispId) const {
  for (const TEventName& e : eventNames_) {
    if (e.Id == dispId) return e.Name;
  }
  return {};
}

HRESULT TEventDispatch::QueryInterface(const IID& iid, void** object) {
  if (object == nullptr) return E_POINTER;
  // The event interface is answered with the IDispatch pointer because its events arrive through
  // Invoke. No AddRef is needed, as the count is fixed at 1.
  if (iid == IID_IDispatch || iid == IID_IUnknown || iid == eventInterfaceId_) {
    *object = static_cast<IDispatch*>(this);
    return S_OK;
  }
  *object = nullptr;
  return E_NOINTERFACE;
}

ULONG TEventDispatch::AddRef() { return 1; }

ULONG TEventDispatch::Release() { return 1; }

HRESULT TEventDispatch::GetTypeInfoCount(UINT* count) {
  *count = 0;
  return S_OK;
}

HRESULT TEventDispatch::GetTypeInfo(UINT, LCID, ITypeInfo** info) {
  *info = nullptr;
  return DISP_E_BADINDEX;
}

HRESULT TEventDispatch::GetIDsOfNames(const IID&, const std::string_view*, UINT, LCID, DISPID*) {
  return DISP_E_UNKNOWNNAME;
}

HRESULT TEventDispatch::Invoke(DISPID dispId, const IID&, LCID, WORD flags, DISPPARAMS* params,
                               Variant*, EXCEPINFO* excepInfo, UINT*) {
  // A bit test, so a call that combines DISPATCH_METHOD with other flags is accepted.
  if ((flags & DISPATCH_METHOD) == 0) return DISP_E_MEMBERNOTFOUND;
  // A missing parameter block counts as an event without arguments; the handler then gets an empty
  // array.
  const UINT n = params != nullptr ? params->cArgs : 0;
  if (n != 0 && params->rgvarg == nullptr) return E_INVALIDARG;
  // A handler's failure goes back to the source as a result code, never as an
  // exception through the source's code.
  HRESULT failure = E_FAIL;
  std::string message;
  try {
    // The block holds the arguments last first; the handler gets them in order.
    std::vector<Variant> items;
    items.reserve(n);
    // With three arguments, i = 0 reads rgvarg[2], the first declared one. Each is copied, but a
    // text reference still points at the source's text, so the handler can write an answer through
    // TextTarget.
    for (UINT i = 0; i < n; ++i) items.push_back(params->rgvarg[n - 1 - i]);
    const Variant eventParams = Variant::Array(std::move(items), 0);
    if (OnEvent) {
      // A copy: the handler may replace OnEvent while it runs.
      const TEventHandler handler = OnEvent;
      handler(*this, dispId, eventParams);
    }
    return S_OK;
  } catch (const AutomationError& e) {
    // Only an AutomationError brings its own code; the other exceptions keep the initial E_FAIL.
    failure = e.Code();
    message = e.what();
  } catch (const std::exception& e) {
    message = e.what();
  } catch (...) {
    message = ResultText(E_FAIL);
  }
  // Filling the record has its own guard: an exception here is dropped and the source still gets
  // DISP_E_EXCEPTION. The handler's code travels in scode, not in the return value.
  try {
    if (excepInfo != nullptr) {
      *excepInfo = EXCEPINFO{};
      excepInfo->bstrDescription = std::move(message);
      excepInfo->scode = failure;
    }
  } catch (...) {
  }
  return DISP_E_EXCEPTION;
}

}  // namespace ComUtils
