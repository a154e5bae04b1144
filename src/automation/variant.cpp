// Variant construction, copying of arrays, and the coercions to boolean, integer,
// double and text.
#include "automation/variant.h"

#include <cerrno>
#include <charconv>
#include <cmath>
#include <limits>

#include "platform/cp1252.h"

namespace automation {

namespace {

[[noreturn]] void Mismatch() { throw AutomationError(DISP_E_TYPEMISMATCH); }

// Strips only spaces and tabs, so a line break stays and makes a number unreadable. The result is
// a view into the caller's text.
std::string_view Trimmed(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

// A number written in the text ("42", " -3.5 ", "+1e3"); a type mismatch otherwise.
double NumberFromText(std::string_view text) {
  text = Trimmed(text);
  // from_chars accepts no leading plus sign: "+1e3" is parsed as "1e3" and gives 1000.
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  double value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  // The whole text must be used up: "42abc" parses as 42, but end stops at the "a", so it is a
  // mismatch.
  if (text.empty() || ec != std::errc() || end != text.data() + text.size()) Mismatch();
  return value;
}

std::int32_t IntegerFromDouble(double value) {
  // Halves round to even, as OLE Automation rounds.
  const double rounded = std::nearbyint(value);
  // Written as a negated range test so that NaN, which fails both comparisons, also overflows
  // instead of reaching the cast. The rounded value is what counts: 2147483647.4 passes as
  // 2147483647, while 2147483647.5 rounds up to 2147483648 and throws.
  if (!(rounded >= std::numeric_limits<std::int32_t>::min() &&
        rounded <= std::numeric_limits<std::int32_t>::max())) {
    throw AutomationError(DISP_E_OVERFLOW);
  }
  return static_cast<std::int32_t>(rounded);
}

std::string TextOfDouble(double value) {
  char text[32];
  // With no precision given, to_chars writes the shortest digits that read back as the same
  // double, so 0.1 stays "0.1". It adds no terminating zero, hence the end pointer.
  const auto [end, ec] = std::to_chars(text, text + sizeof text, value);
  return std::string(text, ec == std::errc() ? end : text);
}

}  // namespace

// Copying the items copies each Variant, and a nested array comes through here again, so no level
// is shared. Dispatch items gain a reference; text references still point at the same text.
Variant::ArrayBox::ArrayBox(const ArrayBox& other)
    : array(std::make_unique<SafeArray>(*other.array)) {}

Variant::ArrayBox& Variant::ArrayBox::operator=(const ArrayBox& other) {
  // The copy is complete before the old array goes, so a failed allocation leaves this box
  // unchanged.
  if (this != &other) array = std::make_unique<SafeArray>(*other.array);
  return *this;
}

Variant::ArrayBox::~ArrayBox() = default;

Variant Variant::Null() {
  Variant v;
  v.value_ = NullValue{};
  return v;
}

Variant Variant::Error(HRESULT code) {
  Variant v;
  v.value_ = ErrorValue{code};
  return v;
}

Variant Variant::Array(std::vector<Variant> items, std::int32_t lowerBound) {
  auto array = std::make_unique<SafeArray>();
  array->lowerBound = lowerBound;
  array->items = std::move(items);
  Variant v;
  v.value_ = ArrayBox(std::move(array));
  return v;
}

Variant Variant::TextRef(std::string* target) {
  Variant v;
  v.value_ = TextReference{target};
  return v;
}

VARTYPE Variant::Type() const {
  // Indexed by the position of the held alternative, so the order must match the type list of
  // value_: std::int32_t is alternative 3 and gives VT_I4.
  static constexpr VARTYPE kTypes[] = {
      VT_EMPTY, VT_NULL,  VT_BOOL, VT_I4, VT_R8, VT_BSTR, VT_DISPATCH, VT_ERROR,
      static_cast<VARTYPE>(VT_ARRAY | VT_VARIANT), static_cast<VARTYPE>(VT_BYREF | VT_BSTR)};
  return kTypes[value_.index()];
}

bool Variant::AsBool() const {
  if (std::holds_alternative<bool>(value_)) return std::get<bool>(value_);
  if (std::holds_alternative<std::monostate>(value_)) return false;
  if (const auto* i = std::get_if<std::int32_t>(&value_)) return *i != 0;
  if (const auto* d = std::get_if<double>(&value_)) return *d != 0;
  if (std::holds_alternative<std::string>(value_) ||
      std::holds_alternative<TextReference>(value_)) {
    // Kept in a local because word is a view into it. Words other than true and false must be
    // numbers: "0.0" gives false, "yes" a type mismatch.
    const std::string text = AsText();
    const std::string_view word = Trimmed(text);
    if (platform::EqualsIgnoreCaseCp1252(word, "true")) return true;
    if (platform::EqualsIgnoreCaseCp1252(word, "false")) return false;
    return NumberFromText(word) != 0;
  }
  Mismatch();
}

std::int32_t Variant::AsInteger() const {
  if (const auto* i = std::get_if<std::int32_t>(&value_)) return *i;
  if (const auto* b = std::get_if<bool>(&value_)) return *b ? -1 : 0;
  if (std::holds_alternative<std::monostate>(value_)) return 0;
  // Text is read as a double first and then rounded: "2.5" gives 2 and "3.5" gives 4. Kinds
  // without a number throw inside AsDouble.
  return IntegerFromDouble(AsDouble());
}

double Variant::AsDouble() const {
  if (const auto* d = std::get_if<double>(&value_)) return *d;
  if (const auto* i = std::get_if<std::int32_t>(&value_)) return *i;
  if (const auto* b = std::get_if<bool>(&value_)) return *b ? -1 : 0;
  if (std::holds_alternative<std::monostate>(value_)) return 0;
  if (const auto* s = std::get_if<std::string>(&value_)) return NumberFromText(*s);
  if (const auto* r = std::get_if<TextReference>(&value_)) return NumberFromText(*r->target);
  Mismatch();
}

std::string Variant::AsText() const {
  if (const auto* s = std::get_if<std::string>(&value_)) return *s;
  if (const auto* r = std::get_if<TextReference>(&value_)) return *r->target;
  if (std::holds_alternative<std::monostate>(value_)) return {};
  if (const auto* b = std::get_if<bool>(&value_)) return *b ? "True" : "False";
  if (const auto* i = std::get_if<std::int32_t>(&value_)) return std::to_string(*i);
  if (const auto* d = std::get_if<double>(&value_)) return TextOfDouble(*d);
  Mismatch();
}

ComPtr<IDispatch> Variant::AsDispatch() const {
  if (const auto* p = std::get_if<ComPtr<IDispatch>>(&value_)) return *p;
  Mismatch();
}

HRESULT Variant::AsError() const {
  if (const auto* e = std::get_if<ErrorValue>(&value_)) return e->code;
  Mismatch();
}

const SafeArray& Variant::AsArray() const {
  // The reference points into this variant and ends when the variant is cleared, assigned or
  // destroyed.
  if (const auto* a = std::get_if<ArrayBox>(&value_)) return *a->array;
  Mismatch();
}

std::string* Variant::TextTarget() const {
  if (const auto* r = std::get_if<TextReference>(&value_)) return r->target;
  return nullptr;
}

const Variant& SafeArray::At(std::int32_t index) const {
  // An empty array has an upper bound one below its lower bound, so every index throws. With
  // lowerBound 1 and three items, index 3 reads items[2].
  if (index < lowerBound || index > UpperBound()) throw AutomationError(DISP_E_BADINDEX);
  return items[static_cast<std::size_t>(index - lowerBound)];
}

}  // namespace automation
