// Finding an object's default outgoing interface from type information: through
// its class information, or by the coclass of its type library whose default
// interface is the object's own.
#include "comevents/comutils.h"

namespace ComUtils {

using namespace automation;

namespace {

// Both bits must be present, so callers compare the masked flags with the whole mask; a nonzero
// test would also accept the default incoming interface.
constexpr int kDefaultSource = IMPLTYPEFLAG_FDEFAULT | IMPLTYPEFLAG_FSOURCE;

}  // namespace

HRESULT FindSourceByClassInfo(IProvideClassInfo* source, ITypeInfo** eventInfo) {
  *eventInfo = nullptr;
  ComPtr<ITypeInfo> coclass;
  HRESULT hr = source->GetClassInfo(coclass.Put());
  if (Failed(hr)) return hr;
  if (!coclass) return E_FAIL;
  TYPEATTR* attr = nullptr;
  hr = coclass->GetTypeAttr(&attr);
  if (Failed(hr)) return hr;
  if (attr == nullptr) return E_FAIL;
  HRESULT result = E_FAIL;
  for (UINT j = 0; j < attr->cImplTypes; ++j) {
    int flags = 0;
    if (Failed(coclass->GetImplTypeFlags(j, &flags))) continue;
    if ((flags & kDefaultSource) == kDefaultSource) {
      HREFTYPE ref = 0;
      // The implemented type is reached in two steps, index to reference handle and handle to type
      // information. The first match ends the search even when a step fails, and that failure code
      // is returned after the attributes are released.
      result = coclass->GetRefTypeOfImplType(j, &ref);
      if (Succeeded(result)) result = coclass->GetRefTypeInfo(ref, eventInfo);
      break;
    }
  }
  coclass->ReleaseTypeAttr(attr);
  return result;
}

HRESULT FindSourceInTypeLib(ITypeLib* lib, const GUID& ownId, GUID* sourceId) {
  HRESULT result = E_FAIL;
  const UINT count = lib->GetTypeInfoCount();
  for (UINT i = 0; i < count; ++i) {
    TYPEKIND kind = TKIND_ENUM;
    if (Failed(lib->GetTypeInfoType(i, &kind)) || kind != TKIND_COCLASS) continue;
    ComPtr<ITypeInfo> coclass;
    if (Failed(lib->GetTypeInfo(i, coclass.Put())) || !coclass) continue;
    TYPEATTR* attr = nullptr;
    if (Failed(coclass->GetTypeAttr(&attr)) || attr == nullptr) continue;
    GUID defaultSource{};
    GUID defaultInterface{};
    // Both defaults are collected before any comparison because they may be listed in either
    // order. If several entries qualify for the same role, the last readable one wins.
    for (UINT j = 0; j < attr->cImplTypes; ++j) {
      int flags = 0;
      if (Failed(coclass->GetImplTypeFlags(j, &flags)) || (flags & IMPLTYPEFLAG_FDEFAULT) == 0) {
        continue;
      }
      HREFTYPE ref = 0;
      ComPtr<ITypeInfo> implemented;
      if (Failed(coclass->GetRefTypeOfImplType(j, &ref)) ||
          Failed(coclass->GetRefTypeInfo(ref, implemented.Put())) || !implemented) {
        continue;
      }
      TYPEATTR* implAttr = nullptr;
      if (Failed(implemented->GetTypeAttr(&implAttr)) || implAttr == nullptr) continue;
      ((flags & IMPLTYPEFLAG_FSOURCE) != 0 ? defaultSource : defaultInterface) = implAttr->guid;
      implemented->ReleaseTypeAttr(implAttr);
    }
    coclass->ReleaseTypeAttr(attr);
    // In a coclass with appId as default and eventsId as default source, an ownId of appId yields
    // eventsId. A null defaultSource means none was found; the search still stops here with
    // E_FAIL, and sourceId is left unwritten.
    if (defaultInterface == ownId) {
      if (!IsNullGuid(defaultSource)) {
        *sourceId = defaultSource;
        result = S_OK;
      }
      break;
    }
  }
  return result;
}

}  // namespace ComUtils
