// ComUtils: TEventDispatch, a generic receiver of an automation server's events.
//
// Given any object's dispatch interface, the sink finds the object's default
// outgoing (event) interface from its type information (through the object's
// class information when it offers it, else through the coclass of its type
// library), finds the object's connection point for that interface and learns
// the name of every event. Once connected, every event call becomes one call of
// OnEvent with the event's dispatch identifier and its arguments, in declaration
// order, as a variant holding an array of variants with bounds 0 .. n - 1.
//
// The sink is not reference counted: AddRef and Release return 1 and its owner
// creates and deletes it. It keeps no reference to the source, only to the
// connection point. Discovery failures leave an unconnected sink that never
// connects. Its interface methods answer result codes: a handler's exception
// never leaves Invoke (the source is answered DISP_E_EXCEPTION).
//
// Event calls arrive on the thread that created the sink; nothing locks.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "automation/connection.h"
#include "automation/typeinfo.h"
#include "automation/variant.h"

namespace ComUtils {

using automation::DISPID;
using automation::HRESULT;

// One event: its name and its dispatch identifier.
struct TEventName {
  std::string Name;
  DISPID Id = 0;
};
using TEventNames = std::vector<TEventName>;

class TEventDispatch;

// The handler: (sender = the sink, dispatch identifier, params = array of the
// event's arguments). The array is released when the handler returns.
using TEventHandler =
    std::function<void(TEventDispatch& sender, DISPID dispId, const automation::Variant& params)>;

class TEventDispatch : public automation::IDispatch {
 public:
  // Finds the event interface and connection point of `source` (may be null)
  // and fills the event names. The sink starts unconnected.
  explicit TEventDispatch(automation::IDispatch* source);
  // Unadvises when connected and releases the connection point.
  virtual ~TEventDispatch();
  TEventDispatch(const TEventDispatch&) = delete;
  TEventDispatch& operator=(const TEventDispatch&) = delete;

  // Answers IDispatch, IUnknown and the event interface, all with this object.
  HRESULT QueryInterface(const automation::IID& iid, void** object) override;
  automation::ULONG AddRef() override;
  automation::ULONG Release() override;
  // The sink describes no members: no type information, no names.
  HRESULT GetTypeInfoCount(automation::UINT* count) override;
  HRESULT GetTypeInfo(automation::UINT index, automation::LCID lcid,
                      automation::ITypeInfo** info) override;
  HRESULT GetIDsOfNames(const automation::IID& riid, const std::string_view* names,
                        automation::UINT count, automation::LCID lcid, DISPID* ids) override;
  // An event call: flags must hold DISPATCH_METHOD (else DISP_E_MEMBERNOTFOUND and
  // nothing happens). The result, exception record and argument error are not
  // written, except the exception record when the handler throws.
  HRESULT Invoke(DISPID dispId, const automation::IID& riid, automation::LCID lcid,
                 automation::WORD flags, automation::DISPPARAMS* params,
                 automation::Variant* result, automation::EXCEPINFO* excepInfo,
                 automation::UINT* argErr) override;

  // Advises (true) or unadvises (false) on the connection point; nothing when
  // already in that state or when there is no connection point.
  void SetConnected(bool value);
  // The name of the first event in EventNames with this identifier; empty when none.
  std::string EventName(DISPID dispId) const;

  // The outgoing interface; all zero until a connection point was found.
  const automation::IID& EventInterfaceId() const { return eventInterfaceId_; }
  bool Connected() const { return connected_; }
  // The connection point's cookie; 0 when none.
  std::uint32_t Cookie() const { return cookie_; }
  // Every event with its identifier, in the order of the interface's functions.
  const TEventNames& EventNames() const { return eventNames_; }
  automation::IConnectionPoint* ConnectionPoint() const { return connectionPoint_.Get(); }

  // Called for every event; may be unset.
  TEventHandler OnEvent;

 private:
  void BindConnectionPoint(automation::IConnectionPointContainer* container,
                           automation::ITypeInfo* eventInfo);

  automation::IID eventInterfaceId_{};
  bool connected_ = false;
  std::uint32_t cookie_ = 0;
  TEventNames eventNames_;
  automation::ComPtr<automation::IConnectionPoint> connectionPoint_;
};

// The default source interface of a coclass, through the object's class
// information: the first implemented interface flagged both default and source.
// E_FAIL when there is none.
HRESULT FindSourceByClassInfo(automation::IProvideClassInfo* source,
                              automation::ITypeInfo** eventInfo);

// The default source interface of the first coclass of `lib` whose default
// interface is `ownId`. E_FAIL when that coclass has none, or no coclass matches.
HRESULT FindSourceInTypeLib(automation::ITypeLib* lib, const automation::GUID& ownId,
                            automation::GUID* sourceId);

}  // namespace ComUtils
