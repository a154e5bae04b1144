// Type libraries built from a small declarative description: dispinterfaces with
// their functions (name, member identifier, kind, argument count) and coclasses
// with their implemented interfaces and flags (default, source). The result
// answers ITypeLib and hands out ITypeInfo for each type, as a type library
// loaded from a file would.
//
//   CreateTypeLib({"Sample", libId, {
//       Dispinterface("IApp", appId, {{"Name", 1, INVOKE_PROPERTYGET}}),
//       Dispinterface("AppEvents", eventsId, {{"Started", 1}}),
//       Coclass("App", classId, {{appId, IMPLTYPEFLAG_FDEFAULT},
//                                {eventsId, IMPLTYPEFLAG_FDEFAULT | IMPLTYPEFLAG_FSOURCE}})}});
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "automation/typeinfo.h"

namespace automation {

struct FunctionDescription {
  std::string name;
  MEMBERID id = 0;
  INVOKEKIND kind = INVOKE_FUNC;
  int params = 0;
};

struct ImplementedType {
  IID iid;
  int flags = 0;
};

struct TypeDescription {
  std::string name;
  GUID guid;
  TYPEKIND kind = TKIND_DISPATCH;
  std::vector<FunctionDescription> functions;  // dispinterfaces
  std::vector<ImplementedType> implemented;    // coclasses; each must be a type of the library
};

struct TypeLibDescription {
  std::string name;
  GUID guid;
  std::vector<TypeDescription> types;
};

TypeDescription Dispinterface(std::string name, const IID& iid,
                              std::vector<FunctionDescription> functions);
TypeDescription Coclass(std::string name, const CLSID& clsid,
                        std::vector<ImplementedType> implemented);

ComPtr<ITypeLib> CreateTypeLib(TypeLibDescription description);

// Type attribute records and function descriptions that the library's type
// information has handed out and not yet had back: the tests' check that every
// path releases them. 0 for a library not made by CreateTypeLib.
std::size_t OutstandingTypeRecords(ITypeLib* lib);

}  // namespace automation
