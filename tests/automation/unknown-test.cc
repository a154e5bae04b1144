// Tests of reference counting: QueryInterface, the ComPtr smart pointer and
// objects freeing themselves on their last release.
#include "automation/unknown.h"

#include <gtest/gtest.h>

#include "automation/connection.h"
#include "sample_object.h"

namespace automation {
namespace {

// Counts held on an object, read by taking and dropping one more.
ULONG RefsOf(IUnknown* object) {
  object->AddRef();
  return object->Release();
}

TEST(Unknown, ReferencesBalanceAndTheLastReleaseFrees) {
  const std::size_t live = LiveObjectCount();
  {
    ComPtr<SampleObject> object = MakeObject<SampleObject>();
    EXPECT_EQ(LiveObjectCount(), live + 1);
    EXPECT_EQ(RefsOf(object.Get()), 1u);

    ComPtr<IDispatch> copy = object;  // copy: +1
    EXPECT_EQ(RefsOf(object.Get()), 2u);
    ComPtr<IDispatch> moved = std::move(copy);  // move: no change
    EXPECT_EQ(RefsOf(object.Get()), 2u);
    EXPECT_FALSE(copy);

    ComPtr<IUnknown> unknown = moved.As<IUnknown>();  // QueryInterface: +1
    EXPECT_EQ(RefsOf(object.Get()), 3u);
    EXPECT_EQ(static_cast<void*>(unknown.Get()), static_cast<void*>(static_cast<IDispatch*>(object.Get())));
    EXPECT_FALSE(moved.As<IConnectionPoint>());  // refused: no change
    EXPECT_EQ(RefsOf(object.Get()), 3u);

    void* raw = reinterpret_cast<void*>(1);
    EXPECT_EQ(object->QueryInterface(IID_IConnectionPoint, &raw), E_NOINTERFACE);
    EXPECT_EQ(raw, nullptr);

    IDispatch* out = nullptr;
    moved.CopyTo(&out);  // handed out: +1, adopted by Attach
    ComPtr<IDispatch> adopted;
    adopted.Attach(out);
    EXPECT_EQ(RefsOf(object.Get()), 4u);

    unknown.Reset();
    moved = nullptr;
    adopted.Reset();
    EXPECT_EQ(RefsOf(object.Get()), 1u);
  }
  EXPECT_EQ(LiveObjectCount(), live);
}

TEST(Unknown, ObjectsHeldByOthersLiveAsLongAsTheirHolders) {
  const std::size_t live = LiveObjectCount();
  {
    ComPtr<SampleObject> child = MakeObject<SampleObject>();
    ComPtr<SampleObject> parent = MakeObject<SampleObject>();
    parent->child = child;
    child.Reset();
    EXPECT_EQ(LiveObjectCount(), live + 2);
  }
  EXPECT_EQ(LiveObjectCount(), live);
}

}  // namespace
}  // namespace automation
