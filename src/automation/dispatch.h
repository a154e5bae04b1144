// IDispatch: late-bound access to an object's members by dispatch identifier,
// with the argument block and exception record of OLE Automation.
//
// Arguments travel last first: rgvarg[0] is the last argument. A property put
// passes the new value as rgvarg[0] and names it DISPID_PROPERTYPUT.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "automation/unknown.h"

namespace automation {

class Variant;
class ITypeInfo;

using DISPID = std::int32_t;
using LCID = std::uint32_t;
using WORD = std::uint16_t;
using UINT = unsigned;

inline constexpr LCID LOCALE_SYSTEM_DEFAULT = 2048;
inline constexpr LCID LOCALE_USER_DEFAULT = 1024;

// Invoke flags.
inline constexpr WORD DISPATCH_METHOD = 1;
inline constexpr WORD DISPATCH_PROPERTYGET = 2;
inline constexpr WORD DISPATCH_PROPERTYPUT = 4;
inline constexpr WORD DISPATCH_PROPERTYPUTREF = 8;

inline constexpr DISPID DISPID_UNKNOWN = -1;
inline constexpr DISPID DISPID_VALUE = 0;
inline constexpr DISPID DISPID_PROPERTYPUT = -3;

struct DISPPARAMS {
  Variant* rgvarg = nullptr;             // the arguments, last first
  DISPID* rgdispidNamedArgs = nullptr;   // identifiers of the first cNamedArgs of them
  UINT cArgs = 0;
  UINT cNamedArgs = 0;
};

// What a server reports when Invoke answers DISP_E_EXCEPTION.
struct EXCEPINFO {
  std::uint16_t wCode = 0;
  std::string bstrSource;
  std::string bstrDescription;
  HRESULT scode = S_OK;
};

class IDispatch : public IUnknown {
 public:
  static constexpr const IID& kIid = IID_IDispatch;
  virtual HRESULT GetTypeInfoCount(UINT* count) = 0;
  virtual HRESULT GetTypeInfo(UINT index, LCID lcid, ITypeInfo** info) = 0;
  // Names are CP1252 texts, compared without regard to letter case.
  virtual HRESULT GetIDsOfNames(const IID& riid, const std::string_view* names, UINT count,
                                LCID lcid, DISPID* ids) = 0;
  virtual HRESULT Invoke(DISPID id, const IID& riid, LCID lcid, WORD flags, DISPPARAMS* params,
                         Variant* result, EXCEPINFO* excepInfo, UINT* argErr) = 0;

 protected:
  ~IDispatch() = default;
};

}  // namespace automation
