// Server objects: a member table declared once (name, dispatch identifier,
// argument count and handlers) gives GetIDsOfNames and Invoke.
//
//   class App : public DispatchObject<> {
//    public:
//     App() {
//       Members().Property("Visible", 1, [this](Arguments) { return Variant(visible_); },
//                          [this](Arguments, const Variant& v) { visible_ = v.AsBool(); });
//       Members().Method("Quit", 2, 0, [this](Arguments) { quit_ = true; return Variant(); });
//     }
//   };
//
// Names are matched without regard to letter case. Invoke takes the method or the
// property get or put the flags ask for; a member or kind not declared answers
// DISP_E_MEMBERNOTFOUND, a wrong argument count DISP_E_BADPARAMCOUNT, named
// arguments other than a put's value DISP_E_NONAMEDARGS. A handler reports a
// failure by throwing (an AutomationError carries its code): Invoke answers
// DISP_E_EXCEPTION with the code and message in the exception record.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "automation/typeinfo.h"
#include "automation/variant.h"

namespace automation {

// A call's arguments in declaration order, read in place from the argument
// block (which holds them last first).
class Arguments {
 public:
  Arguments(const Variant* lastFirst, std::size_t count) : args_(lastFirst), count_(count) {}
  std::size_t size() const { return count_; }
  const Variant& operator[](std::size_t i) const { return args_[count_ - 1 - i]; }

 private:
  const Variant* args_;
  std::size_t count_;
};

using MemberGet = std::function<Variant(Arguments args)>;
using MemberPut = std::function<void(Arguments args, const Variant& value)>;

// How many arguments a member takes: `required`, then up to `optional` more.
struct Arity {
  Arity(int required = 0, int optional = 0) : required(required), optional(optional) {}
  int required;
  int optional;
};

struct DispatchMember {
  std::string name;
  DISPID id = 0;
  Arity arity;
  MemberGet method;
  MemberGet get;
  MemberPut put;  // given the index arguments and the new value
};

class DispatchTable {
 public:
  DispatchTable& Method(std::string name, DISPID id, Arity arity, MemberGet call);
  // A property; without `put` it is read-only. `arity` counts index arguments.
  DispatchTable& Property(std::string name, DISPID id, MemberGet get, MemberPut put = nullptr,
                          Arity arity = {});

  HRESULT GetIDsOfNames(const std::string_view* names, UINT count, DISPID* ids) const;
  HRESULT Invoke(DISPID id, WORD flags, DISPPARAMS* params, Variant* result,
                 EXCEPINFO* excepInfo, UINT* argErr) const;

  const std::vector<DispatchMember>& Members() const { return members_; }

 private:
  DispatchMember& Declare(std::string name, DISPID id);
  std::vector<DispatchMember> members_;
};

// An IDispatch object (and the further interfaces listed) whose members come
// from its table. It also answers its own interface identifier, when given, and
// hands out its type information, when given.
template <class... Extra>
class DispatchObject : public Implements<IDispatch, Extra...> {
 public:
  HRESULT GetTypeInfoCount(UINT* count) override {
    *count = typeInfo_ ? 1 : 0;
    return S_OK;
  }
  HRESULT GetTypeInfo(UINT index, LCID, ITypeInfo** info) override {
    *info = nullptr;
    if (index != 0 || !typeInfo_) return DISP_E_BADINDEX;
    typeInfo_.CopyTo(info);
    return S_OK;
  }
  HRESULT GetIDsOfNames(const IID&, const std::string_view* names, UINT count, LCID,
                        DISPID* ids) override {
    return members_.GetIDsOfNames(names, count, ids);
  }
  HRESULT Invoke(DISPID id, const IID&, LCID, WORD flags, DISPPARAMS* params, Variant* result,
                 EXCEPINFO* excepInfo, UINT* argErr) override {
    return members_.Invoke(id, flags, params, result, excepInfo, argErr);
  }

 protected:
  explicit DispatchObject(const IID& ownIid = GUID_NULL, ComPtr<ITypeInfo> typeInfo = nullptr)
      : ownIid_(ownIid), typeInfo_(std::move(typeInfo)) {}

  DispatchTable& Members() { return members_; }

  void* QueryOtherInterface(const IID& iid) override {
    if (!IsNullGuid(ownIid_) && iid == ownIid_) return static_cast<IDispatch*>(this);
    return nullptr;
  }

 private:
  IID ownIid_;
  ComPtr<ITypeInfo> typeInfo_;
  DispatchTable members_;
};

}  // namespace automation
