// Tests of the two ways to the default outgoing interface: the coclass named by
// an object's class information, and the coclass of a type library whose default
// interface is the object's own.
#include <gtest/gtest.h>

#include "comevents/comutils.h"
#include "comevents/fake_server.h"

namespace ComUtils {
namespace {

using namespace automation;

TEST(FindSourceInTypeLib, TakesTheFirstCoclassWithTheOwnDefaultInterface) {
  struct Case {
    const char* what;
    IID own;
    HRESULT result;
    IID source;
  };
  const Case cases[] = {
      {"decoy coclass listed first", fake::kDocIid, S_OK, fake::kDocEventsIid},
      {"first of two coclasses with that default", fake::kAppIid, S_OK, fake::kAppEventsIid},
      {"first match has no default source: scanning stops", fake::kOtherIid, E_FAIL, GUID_NULL},
      {"no coclass has it", fake::kAppEventsIid, E_FAIL, GUID_NULL},
  };
  const ComPtr<ITypeLib> lib = fake::MakeFakeTypeLib();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    GUID source{};
    EXPECT_EQ(FindSourceInTypeLib(lib.Get(), c.own, &source), c.result);
    EXPECT_EQ(source, c.source);
    EXPECT_EQ(OutstandingTypeRecords(lib.Get()), 0u);
  }
}

TEST(FindSourceByClassInfo, TakesTheInterfaceFlaggedDefaultAndSource) {
  struct Case {
    CLSID coclass;
    HRESULT result;
    IID source;
  };
  const Case cases[] = {
      {fake::kAppClsid, S_OK, fake::kAppEventsIid},
      {fake::kSharedClsid, S_OK, fake::kSharedEventsIid},
      {fake::kDocClsid, S_OK, fake::kDocEventsIid},
      {fake::kSilentClsid, E_FAIL, GUID_NULL},  // a source, but not the default
      {fake::kQuietClsid, E_FAIL, GUID_NULL},   // no source at all
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(GuidToString(c.coclass));
    fake::FakeOptions options;
    options.classInfo = true;
    options.classInfoCoclass = c.coclass;
    const auto app = MakeObject<fake::FakeApp>(options);
    const auto provider = ComPtr<IDispatch>(app.Get()).As<IProvideClassInfo>();
    ASSERT_TRUE(provider);
    ComPtr<ITypeInfo> info;
    EXPECT_EQ(FindSourceByClassInfo(provider.Get(), info.Put()), c.result);
    GUID source{};
    if (info) {
      TYPEATTR* attr = nullptr;
      ASSERT_EQ(info->GetTypeAttr(&attr), S_OK);
      source = attr->guid;
      info->ReleaseTypeAttr(attr);
    }
    EXPECT_EQ(source, c.source);
    EXPECT_EQ(OutstandingTypeRecords(app->Lib()), 0u);
  }
}

}  // namespace
}  // namespace ComUtils
