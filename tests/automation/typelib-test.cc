// Tests of type libraries built from a description: what their type information
// tells of each type, and that every record handed out is accounted for.
#include "automation/typelib.h"

#include <gtest/gtest.h>

namespace automation {
namespace {

// Builds a small type library from a description and reads it back through ITypeLib and ITypeInfo.
// SampleLib holds two dispatch interfaces and a coclass that refers to both by GUID, so the tests
// can check types by index, follow references from the coclass and look functions up by
// identifier. Records obtained with GetTypeAttr or GetFuncDesc must be given back to the type
// information they came from, and OutstandingTypeRecords counts those still out.
constexpr GUID Id(std::uint32_t n) { return GUID{n, 1, 2, {3, 4, 5, 6, 7, 8, 9, 10}}; }
constexpr IID kApp = Id(1);
constexpr IID kEvents = Id(2);
constexpr CLSID kClass = Id(3);

// The order of the types fixes the indexes used by the tests: 0 for IApp, 1 for AppEvents, 2 for
// App.
ComPtr<ITypeLib> SampleLib() {
  return CreateTypeLib(
      {"Sample",
       Id(0),
       {Dispinterface("IApp", kApp,
                      {{"Name", 1, INVOKE_PROPERTYGET}, {"Name", 1, INVOKE_PROPERTYPUT, 1},
                       {"Quit", 2}}),
        Dispinterface("AppEvents", kEvents, {{"Started", 10}, {"Changed", 11, INVOKE_FUNC, 3}}),
        Coclass("App", kClass,
                {{kApp, IMPLTYPEFLAG_FDEFAULT},
                 {kEvents, IMPLTYPEFLAG_FDEFAULT | IMPLTYPEFLAG_FSOURCE}})}});
}

TEST(TypeLib, DescribesItsTypes) {
  const ComPtr<ITypeLib> lib = SampleLib();
  ASSERT_EQ(lib->GetTypeInfoCount(), 3u);
  struct Case {
    UINT index;
    GUID guid;
    TYPEKIND kind;
    // Counts entries, not distinct names: IApp has 3 because the get and the put of Name are
    // listed separately.
    int funcs;
    int implTypes;
    std::string name;
  };
  const Case cases[] = {{0, kApp, TKIND_DISPATCH, 3, 0, "IApp"},
                        {1, kEvents, TKIND_DISPATCH, 2, 0, "AppEvents"},
                        {2, kClass, TKIND_COCLASS, 0, 2, "App"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A kind that no case expects, so a call that wrote nothing would show.
    TYPEKIND kind = TKIND_ENUM;
    EXPECT_EQ(lib->GetTypeInfoType(c.index, &kind), S_OK);
    EXPECT_EQ(kind, c.kind);
    ComPtr<ITypeInfo> info;
    ASSERT_EQ(lib->GetTypeInfo(c.index, info.Put()), S_OK);
    TYPEATTR* attr = nullptr;
    ASSERT_EQ(info->GetTypeAttr(&attr), S_OK);
    EXPECT_EQ(attr->guid, c.guid);
    EXPECT_EQ(attr->typekind, c.kind);
    EXPECT_EQ(attr->cFuncs, c.funcs);
    EXPECT_EQ(attr->cImplTypes, c.implTypes);
    // A record kept here would break the zero count at the end of the test.
    info->ReleaseTypeAttr(attr);
    std::string name;
    EXPECT_EQ(info->GetDocumentation(MEMBERID_NIL, &name, nullptr, nullptr, nullptr), S_OK);
    EXPECT_EQ(name, c.name);
    ComPtr<ITypeLib> container;
    // Outside the library's range, so the match below shows that the index was written.
    UINT index = 99;
    EXPECT_EQ(info->GetContainingTypeLib(container.Put(), &index), S_OK);
    EXPECT_EQ(container, lib);
    EXPECT_EQ(index, c.index);
  }
  ComPtr<ITypeInfo> none;
  // Index 3 is one past the last type, and Id(9) belongs to none of them.
  EXPECT_EQ(lib->GetTypeInfo(3, none.Put()), TYPE_E_ELEMENTNOTFOUND);
  EXPECT_EQ(lib->GetTypeInfoOfGuid(Id(9), none.Put()), TYPE_E_ELEMENTNOTFOUND);
  EXPECT_EQ(OutstandingTypeRecords(lib.Get()), 0u);
}

TEST(TypeLib, ResolvesACoclasssInterfaces) {
  const ComPtr<ITypeLib> lib = SampleLib();
  ComPtr<ITypeInfo> coclass;
  ASSERT_EQ(lib->GetTypeInfoOfGuid(kClass, coclass.Put()), S_OK);
  // Same order as the Coclass list: the default interface, then the default source, whose events
  // the class fires.
  const std::pair<int, GUID> expected[] = {
      {IMPLTYPEFLAG_FDEFAULT, kApp}, {IMPLTYPEFLAG_FDEFAULT | IMPLTYPEFLAG_FSOURCE, kEvents}};
  for (UINT j = 0; j < 2; ++j) {
    int flags = 0;
    EXPECT_EQ(coclass->GetImplTypeFlags(j, &flags), S_OK);
    EXPECT_EQ(flags, expected[j].first);
    // Reaching the interface takes two steps: the index gives a reference handle, and
    // GetRefTypeInfo turns the handle into type information.
    HREFTYPE ref = 0;
    ASSERT_EQ(coclass->GetRefTypeOfImplType(j, &ref), S_OK);
    ComPtr<ITypeInfo> implemented;
    ASSERT_EQ(coclass->GetRefTypeInfo(ref, implemented.Put()), S_OK);
    TYPEATTR* attr = nullptr;
    ASSERT_EQ(implemented->GetTypeAttr(&attr), S_OK);
    EXPECT_EQ(attr->guid, expected[j].second);
    implemented->ReleaseTypeAttr(attr);
  }
  int flags = 0;
  HREFTYPE ref = 0;
  EXPECT_EQ(coclass->GetImplTypeFlags(2, &flags), TYPE_E_ELEMENTNOTFOUND);
  EXPECT_EQ(coclass->GetRefTypeOfImplType(2, &ref), TYPE_E_ELEMENTNOTFOUND);
}

TEST(TypeLib, DescribesFunctionsAndAccountsForTheirRecords) {
  const ComPtr<ITypeLib> lib = SampleLib();
  ComPtr<ITypeInfo> events;
  ASSERT_EQ(lib->GetTypeInfoOfGuid(kEvents, events.Put()), S_OK);
  FUNCDESC* first = nullptr;
  FUNCDESC* second = nullptr;
  ASSERT_EQ(events->GetFuncDesc(0, &first), S_OK);
  // Both records are held at once, so the count below must reach 2 and not stop at 1.
  ASSERT_EQ(events->GetFuncDesc(1, &second), S_OK);
  EXPECT_EQ(OutstandingTypeRecords(lib.Get()), 2u);
  EXPECT_EQ(first->memid, 10);
  EXPECT_EQ(second->memid, 11);
  EXPECT_EQ(second->cParams, 3);
  EXPECT_EQ(second->invkind, INVOKE_FUNC);
  std::string name;
  // Documentation is looked up by member identifier, here 11, and not by the function's index, 1.
  EXPECT_EQ(events->GetDocumentation(second->memid, &name, nullptr, nullptr, nullptr), S_OK);
  EXPECT_EQ(name, "Changed");
  events->ReleaseFuncDesc(first);
  events->ReleaseFuncDesc(second);
  EXPECT_EQ(OutstandingTypeRecords(lib.Get()), 0u);

  FUNCDESC* none = nullptr;
  EXPECT_EQ(events->GetFuncDesc(2, &none), TYPE_E_ELEMENTNOTFOUND);
  EXPECT_EQ(events->GetDocumentation(12, &name, nullptr, nullptr, nullptr), TYPE_E_ELEMENTNOTFOUND);
  const std::string_view names[] = {"CHANGED"};
  MEMBERID id = 0;
  // The lookup ignores case: CHANGED finds Changed.
  EXPECT_EQ(events->GetIDsOfNames(names, 1, &id), S_OK);
  EXPECT_EQ(id, 11);
}

TEST(TypeLib, TypeInformationKeepsItsLibraryAlive) {
  const std::size_t live = LiveObjectCount();
  ComPtr<ITypeInfo> info;
  // The pointer returned by CreateTypeLib is a temporary that dies with this statement; from then
  // on only info can keep the library alive.
  CreateTypeLib({"Sample", Id(0), {Dispinterface("IApp", kApp, {{"Quit", 2}})}})
      ->GetTypeInfo(0, info.Put());
  ComPtr<ITypeLib> lib;
  EXPECT_EQ(info->GetContainingTypeLib(lib.Put(), nullptr), S_OK);
  EXPECT_EQ(lib->GetTypeInfoCount(), 1u);
  // Leaves info as the last holder, so its release must free both the type information and the
  // library.
  lib.Reset();
  info.Reset();
  EXPECT_EQ(LiveObjectCount(), live);
}

}  // namespace
}  // namespace automation
