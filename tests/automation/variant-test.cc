// Tests of variants: the coercions to boolean, integer, double and text, their
// failures, arrays with bounds, text references and deep copies.
#include "automation/variant.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>

#include "platform/cp1252_literal.h"
#include "sample_object.h"

namespace automation {
namespace {

using namespace platform::literals;

// Expected results; nothing where the conversion raises a type mismatch.
struct ConversionCase {
  const char* what;
  Variant value;
  // Nothing for a word that is neither a number nor True or False.
  std::optional<bool> asBool;
  // Rounded to the nearest integer with halves going to even, so 2.5 and 1.5 both give 2; a
  // boolean true gives -1.
  std::optional<std::int32_t> asInteger;
  // Not optional, because every value in this table converts to text.
  std::string asText;
};

// Maps a raised mismatch to an empty optional, so successes and failures compare with the table in
// the same way; another error code fails the test. Callers spell T out because it cannot be
// deduced from a lambda.
template <class T>
std::optional<T> Attempt(const std::function<T()>& convert) {
  try {
    return convert();
  } catch (const AutomationError& e) {
    EXPECT_EQ(e.Code(), DISP_E_TYPEMISMATCH);
    return std::nullopt;
  }
}

TEST(Variant, Converts) {
  // Blanks around a numeric text are ignored by the number conversions but kept in its text. The
  // texts True and False convert to boolean in any case, yet not to integer.
  const ConversionCase cases[] = {
      {"empty", Variant(), false, 0, ""},
      {"true", true, true, -1, "True"},
      {"false", false, false, 0, "False"},
      {"integer", 42, true, 42, "42"},
      {"zero", 0, false, 0, "0"},
      {"negative", -7, true, -7, "-7"},
      {"double, half rounds to even", 2.5, true, 2, "2.5"},
      {"double", -3.6, true, -4, "-3.6"},
      {"numeric text", " 12 ", true, 12, " 12 "},
      {"decimal text", "+1.5", true, 2, "+1.5"},
      {"text True", "TRUE", true, std::nullopt, "TRUE"},
      {"text False", "False", false, std::nullopt, "False"},
      {"word", std::string("ação"_cp1252), std::nullopt, std::nullopt, std::string("ação"_cp1252)},
  };
  for (const ConversionCase& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(c.value.AsText(), c.asText);
    EXPECT_EQ(Attempt<bool>([&] { return c.value.AsBool(); }), c.asBool);
    EXPECT_EQ(Attempt<std::int32_t>([&] { return c.value.AsInteger(); }), c.asInteger);
  }
}

TEST(Variant, ImpossibleConversionsRaise) {
  // Must outlive the table, where one case captures it by reference.
  const auto object = MakeObject<SampleObject>();
  struct Case {
    const char* what;
    std::function<void()> convert;
    HRESULT code;
  };
  // 3e9 is above the largest 32-bit integer, 2147483647, and -2147483649 is one below the
  // smallest. The array in the last case starts at 1, so index 0 falls outside it.
  const Case cases[] = {
      {"word to boolean", [] { Variant("talvez").AsBool(); }, DISP_E_TYPEMISMATCH},
      {"word to integer", [] { Variant("12a").AsInteger(); }, DISP_E_TYPEMISMATCH},
      {"blank to integer", [] { Variant("  ").AsInteger(); }, DISP_E_TYPEMISMATCH},
      {"null to text", [] { Variant::Null().AsText(); }, DISP_E_TYPEMISMATCH},
      {"null to integer", [] { Variant::Null().AsInteger(); }, DISP_E_TYPEMISMATCH},
      {"null to boolean", [] { Variant::Null().AsBool(); }, DISP_E_TYPEMISMATCH},
      {"object to text", [&] { Variant(object.Get()).AsText(); }, DISP_E_TYPEMISMATCH},
      {"error to integer", [] { Variant::Error(E_FAIL).AsInteger(); }, DISP_E_TYPEMISMATCH},
      {"array to text", [] { Variant::Array({1}).AsText(); }, DISP_E_TYPEMISMATCH},
      {"integer to object", [] { Variant(1).AsDispatch(); }, DISP_E_TYPEMISMATCH},
      {"text to array", [] { Variant("a").AsArray(); }, DISP_E_TYPEMISMATCH},
      {"too large", [] { Variant(3e9).AsInteger(); }, DISP_E_OVERFLOW},
      {"too large text", [] { Variant("-2147483649").AsInteger(); }, DISP_E_OVERFLOW},
      {"outside the bounds", [] { Variant::Array({1, 2}, 1).AsArray().At(0); }, DISP_E_BADINDEX},
  };
  for (const Case& c : cases) {
    try {
      c.convert();
      ADD_FAILURE() << c.what << ": no error";
    } catch (const AutomationError& e) {
      EXPECT_EQ(e.Code(), c.code) << c.what;
    }
  }
}

TEST(Variant, ArraysKeepTheirBoundsAndCopyDeeply) {
  // An empty array ends one below its start, so a loop from lower to upper bound runs zero times.
  const Variant empty = Variant::Array({});
  EXPECT_EQ(empty.Type(), VT_ARRAY | VT_VARIANT);
  EXPECT_EQ(empty.AsArray().LowerBound(), 0);
  EXPECT_EQ(empty.AsArray().UpperBound(), -1);

  // The second argument is the lower bound: three elements from 1 end at 3. The nested array takes
  // the default of 0.
  Variant original = Variant::Array({"a", 2, Variant::Array({"inner"})}, 1);
  const Variant copy = original;
  // Replacing the original after the copy shows that the copy keeps its own elements, the nested
  // array included.
  original = Variant::Array({"other"});
  const SafeArray& a = copy.AsArray();
  EXPECT_EQ(a.LowerBound(), 1);
  EXPECT_EQ(a.UpperBound(), 3);
  EXPECT_EQ(a.At(1).AsText(), "a");
  EXPECT_EQ(a.At(2).AsInteger(), 2);
  EXPECT_EQ(a.At(3).AsArray().At(0).AsText(), "inner");
}

TEST(Variant, TextReferencesReadAndWriteTheCallersText) {
  std::string text = "7";
  // The variant refers to text itself, so text must outlive it. Being const protects the variant,
  // not the text behind it: the write through TextTarget still gets there.
  const Variant ref = Variant::TextRef(&text);
  EXPECT_EQ(ref.Type(), VT_BYREF | VT_BSTR);
  EXPECT_EQ(ref.AsInteger(), 7);
  *ref.TextTarget() = "oito";
  EXPECT_EQ(text, "oito");
  EXPECT_EQ(ref.AsText(), "oito");
  // A variant holding its own text offers no target to write to.
  EXPECT_EQ(Variant("x").TextTarget(), nullptr);
}

TEST(Variant, HoldsAReferenceOnItsObject) {
  const std::size_t live = LiveObjectCount();
  {
    // Declared outside the inner block so that it outlives both the object's first pointer and the
    // copy.
    Variant holder;
    {
      const auto object = MakeObject<SampleObject>();
      holder = Variant(object.Get());
      const Variant copy = holder;
      EXPECT_EQ(copy.AsDispatch().Get(), static_cast<IDispatch*>(object.Get()));
    }
    // The first pointer and the copy are gone; the one extra object is alive through holder alone.
    EXPECT_EQ(LiveObjectCount(), live + 1);
    holder.Clear();
    EXPECT_TRUE(holder.IsEmpty());
  }
  EXPECT_EQ(LiveObjectCount(), live);
  // A null object pointer makes the round trip without a type mismatch.
  EXPECT_EQ(Variant(ComPtr<IDispatch>()).AsDispatch(), ComPtr<IDispatch>());
}

}  // namespace
}  // namespace automation
