// The member table of server objects: name lookup and the dispatch of Invoke to
// the declared method, property get or property put.
#include <exception>

#include "automation/dispatch_object.h"
#include "platform/cp1252.h"

namespace automation {

// Builds the member table of a server object and answers late-bound lookups and calls from it.
// Method and Property each append one entry through Declare and fill in its handlers;
// GetIDsOfNames turns a name into an identifier, and Invoke finds the entry by that identifier,
// checks the request and runs a handler. Both searches go in declaration order and stop at the
// first match, so with a duplicate name or identifier the earlier entry wins. Exceptions from
// handlers end in Invoke and become result codes.
DispatchMember& DispatchTable::Declare(std::string name, DISPID id) {
  members_.push_back(DispatchMember{std::move(name), id, {}, nullptr, nullptr, nullptr});
  return members_.back();
}

DispatchTable& DispatchTable::Method(std::string name, DISPID id, Arity arity, MemberGet call) {
  // The reference is good only until the next Declare, which may reallocate the vector.
  DispatchMember& m = Declare(std::move(name), id);
  m.arity = arity;
  m.method = std::move(call);
  return *this;
}

DispatchTable& DispatchTable::Property(std::string name, DISPID id, MemberGet get, MemberPut put,
                                       Arity arity) {
  DispatchMember& m = Declare(std::move(name), id);
  m.arity = arity;
  m.get = std::move(get);
  m.put = std::move(put);
  return *this;
}

HRESULT DispatchTable::GetIDsOfNames(const std::string_view* names, UINT count,
                                     DISPID* ids) const {
  for (UINT i = 0; i < count; ++i) ids[i] = DISPID_UNKNOWN;
  // The lines below read names[0] and ids[0], so they need at least one name.
  if (count == 0) return S_OK;
  for (const DispatchMember& m : members_) {
    if (platform::EqualsIgnoreCaseCp1252(m.name, names[0])) {
      ids[0] = m.id;
      break;
    }
  }
  // Members take no named arguments, so any further name is unknown.
  return ids[0] == DISPID_UNKNOWN || count > 1 ? DISP_E_UNKNOWNNAME : S_OK;
}

HRESULT DispatchTable::Invoke(DISPID id, WORD flags, DISPPARAMS* params, Variant* result,
                              EXCEPINFO* excepInfo, UINT* /*argErr*/) const {
  const DispatchMember* member = nullptr;
  for (const DispatchMember& m : members_) {
    if (m.id == id) {
      member = &m;
      break;
    }
  }
  if (member == nullptr) return DISP_E_MEMBERNOTFOUND;
  DISPPARAMS none;
  if (params == nullptr) params = &none;

  const bool put = (flags & (DISPATCH_PROPERTYPUT | DISPATCH_PROPERTYPUTREF)) != 0;
  const MemberGet* call = nullptr;
  if (put) {
    if (!member->put) return DISP_E_MEMBERNOTFOUND;
    if (params->cArgs == 0) return DISP_E_PARAMNOTOPTIONAL;
    if (params->cNamedArgs > 1 ||
        (params->cNamedArgs == 1 && params->rgdispidNamedArgs[0] != DISPID_PROPERTYPUT)) {
      return DISP_E_NONAMEDARGS;
    }
  } else {
    // When the flags ask for both a get and a method, the get is tried first, and the method
    // serves only if no getter was declared.
    if ((flags & DISPATCH_PROPERTYGET) && member->get) {
      call = &member->get;
    } else if ((flags & DISPATCH_METHOD) && member->method) {
      call = &member->method;
    } else {
      return DISP_E_MEMBERNOTFOUND;
    }
    if (params->cNamedArgs != 0) return DISP_E_NONAMEDARGS;
  }
  // A put's value is the first of the block; the rest are index arguments.
  const UINT given = put ? params->cArgs - 1 : params->cArgs;
  // For a put with block {value, i2, i1}, given is 2 and the view starts at i2, so args[0] reads
  // i1 and args[1] reads i2.
  const Arguments args(params->rgvarg + (put ? 1 : 0), given);
  if (static_cast<int>(given) < member->arity.required ||
      static_cast<int>(given) > member->arity.required + member->arity.optional) {
    return DISP_E_BADPARAMCOUNT;
  }

  HRESULT failure = S_OK;
  std::string message;
  try {
    if (put) {
      member->put(args, params->rgvarg[0]);
    } else if (result != nullptr) {
      *result = (*call)(args);
    } else {
      (*call)(args);
    }
    return S_OK;
  } catch (const AutomationError& e) {
    // AutomationError derives from std::exception, so its handler must come first, or the code it
    // carries would be replaced by E_FAIL.
    failure = e.Code();
    message = e.what();
  } catch (const std::exception& e) {
    failure = E_FAIL;
    message = e.what();
  } catch (...) {
    failure = E_FAIL;
    message = ResultText(E_FAIL);
  }
  if (excepInfo != nullptr) {
    *excepInfo = EXCEPINFO{};
    excepInfo->bstrDescription = std::move(message);
    excepInfo->scode = failure;
  }
  return DISP_E_EXCEPTION;
}

}  // namespace automation
