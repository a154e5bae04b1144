// Tests of server objects built on a member table, through IDispatch itself:
// name lookup, the choice of method, get or put by the flags, argument order and
// count, named arguments and failures.
#include "automation/dispatch_object.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/cp1252_literal.h"
#include "sample_object.h"

namespace automation {
namespace {

using namespace platform::literals;
using S = SampleObject;

// Drives a SampleObject through raw IDispatch calls with hand-built DISPPARAMS blocks. Names are
// first resolved to identifiers; a table of Invoke calls then varies flags, argument count and
// named arguments, and the last tests cover property puts and thrown errors. An argument block
// runs last argument first, and a put marks its value with the named identifier
// DISPID_PROPERTYPUT. Each test makes its own object, so changed names and items do not carry
// over.
TEST(DispatchTable, LooksNamesUpIgnoringCase) {
  const auto object = MakeObject<S>();
  const std::pair<std::string, DISPID> cases[] = {
      {"Name", S::kName}, {"NAME", S::kName}, {"join", S::kJoin},
      {std::string("TÍTULO"_cp1252), S::kTitle}, {std::string("título"_cp1252), S::kTitle},
      {"Nome", DISPID_UNKNOWN}, {"", DISPID_UNKNOWN}};
  for (const auto& [name, id] : cases) {
    const std::string_view n = name;
    // Starts at 0, so the DISPID_UNKNOWN expected of a failed lookup must have been written by the
    // call.
    DISPID got = 0;
    EXPECT_EQ(object->GetIDsOfNames(GUID_NULL, &n, 1, LOCALE_USER_DEFAULT, &got),
              id == DISPID_UNKNOWN ? DISP_E_UNKNOWNNAME : S_OK)
        << name;
    EXPECT_EQ(got, id) << name;
  }
  // Members take no named arguments.
  const std::string_view names[] = {"Join", "first"};
  DISPID ids[2] = {0, 0};
  EXPECT_EQ(object->GetIDsOfNames(GUID_NULL, names, 2, LOCALE_USER_DEFAULT, ids),
            DISP_E_UNKNOWNNAME);
  // The member name still resolves although the call as a whole fails: each slot gets its own
  // answer.
  EXPECT_EQ(ids[0], S::kJoin);
  EXPECT_EQ(ids[1], DISPID_UNKNOWN);
}

struct InvokeCase {
  const char* what;
  DISPID id;
  WORD flags;
  std::vector<Variant> args;  // in declaration order
  // Marks the first entry of the block as named, with DISPID_PROPERTYPUT as its identifier.
  bool namedArgument;
  HRESULT result;
  // Text of the result; a failed call leaves the fresh Variant empty, which reads as an empty
  // text.
  std::string value;
};

TEST(DispatchTable, InvokesTheMemberTheFlagsAskFor) {
  const InvokeCase cases[] = {
      {"method, arguments in order", S::kJoin, DISPATCH_METHOD, {"a", "b", "c"}, false, S_OK, "a|b|c"},
      {"method, optional arguments left out", S::kJoin, DISPATCH_METHOD, {"a"}, false, S_OK, "a"},
      {"method, too few arguments", S::kJoin, DISPATCH_METHOD, {}, false, DISP_E_BADPARAMCOUNT, ""},
      {"method, too many arguments", S::kJoin, DISPATCH_METHOD, {1, 2, 3, 4}, false,
       DISP_E_BADPARAMCOUNT, ""},
      {"method read as a property", S::kJoin, DISPATCH_PROPERTYGET, {"a"}, false,
       DISP_E_MEMBERNOTFOUND, ""},
      {"property get", S::kName, DISPATCH_PROPERTYGET, {}, false, S_OK, "x"},
      {"property get as a script makes it", S::kName, DISPATCH_METHOD | DISPATCH_PROPERTYGET, {},
       false, S_OK, "x"},
      {"property called as a method", S::kName, DISPATCH_METHOD, {}, false, DISP_E_MEMBERNOTFOUND, ""},
      {"indexed property", S::kItem, DISPATCH_PROPERTYGET, {2}, false, S_OK, "dois"},
      {"read-only property put", S::kCount, DISPATCH_PROPERTYPUT, {5}, true, DISP_E_MEMBERNOTFOUND, ""},
      {"unknown member", 99, DISPATCH_METHOD, {}, false, DISP_E_MEMBERNOTFOUND, ""},
      {"named argument to a method", S::kJoin, DISPATCH_METHOD, {"a"}, true, DISP_E_NONAMEDARGS, ""},
  };
  const auto object = MakeObject<S>();
  object->name = "x";
  for (const InvokeCase& c : cases) {
    SCOPED_TRACE(c.what);
    // Reversed copy: a, b, c goes out as c, b, a, and the object must turn it round again for Join
    // to give a|b|c.
    std::vector<Variant> block(c.args.rbegin(), c.args.rend());
    DISPID named = DISPID_PROPERTYPUT;
    DISPPARAMS params{block.data(), c.namedArgument ? &named : nullptr,
                      static_cast<UINT>(block.size()), c.namedArgument ? 1u : 0u};
    Variant result;
    EXPECT_EQ(object->Invoke(c.id, GUID_NULL, 0, c.flags, &params, &result, nullptr, nullptr),
              c.result);
    EXPECT_EQ(result.AsText(), c.value);
  }
}

TEST(DispatchTable, PutTakesTheValueFirstAndIndexesAfter) {
  const auto object = MakeObject<S>();
  DISPID named = DISPID_PROPERTYPUT;
  Variant block[] = {Variant("DOIS"), Variant(2)};  // value, then the index
  // Two arguments, one of them named: the value leads the block, and the positional index 2 after
  // it selects the second item.
  DISPPARAMS params{block, &named, 2, 1};
  ASSERT_EQ(object->Invoke(S::kItem, GUID_NULL, 0, DISPATCH_PROPERTYPUT, &params, nullptr,
                           nullptr, nullptr),
            S_OK);
  EXPECT_EQ(object->items, (std::vector<std::string>{"um", "DOIS", std::string("três"_cp1252)}));
  // Announces a named value but carries no arguments at all.
  DISPPARAMS noValue{nullptr, &named, 0, 1};
  EXPECT_EQ(object->Invoke(S::kName, GUID_NULL, 0, DISPATCH_PROPERTYPUT, &noValue, nullptr,
                           nullptr, nullptr),
            DISP_E_PARAMNOTOPTIONAL);
}

TEST(DispatchTable, AFailingMemberFillsTheExceptionRecord) {
  const auto object = MakeObject<S>();
  EXCEPINFO info;
  Variant index[] = {Variant(9)};  // out of range: the handler throws std::out_of_range
  DISPPARAMS params{index, nullptr, 1, 0};
  EXPECT_EQ(object->Invoke(S::kItem, GUID_NULL, 0, DISPATCH_PROPERTYGET, &params, nullptr, &info,
                           nullptr),
            DISP_E_EXCEPTION);
  // std::out_of_range, here from items.at(8), has no result code of its own and is reported as
  // E_FAIL.
  EXPECT_EQ(info.scode, E_FAIL);
  // A null DISPPARAMS will do for a member without arguments. The record is reused, so this call
  // must replace the E_FAIL left in it.
  EXPECT_EQ(object->Invoke(S::kFail, GUID_NULL, 0, DISPATCH_METHOD, nullptr, nullptr, &info, nullptr),
            DISP_E_EXCEPTION);
  EXPECT_EQ(info.scode, E_INVALIDARG);
  EXPECT_EQ(info.bstrDescription, "Índice inválido"_cp1252);
}

}  // namespace
}  // namespace automation
