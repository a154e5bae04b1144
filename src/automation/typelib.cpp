// The declarative type library: one object holding the description, and a type
// information object per request that keeps the library alive.
#include "automation/typelib.h"

#include "platform/cp1252.h"

namespace automation {

namespace {

// Serves type information from a description held in memory. TypeLib owns the description; a
// TypeInfo is just a reference to the library and a type index, and reads the description through
// them. Indexes into the type list double as HREFTYPE values, so references between types resolve
// only within the library. Attribute and function records are allocated on the heap for the
// caller, and the library counts those not yet released across its TypeInfo objects.
class TypeLib final : public Implements<ITypeLib> {
 public:
  explicit TypeLib(TypeLibDescription description) : d_(std::move(description)) {}

  UINT GetTypeInfoCount() override { return static_cast<UINT>(d_.types.size()); }
  HRESULT GetTypeInfo(UINT index, ITypeInfo** info) override;
  HRESULT GetTypeInfoType(UINT index, TYPEKIND* kind) override {
    if (index >= d_.types.size()) return TYPE_E_ELEMENTNOTFOUND;
    *kind = d_.types[index].kind;
    return S_OK;
  }
  HRESULT GetTypeInfoOfGuid(const GUID& guid, ITypeInfo** info) override {
    *info = nullptr;
    const int index = IndexOf(guid);
    return index < 0 ? TYPE_E_ELEMENTNOTFOUND : GetTypeInfo(static_cast<UINT>(index), info);
  }

  // Returns the first type with this identifier, or -1; both the lookup by GUID and the references
  // to implemented interfaces depend on it.
  int IndexOf(const GUID& guid) const {
    for (std::size_t i = 0; i < d_.types.size(); ++i) {
      if (d_.types[i].guid == guid) return static_cast<int>(i);
    }
    return -1;
  }
  // There is no range check here: GetTypeInfo admits only valid indexes to a TypeInfo, and d_ does
  // not change after construction.
  const TypeDescription& Type(UINT index) const { return d_.types[index]; }

  std::size_t outstanding = 0;

 private:
  TypeLibDescription d_;
};

class TypeInfo final : public Implements<ITypeInfo> {
 public:
  TypeInfo(TypeLib* lib, UINT index) : lib_(lib), index_(index) {}

  HRESULT GetTypeAttr(TYPEATTR** attr) override {
    const TypeDescription& t = Type();
    *attr = new TYPEATTR{t.guid, t.kind, static_cast<std::uint16_t>(t.functions.size()),
                         static_cast<std::uint16_t>(t.implemented.size()), 0};
    ++lib_->outstanding;
    return S_OK;
  }
  // Null is ignored without touching the count; any other record must come from GetTypeAttr and be
  // released once, as it is deleted here.
  void ReleaseTypeAttr(TYPEATTR* attr) override {
    if (attr == nullptr) return;
    delete attr;
    --lib_->outstanding;
  }
  HRESULT GetFuncDesc(UINT index, FUNCDESC** desc) override {
    *desc = nullptr;
    if (index >= Type().functions.size()) return TYPE_E_ELEMENTNOTFOUND;
    const FunctionDescription& f = Type().functions[index];
    *desc = new FUNCDESC{f.id, FUNC_DISPATCH, f.kind, static_cast<std::int16_t>(f.params)};
    ++lib_->outstanding;
    return S_OK;
  }
  void ReleaseFuncDesc(FUNCDESC* desc) override {
    if (desc == nullptr) return;
    delete desc;
    --lib_->outstanding;
  }
  HRESULT GetImplTypeFlags(UINT index, int* flags) override {
    if (index >= Type().implemented.size()) return TYPE_E_ELEMENTNOTFOUND;
    *flags = Type().implemented[index].flags;
    return S_OK;
  }
  // With types {A, B, C} where C is a coclass implementing B, index 0 of C gives ref 1, which
  // GetRefTypeInfo turns into B. An interface not described in this library still has flags but
  // gives TYPE_E_ELEMENTNOTFOUND here.
  HRESULT GetRefTypeOfImplType(UINT index, HREFTYPE* ref) override {
    if (index >= Type().implemented.size()) return TYPE_E_ELEMENTNOTFOUND;
    const int target = lib_->IndexOf(Type().implemented[index].iid);
    if (target < 0) return TYPE_E_ELEMENTNOTFOUND;
    *ref = static_cast<HREFTYPE>(target);
    return S_OK;
  }
  HRESULT GetRefTypeInfo(HREFTYPE ref, ITypeInfo** info) override {
    return lib_->GetTypeInfo(ref, info);
  }
  HRESULT GetContainingTypeLib(ITypeLib** lib, UINT* index) override {
    if (lib != nullptr) ComPtr<ITypeLib>(lib_.Get()).CopyTo(lib);
    if (index != nullptr) *index = index_;
    return S_OK;
  }
  HRESULT GetDocumentation(MEMBERID id, std::string* name, std::string* docString,
                           std::uint32_t* helpContext, std::string* helpFile) override {
    // For the type itself, found is set at once and the loop changes nothing; otherwise the first
    // function with the identifier gives the name, which matters when a property's get and put
    // share one.
    const std::string* found = id == MEMBERID_NIL ? &Type().name : nullptr;
    for (const FunctionDescription& f : Type().functions) {
      if (found == nullptr && f.id == id) found = &f.name;
    }
    if (found == nullptr) return TYPE_E_ELEMENTNOTFOUND;
    if (name != nullptr) *name = *found;
    if (docString != nullptr) docString->clear();
    if (helpContext != nullptr) *helpContext = 0;
    if (helpFile != nullptr) helpFile->clear();
    return S_OK;
  }
  HRESULT GetIDsOfNames(const std::string_view* names, UINT count, MEMBERID* ids) override {
    HRESULT hr = S_OK;
    for (UINT i = 0; i < count; ++i) ids[i] = DISPID_UNKNOWN;
    if (count == 0) return S_OK;
    for (const FunctionDescription& f : Type().functions) {
      if (platform::EqualsIgnoreCaseCp1252(f.name, names[0])) {
        ids[0] = f.id;
        break;
      }
    }
    // Functions here have no named parameters.
    if (ids[0] == DISPID_UNKNOWN || count > 1) hr = DISP_E_UNKNOWNNAME;
    return hr;
  }

 private:
  const TypeDescription& Type() const { return lib_->Type(index_); }

  // The strong reference runs one way: the library keeps no pointer to its TypeInfo objects, so no
  // cycle holds them alive.
  ComPtr<TypeLib> lib_;
  UINT index_;
};

HRESULT TypeLib::GetTypeInfo(UINT index, ITypeInfo** info) {
  *info = nullptr;
  if (index >= d_.types.size()) return TYPE_E_ELEMENTNOTFOUND;
  ComPtr<ITypeInfo>(MakeObject<TypeInfo>(this, index)).CopyTo(info);
  return S_OK;
}

}  // namespace

TypeDescription Dispinterface(std::string name, const IID& iid,
                              std::vector<FunctionDescription> functions) {
  return {std::move(name), iid, TKIND_DISPATCH, std::move(functions), {}};
}

TypeDescription Coclass(std::string name, const CLSID& clsid,
                        std::vector<ImplementedType> implemented) {
  return {std::move(name), clsid, TKIND_COCLASS, {}, std::move(implemented)};
}

ComPtr<ITypeLib> CreateTypeLib(TypeLibDescription description) {
  return MakeObject<TypeLib>(std::move(description));
}

// The cast yields null for a null pointer or another implementation of ITypeLib, and both count as
// 0, the same as a library with nothing outstanding.
std::size_t OutstandingTypeRecords(ITypeLib* lib) {
  const auto* own = dynamic_cast<TypeLib*>(lib);
  return own == nullptr ? 0 : own->outstanding;
}

}  // namespace automation
