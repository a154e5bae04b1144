// Late-bound calls by name, as a script would make them: the member's name is
// looked up (GetIDsOfNames, letter case ignored) and the member invoked.
//
//   Variant slides = Get(app, "ActivePresentation");
//   Put(app, "Visible", true);
//   Variant shape = Call(Get(slide, "Shapes"), "Item", {1});
//
// Arguments are given in declaration order. A failed lookup or call throws an
// AutomationError carrying the result code and a message; when the object
// reports an exception (DISP_E_EXCEPTION) they are the code and description of
// its exception record.
#pragma once

#include <initializer_list>
#include <span>
#include <string_view>

#include "automation/variant.h"

namespace automation {

// The object a call is made on: a dispatch interface, or a variant holding one.
// An empty object fails the call with E_POINTER; a variant of another kind, with
// DISP_E_TYPEMISMATCH.
class DispatchTarget {
 public:
  DispatchTarget(IDispatch* object) : object_(object) {}
  template <class T>
  DispatchTarget(const ComPtr<T>& object) : object_(object.Get()) {}
  DispatchTarget(const Variant& object);
  IDispatch* Get() const { return object_; }

 private:
  ComPtr<IDispatch> held_;
  IDispatch* object_ = nullptr;
};

Variant Get(const DispatchTarget& object, std::string_view name,
            std::span<const Variant> args = {});
Variant Get(const DispatchTarget& object, std::string_view name,
            std::initializer_list<Variant> args);
void Put(const DispatchTarget& object, std::string_view name, const Variant& value,
         std::span<const Variant> args = {});
Variant Call(const DispatchTarget& object, std::string_view name,
             std::span<const Variant> args = {});
Variant Call(const DispatchTarget& object, std::string_view name,
             std::initializer_list<Variant> args);

// One call by name with the given Invoke flags; Get, Put and Call are made of it.
// For a put, `value` is the new value; otherwise it is not used.
Variant InvokeByName(const DispatchTarget& object, std::string_view name, WORD flags,
                     std::span<const Variant> args, const Variant* value = nullptr);

}  // namespace automation
