// Late-bound calls by name: lookup, argument block (last first), Invoke, and the
// automation error for a failure.
#include "automation/late_bound.h"

#include <string>
#include <vector>

namespace automation {

// Turns a call by member name into two steps on IDispatch: GetIDsOfNames for the identifier, then
// Invoke with a reversed argument block. Get, Put and Call only choose the flags and pass on to
// InvokeByName, which throws an AutomationError when either step fails. A DispatchTarget made from
// a variant keeps the interface in held_, from which object_ is taken, so held_ has to stay
// declared before object_.
DispatchTarget::DispatchTarget(const Variant& object)
    : held_(object.AsDispatch()), object_(held_.Get()) {}

Variant InvokeByName(const DispatchTarget& target, std::string_view name, WORD flags,
                     std::span<const Variant> args, const Variant* value) {
  IDispatch* object = target.Get();
  if (object == nullptr) {
    throw AutomationError(E_POINTER, "No object for " + std::string(name) + ".");
  }
  DISPID id = DISPID_UNKNOWN;
  HRESULT hr = object->GetIDsOfNames(GUID_NULL, &name, 1, LOCALE_USER_DEFAULT, &id);
  if (Failed(hr)) throw AutomationError(hr, ResultText(hr) + " " + std::string(name));

  const bool put = (flags & (DISPATCH_PROPERTYPUT | DISPATCH_PROPERTYPUTREF)) != 0;
  std::vector<Variant> block;
  block.reserve(args.size() + (put ? 1 : 0));
  // The value leads the block: args (1, 2) and value v give {v, 2, 1}, with the single named
  // identifier referring to v. A null value is sent as a default-constructed variant.
  if (put) block.push_back(value != nullptr ? *value : Variant());
  block.insert(block.end(), args.rbegin(), args.rend());
  DISPID named = DISPID_PROPERTYPUT;
  DISPPARAMS params{block.data(), put ? &named : nullptr, static_cast<UINT>(block.size()),
                    put ? 1u : 0u};

  Variant result;
  EXCEPINFO exception;
  UINT argErr = 0;
  hr = object->Invoke(id, GUID_NULL, LOCALE_USER_DEFAULT, flags, &params, put ? nullptr : &result,
                      &exception, &argErr);
  if (Failed(hr)) {
    if (hr == DISP_E_EXCEPTION) {
      // A record without a failure code, such as one left at S_OK, falls back to DISP_E_EXCEPTION,
      // so the error thrown carries a failing code.
      const HRESULT code = Failed(exception.scode) ? exception.scode : hr;
      throw AutomationError(code, exception.bstrDescription.empty() ? ResultText(code)
                                                                    : exception.bstrDescription);
    }
    throw AutomationError(hr, ResultText(hr) + " " + std::string(name));
  }
  return result;
}

Variant Get(const DispatchTarget& object, std::string_view name, std::span<const Variant> args) {
  return InvokeByName(object, name, DISPATCH_PROPERTYGET, args);
}

Variant Get(const DispatchTarget& object, std::string_view name,
            std::initializer_list<Variant> args) {
  // The list's array lives until the caller's full expression ends, so the span stays valid
  // throughout the call.
  return Get(object, name, std::span<const Variant>(args.begin(), args.size()));
}

void Put(const DispatchTarget& object, std::string_view name, const Variant& value,
         std::span<const Variant> args) {
  InvokeByName(object, name, DISPATCH_PROPERTYPUT, args, &value);
}

Variant Call(const DispatchTarget& object, std::string_view name, std::span<const Variant> args) {
  return InvokeByName(object, name, DISPATCH_METHOD, args);
}

Variant Call(const DispatchTarget& object, std::string_view name,
             std::initializer_list<Variant> args) {
  return Call(object, name, std::span<const Variant>(args.begin(), args.size()));
}

}  // namespace automation
