// Type information: ITypeInfo, ITypeLib and IProvideClassInfo with the records
// they hand out, as OLE Automation defines them (only the members this system
// reads). A type attribute record or function description handed out must be
// given back with ReleaseTypeAttr / ReleaseFuncDesc of the same type information.
#pragma once

#include <cstdint>
#include <string>

#include "automation/dispatch.h"

namespace automation {

class ITypeLib;

using HREFTYPE = std::uint32_t;
using MEMBERID = DISPID;

enum TYPEKIND : int {
  TKIND_ENUM = 0,
  TKIND_RECORD = 1,
  TKIND_MODULE = 2,
  TKIND_INTERFACE = 3,
  TKIND_DISPATCH = 4,
  TKIND_COCLASS = 5,
  TKIND_ALIAS = 6,
  TKIND_UNION = 7,
};

// Flags of a coclass's implemented interfaces.
inline constexpr int IMPLTYPEFLAG_FDEFAULT = 1;
inline constexpr int IMPLTYPEFLAG_FSOURCE = 2;
inline constexpr int IMPLTYPEFLAG_FRESTRICTED = 4;

enum INVOKEKIND : int {
  INVOKE_FUNC = 1,
  INVOKE_PROPERTYGET = 2,
  INVOKE_PROPERTYPUT = 4,
  INVOKE_PROPERTYPUTREF = 8,
};

enum FUNCKIND : int { FUNC_DISPATCH = 4 };

inline constexpr MEMBERID MEMBERID_NIL = DISPID_UNKNOWN;

struct TYPEATTR {
  GUID guid;
  TYPEKIND typekind = TKIND_DISPATCH;
  std::uint16_t cFuncs = 0;
  std::uint16_t cImplTypes = 0;
  std::uint16_t wTypeFlags = 0;
};

struct FUNCDESC {
  MEMBERID memid = 0;
  FUNCKIND funckind = FUNC_DISPATCH;
  INVOKEKIND invkind = INVOKE_FUNC;
  std::int16_t cParams = 0;
};

class ITypeInfo : public IUnknown {
 public:
  static constexpr const IID& kIid = IID_ITypeInfo;
  virtual HRESULT GetTypeAttr(TYPEATTR** attr) = 0;
  virtual void ReleaseTypeAttr(TYPEATTR* attr) = 0;
  virtual HRESULT GetFuncDesc(UINT index, FUNCDESC** desc) = 0;
  virtual void ReleaseFuncDesc(FUNCDESC* desc) = 0;
  virtual HRESULT GetImplTypeFlags(UINT index, int* flags) = 0;
  virtual HRESULT GetRefTypeOfImplType(UINT index, HREFTYPE* ref) = 0;
  virtual HRESULT GetRefTypeInfo(HREFTYPE ref, ITypeInfo** info) = 0;
  virtual HRESULT GetContainingTypeLib(ITypeLib** lib, UINT* index) = 0;
  // MEMBERID_NIL documents the type itself; any of the outputs may be null.
  virtual HRESULT GetDocumentation(MEMBERID id, std::string* name, std::string* docString,
                                   std::uint32_t* helpContext, std::string* helpFile) = 0;
  virtual HRESULT GetIDsOfNames(const std::string_view* names, UINT count, MEMBERID* ids) = 0;

 protected:
  ~ITypeInfo() = default;
};

class ITypeLib : public IUnknown {
 public:
  static constexpr const IID& kIid = IID_ITypeLib;
  virtual UINT GetTypeInfoCount() = 0;
  virtual HRESULT GetTypeInfo(UINT index, ITypeInfo** info) = 0;
  virtual HRESULT GetTypeInfoType(UINT index, TYPEKIND* kind) = 0;
  virtual HRESULT GetTypeInfoOfGuid(const GUID& guid, ITypeInfo** info) = 0;

 protected:
  ~ITypeLib() = default;
};

class IProvideClassInfo : public IUnknown {
 public:
  static constexpr const IID& kIid = IID_IProvideClassInfo;
  // The type information of the object's coclass.
  virtual HRESULT GetClassInfo(ITypeInfo** info) = 0;

 protected:
  ~IProvideClassInfo() = default;
};

}  // namespace automation
