// Variants: the values that travel through late-bound calls and events.
//
// A Variant holds one of: empty, null, a boolean, a 32-bit integer, a double, a
// text (CP1252 bytes), a dispatch interface (holding a reference), an error code,
// an array of variants with its lower bound, or a reference to a caller's text
// (an argument the callee may read and write). Copies are deep, as VariantCopy's.
//
// The conversions follow OLE Automation's coercion and throw an AutomationError
// when they cannot be made: DISP_E_TYPEMISMATCH for a value of the wrong kind or
// an unreadable text, DISP_E_OVERFLOW for a number outside the target's range.
// A text reference converts as the text it refers to.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>
#include <vector>

#include "automation/dispatch.h"
#include "automation/error.h"

namespace automation {

enum VARTYPE : std::uint16_t {
  VT_EMPTY = 0,
  VT_NULL = 1,
  VT_I4 = 3,
  VT_R8 = 5,
  VT_BSTR = 8,
  VT_DISPATCH = 9,
  VT_ERROR = 10,
  VT_BOOL = 11,
  VT_VARIANT = 12,
  VT_ARRAY = 0x2000,
  VT_BYREF = 0x4000,
};

struct SafeArray;

class Variant {
 public:
  Variant() = default;
  Variant(bool value) : value_(value) {}
  Variant(std::int32_t value) : value_(value) {}
  Variant(double value) : value_(value) {}
  Variant(std::string text) : value_(std::move(text)) {}
  Variant(std::string_view text) : value_(std::string(text)) {}
  Variant(const char* text) : value_(std::string(text)) {}
  Variant(ComPtr<IDispatch> object) : value_(std::move(object)) {}
  Variant(IDispatch* object) : value_(ComPtr<IDispatch>(object)) {}
  template <class T>
    requires std::is_convertible_v<T*, IDispatch*>
  Variant(T* object) : Variant(static_cast<IDispatch*>(object)) {}
  // Any other pointer would silently become a boolean.
  template <class T>
    requires(!std::is_convertible_v<T*, IDispatch*>)
  Variant(T*) = delete;

  static Variant Null();
  static Variant Error(HRESULT code);
  // An array of variants with index bounds lowerBound .. lowerBound + n - 1.
  static Variant Array(std::vector<Variant> items, std::int32_t lowerBound = 0);
  // A reference to a text the caller keeps alive for the call.
  static Variant TextRef(std::string* target);

  // VT_ARRAY | VT_VARIANT for an array, VT_BYREF | VT_BSTR for a text reference.
  VARTYPE Type() const;
  bool IsEmpty() const { return Type() == VT_EMPTY; }

  bool AsBool() const;
  std::int32_t AsInteger() const;
  double AsDouble() const;
  std::string AsText() const;
  // An empty pointer for a dispatch variant holding none.
  ComPtr<IDispatch> AsDispatch() const;
  HRESULT AsError() const;
  const SafeArray& AsArray() const;
  // The referred text of a text reference, else nothing.
  std::string* TextTarget() const;

  void Clear() { value_ = std::monostate{}; }

 private:
  struct NullValue {};
  struct ErrorValue {
    HRESULT code;
  };
  struct TextReference {
    std::string* target;
  };
  // Owns an array and copies it deeply.
  struct ArrayBox {
    std::unique_ptr<SafeArray> array;
    explicit ArrayBox(std::unique_ptr<SafeArray> a) : array(std::move(a)) {}
    ArrayBox(const ArrayBox& other);
    ArrayBox(ArrayBox&&) noexcept = default;
    ArrayBox& operator=(const ArrayBox& other);
    ArrayBox& operator=(ArrayBox&&) noexcept = default;
    ~ArrayBox();
  };

  std::variant<std::monostate, NullValue, bool, std::int32_t, double, std::string,
               ComPtr<IDispatch>, ErrorValue, ArrayBox, TextReference>
      value_;
};

struct SafeArray {
  std::int32_t lowerBound = 0;
  std::vector<Variant> items;

  std::int32_t LowerBound() const { return lowerBound; }
  std::int32_t UpperBound() const { return lowerBound + static_cast<std::int32_t>(items.size()) - 1; }
  std::size_t Count() const { return items.size(); }
  // The element at an index within the bounds; DISP_E_BADINDEX outside them.
  const Variant& At(std::int32_t index) const;
};

}  // namespace automation
