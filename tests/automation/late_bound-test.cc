// Tests of late-bound calls by name: what reaches the object, what comes back,
// and the automation error a failed call raises.
#include "automation/late_bound.h"

#include <gtest/gtest.h>

#include <functional>

#include "platform/cp1252_literal.h"
#include "sample_object.h"

namespace automation {
namespace {

using namespace platform::literals;

// Exercises Get, Put and Call, which reach an object's members by name, against SampleObject. The
// first test checks effects in the object's own fields and in returned variants; the second runs a
// table of failing calls and compares the code and message of the AutomationError each one raises.
TEST(LateBound, GetsPutsAndCallsByName) {
  const auto object = MakeObject<SampleObject>();
  // The child keeps its default name while the parent is renamed below, which tells the two apart.
  object->child = MakeObject<SampleObject>();

  Put(object, "NAME", "Vendas");
  EXPECT_EQ(object->name, "Vendas");
  EXPECT_EQ(Get(object, "name").AsText(), "Vendas");
  EXPECT_EQ(Call(object, "Join", {"a", 2, true}).AsText(), "a|2|True");
  // Item counts from 1, so index 3 reads items[2].
  EXPECT_EQ(Get(object, "Item", {3}).AsText(), "três"_cp1252);
  // The value comes before the index list; index 1 writes items[0].
  Put(object, "Item", "UM", std::vector<Variant>{1});
  EXPECT_EQ(object->items[0], "UM");
  EXPECT_EQ(Get(object, "Count").AsInteger(), 3);

  // A variant holding an object is a target too.
  const Variant child = Get(object, "Child");
  EXPECT_EQ(Get(child, "Name").AsText(), "Apresentação"_cp1252);

  // A text passed by reference comes back changed.
  std::string file = "aula.pptx";
  // TextRef refers to file itself, so file must outlive the call that writes through it.
  Call(object, "Rename", {Variant::TextRef(&file)});
  EXPECT_EQ(file, "novo aula.pptx");
}

TEST(LateBound, AFailedCallRaisesItsCodeAndMessage) {
  const auto object = MakeObject<SampleObject>();
  struct Case {
    const char* what;
    std::function<void()> call;
    HRESULT code;
    // Lookup and argument count errors end with the member's name, while the text thrown by Fail
    // comes through unchanged.
    std::string message;
  };
  const Case cases[] = {
      {"unknown name", [&] { Get(object, "Nome"); }, DISP_E_UNKNOWNNAME, "Unknown name. Nome"},
      {"member's own error", [&] { Call(object, "Fail"); }, E_INVALIDARG,
       std::string("Índice inválido"_cp1252)},
      {"method read as a property", [&] { Get(object, "Join", {"a"}); }, DISP_E_MEMBERNOTFOUND,
       "Member not found. Join"},
      {"wrong argument count", [&] { Call(object, "Rename"); }, DISP_E_BADPARAMCOUNT,
       "Invalid number of parameters. Rename"},
      {"property called as a method", [&] { Call(object, "Name"); }, DISP_E_MEMBERNOTFOUND,
       "Member not found. Name"},
      {"no object", [] { Get(ComPtr<IDispatch>(), "Name"); }, E_POINTER, "No object for Name."},
      {"not an object", [] { Get(Variant(3), "Name"); }, DISP_E_TYPEMISMATCH, "Type mismatch."},
  };
  for (const Case& c : cases) {
    try {
      c.call();
      // Reached when nothing was thrown; without it such a case would pass unnoticed.
      ADD_FAILURE() << c.what << ": no error";
    } catch (const AutomationError& e) {
      EXPECT_EQ(e.Code(), c.code) << c.what;
      EXPECT_EQ(std::string(e.what()), c.message) << c.what;
    }
  }
}

}  // namespace
}  // namespace automation
