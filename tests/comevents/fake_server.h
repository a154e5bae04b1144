// A fake automation server for the event sink's tests: an application object
// with a type library, event interfaces with a few events, connection points
// that count their calls, optional class information, and a way to fire events
// with arguments. Options take away what a test needs missing.
#pragma once

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "automation/automation.h"

namespace fake {

using namespace automation;

constexpr GUID Id(std::uint32_t n) { return GUID{n, 0x4B45, 0x4C42, {0x52, 0x49, 0x53, 0, 0, 0, 0, 1}}; }

inline constexpr GUID kLibId = Id(0x100);
inline constexpr IID kDocIid = Id(0x201);
inline constexpr IID kDocEventsIid = Id(0x202);
inline constexpr CLSID kDocClsid = Id(0x203);
inline constexpr IID kAppIid = Id(0x301);
inline constexpr IID kAppEventsIid = Id(0x302);
inline constexpr IID kSharedEventsIid = Id(0x303);
inline constexpr CLSID kAppClsid = Id(0x304);
inline constexpr CLSID kSharedClsid = Id(0x305);
inline constexpr CLSID kSilentClsid = Id(0x306);
inline constexpr IID kOtherIid = Id(0x401);
inline constexpr CLSID kQuietClsid = Id(0x402);
inline constexpr CLSID kLoudClsid = Id(0x403);

// Events of FakeAppEvents.
inline constexpr DISPID kStarted = 1;
inline constexpr DISPID kChanged = 2;  // three arguments
inline constexpr DISPID kEnded = 3;

inline constexpr int kDefault = IMPLTYPEFLAG_FDEFAULT;
inline constexpr int kDefaultSource = IMPLTYPEFLAG_FDEFAULT | IMPLTYPEFLAG_FSOURCE;

// A decoy coclass comes first; the application's coclass is the first whose
// default interface is IFakeApp; FakeSilent's event interface is a source but
// not the default; FakeQuiet has no source and hides FakeLoud behind it.
inline ComPtr<ITypeLib> MakeFakeTypeLib() {
  return CreateTypeLib(
      {"FakeLib",
       kLibId,
       {
           Dispinterface("IFakeDoc", kDocIid, {{"Title", 1, INVOKE_PROPERTYGET}}),
           Dispinterface("FakeDocEvents", kDocEventsIid, {{"Saved", 1}}),
           Coclass("FakeDoc", kDocClsid, {{kDocIid, kDefault}, {kDocEventsIid, kDefaultSource}}),
           Dispinterface("IFakeApp", kAppIid, {{"Name", 1, INVOKE_PROPERTYGET}}),
           Dispinterface("FakeAppEvents", kAppEventsIid,
                         {{"Started", kStarted}, {"Changed", kChanged, INVOKE_FUNC, 3},
                          {"Ended", kEnded}}),
           Dispinterface("SharedEvents", kSharedEventsIid, {{"First", 7}, {"Second", 7}, {"Other", 8}}),
           Coclass("FakeApp", kAppClsid, {{kAppIid, kDefault}, {kAppEventsIid, kDefaultSource}}),
           Coclass("FakeShared", kSharedClsid,
                   {{kAppIid, kDefault}, {kSharedEventsIid, kDefaultSource}}),
           Coclass("FakeSilent", kSilentClsid,
                   {{kAppEventsIid, IMPLTYPEFLAG_FSOURCE}, {kAppIid, kDefault}}),
           Dispinterface("IOther", kOtherIid, {}),
           Coclass("FakeQuiet", kQuietClsid, {{kOtherIid, kDefault}}),
           Coclass("FakeLoud", kLoudClsid, {{kOtherIid, kDefault}, {kDocEventsIid, kDefaultSource}}),
       }});
}

// What the class information's type information does differently from the library's.
struct TypeInfoScript {
  std::vector<UINT> failDescription;  // GetFuncDesc fails for these function indices
  std::vector<DISPID> failName;    // GetDocumentation fails for these identifiers
  // When given, GetDocumentation names the function described last by its
  // position in this list, so two functions sharing an identifier keep their
  // own names (the library documents functions by identifier).
  std::vector<std::string> namesByPosition;
};

// Type information that passes every call to the library's, except what the
// script changes; the type information it resolves is scripted the same way.
class ScriptedTypeInfo : public Implements<ITypeInfo> {
 public:
  ScriptedTypeInfo(ComPtr<ITypeInfo> inner, TypeInfoScript script)
      : inner_(std::move(inner)), script_(std::move(script)) {}

  HRESULT GetTypeAttr(TYPEATTR** attr) override { return inner_->GetTypeAttr(attr); }
  void ReleaseTypeAttr(TYPEATTR* attr) override { inner_->ReleaseTypeAttr(attr); }
  HRESULT GetFuncDesc(UINT index, FUNCDESC** desc) override {
    *desc = nullptr;
    if (Listed(script_.failDescription, index)) return TYPE_E_ELEMENTNOTFOUND;
    lastDescribed_ = index;
    return inner_->GetFuncDesc(index, desc);
  }
  void ReleaseFuncDesc(FUNCDESC* desc) override { inner_->ReleaseFuncDesc(desc); }
  HRESULT GetImplTypeFlags(UINT index, int* flags) override {
    return inner_->GetImplTypeFlags(index, flags);
  }
  HRESULT GetRefTypeOfImplType(UINT index, HREFTYPE* ref) override {
    return inner_->GetRefTypeOfImplType(index, ref);
  }
  HRESULT GetRefTypeInfo(HREFTYPE ref, ITypeInfo** info) override {
    ComPtr<ITypeInfo> resolved;
    const HRESULT hr = inner_->GetRefTypeInfo(ref, resolved.Put());
    *info = nullptr;
    if (Succeeded(hr)) ComPtr<ITypeInfo>(MakeObject<ScriptedTypeInfo>(resolved, script_)).CopyTo(info);
    return hr;
  }
  HRESULT GetContainingTypeLib(ITypeLib** lib, UINT* index) override {
    return inner_->GetContainingTypeLib(lib, index);
  }
  HRESULT GetDocumentation(MEMBERID id, std::string* name, std::string* doc,
                           std::uint32_t* helpContext, std::string* helpFile) override {
    if (Listed(script_.failName, id)) return TYPE_E_ELEMENTNOTFOUND;
    if (!script_.namesByPosition.empty()) {
      if (lastDescribed_ >= script_.namesByPosition.size()) return TYPE_E_ELEMENTNOTFOUND;
      if (name != nullptr) *name = script_.namesByPosition[lastDescribed_];
      return S_OK;
    }
    return inner_->GetDocumentation(id, name, doc, helpContext, helpFile);
  }
  HRESULT GetIDsOfNames(const std::string_view* names, UINT count, MEMBERID* ids) override {
    return inner_->GetIDsOfNames(names, count, ids);
  }

 private:
  static constexpr UINT kNone = ~0u;
  template <class T>
  static bool Listed(const std::vector<T>& list, T value) {
    return std::find(list.begin(), list.end(), value) != list.end();
  }

  ComPtr<ITypeInfo> inner_;
  TypeInfoScript script_;
  UINT lastDescribed_ = kNone;
};

// A connection point that counts Advise and Unadvise and can refuse to advise
// or hand out the cookie 0.
class FakeConnectionPoint : public ConnectionPoint {
 public:
  using ConnectionPoint::ConnectionPoint;
  HRESULT Advise(IUnknown* sink, DWORD* cookie) override {
    ++adviseCalls;
    if (refuseAdvise) {
      *cookie = 0;
      return CONNECT_E_CANNOTCONNECT;
    }
    const HRESULT hr = ConnectionPoint::Advise(sink, cookie);
    if (zeroCookie) *cookie = 0;
    return hr;
  }
  HRESULT Unadvise(DWORD cookie) override {
    ++unadviseCalls;
    return ConnectionPoint::Unadvise(cookie);
  }

  int adviseCalls = 0;
  int unadviseCalls = 0;
  bool refuseAdvise = false;
  bool zeroCookie = false;
};

struct FakeOptions {
  bool container = true;             // answers IConnectionPointContainer
  bool eventPoints = true;           // has connection points for its event interfaces
  bool classInfo = false;            // answers IProvideClassInfo
  CLSID classInfoCoclass = kAppClsid;
  TypeInfoScript script;             // applied to the class information's type information
  bool refuseAdvise = false;
  bool zeroCookie = false;
};

class FakeApp : public DispatchObject<IConnectionPointContainer, IProvideClassInfo> {
 public:
  explicit FakeApp(FakeOptions options = {}, ComPtr<ITypeLib> lib = MakeFakeTypeLib())
      : DispatchObject(kAppIid, InfoOf(lib, kAppIid)), options_(std::move(options)), lib_(lib) {
    for (const IID& iid : {kAppEventsIid, kSharedEventsIid}) {
      auto point = MakeObject<FakeConnectionPoint>(iid);
      point->refuseAdvise = options_.refuseAdvise;
      point->zeroCookie = options_.zeroCookie;
      points_.push_back(point);
    }
    Members().Property("Name", 1, [](Arguments) { return Variant("Fake"); });
  }

  HRESULT QueryInterface(const IID& iid, void** object) override {
    if ((iid == IID_IConnectionPointContainer && !options_.container) ||
        (iid == IID_IProvideClassInfo && !options_.classInfo)) {
      *object = nullptr;
      return E_NOINTERFACE;
    }
    return DispatchObject::QueryInterface(iid, object);
  }

  HRESULT FindConnectionPoint(const IID& iid, IConnectionPoint** point) override {
    *point = nullptr;
    if (options_.eventPoints) {
      for (const auto& p : points_) {
        IID served;
        p->GetConnectionInterface(&served);
        if (served == iid) {
          ComPtr<IConnectionPoint>(p).CopyTo(point);
          return S_OK;
        }
      }
    }
    return CONNECT_E_NOCONNECTION;
  }

  HRESULT GetClassInfo(ITypeInfo** info) override {
    *info = nullptr;
    ComPtr<ITypeInfo> coclass;
    const HRESULT hr = lib_->GetTypeInfoOfGuid(options_.classInfoCoclass, coclass.Put());
    if (Failed(hr)) return hr;
    ComPtr<ITypeInfo>(MakeObject<ScriptedTypeInfo>(coclass, options_.script)).CopyTo(info);
    return S_OK;
  }

  // The events of FakeAppEvents (or, with `iid`, of another event interface).
  HRESULT Fire(DISPID id, std::initializer_list<Variant> args, const IID& iid = kAppEventsIid) {
    return Point(iid).Fire(id, args);
  }
  FakeConnectionPoint& Point(const IID& iid = kAppEventsIid) {
    for (const auto& p : points_) {
      IID served;
      p->GetConnectionInterface(&served);
      if (served == iid) return *p;
    }
    return *points_.front();
  }
  ITypeLib* Lib() const { return lib_.Get(); }

 private:
  static ComPtr<ITypeInfo> InfoOf(const ComPtr<ITypeLib>& lib, const IID& iid) {
    ComPtr<ITypeInfo> info;
    lib->GetTypeInfoOfGuid(iid, info.Put());
    return info;
  }

  FakeOptions options_;
  ComPtr<ITypeLib> lib_;
  std::vector<ComPtr<FakeConnectionPoint>> points_;
};

}  // namespace fake
