// Tests of connection points: cookies, which sinks are accepted, and events
// reaching the attached sinks with their arguments last first.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "automation/connection.h"
#include "automation/dispatch_object.h"

namespace automation {
namespace {

constexpr IID kEvents{0x5E1, 1, 2, {3, 4, 5, 6, 7, 8, 9, 10}};

// A sink answering kEvents that records each call as "id:arg,arg" with the
// argument block as it came (last first), and can run something during a call.
class RecordingSink : public Implements<IDispatch> {
 public:
  explicit RecordingSink(bool answersEvents = true) : answersEvents_(answersEvents) {}
  HRESULT GetTypeInfoCount(UINT* count) override {
    *count = 0;
    return S_OK;
  }
  HRESULT GetTypeInfo(UINT, LCID, ITypeInfo**) override { return DISP_E_BADINDEX; }
  HRESULT GetIDsOfNames(const IID&, const std::string_view*, UINT, LCID, DISPID*) override {
    return DISP_E_UNKNOWNNAME;
  }
  HRESULT Invoke(DISPID id, const IID&, LCID, WORD flags, DISPPARAMS* params, Variant*,
                 EXCEPINFO*, UINT*) override {
    std::string call = std::to_string(id) + (flags == DISPATCH_METHOD ? ":" : "?");
    for (UINT i = 0; i < params->cArgs; ++i) call += (i ? "," : "") + params->rgvarg[i].AsText();
    calls.push_back(call);
    if (during) during();
    return answer;
  }

  std::vector<std::string> calls;
  std::function<void()> during;
  HRESULT answer = S_OK;

 protected:
  void* QueryOtherInterface(const IID& iid) override {
    return answersEvents_ && iid == kEvents ? static_cast<IDispatch*>(this) : nullptr;
  }

 private:
  bool answersEvents_;
};

TEST(ConnectionPoint, AdvisesSinksOfItsInterfaceWithCookies) {
  const auto point = MakeObject<ConnectionPoint>(kEvents);
  const auto a = MakeObject<RecordingSink>();
  const auto b = MakeObject<RecordingSink>();
  const auto stranger = MakeObject<RecordingSink>(false);
  IID iid{};
  EXPECT_EQ(point->GetConnectionInterface(&iid), S_OK);
  EXPECT_EQ(iid, kEvents);

  DWORD ca = 0, cb = 0, cs = 7;
  EXPECT_EQ(point->Advise(a.Get(), &ca), S_OK);
  EXPECT_EQ(point->Advise(b.Get(), &cb), S_OK);
  EXPECT_EQ(point->Advise(stranger.Get(), &cs), CONNECT_E_CANNOTCONNECT);
  EXPECT_NE(ca, 0u);
  EXPECT_NE(cb, 0u);
  EXPECT_NE(ca, cb);
  EXPECT_EQ(cs, 0u);
  EXPECT_EQ(point->SinkCount(), 2u);

  EXPECT_EQ(point->Unadvise(ca), S_OK);
  EXPECT_EQ(point->Unadvise(ca), CONNECT_E_NOCONNECTION);
  EXPECT_EQ(point->Unadvise(0), CONNECT_E_NOCONNECTION);
  EXPECT_EQ(point->SinkCount(), 1u);
}

TEST(ConnectionPoint, FiresMethodCallsWithArgumentsLastFirst) {
  const auto point = MakeObject<ConnectionPoint>(kEvents);
  const auto a = MakeObject<RecordingSink>();
  const auto b = MakeObject<RecordingSink>();
  DWORD ca = 0, cb = 0;
  point->Advise(a.Get(), &ca);
  point->Advise(b.Get(), &cb);

  EXPECT_EQ(point->Fire(4, {"a", "b", "c"}), S_OK);
  EXPECT_EQ(point->Fire(5), S_OK);
  EXPECT_EQ(a->calls, (std::vector<std::string>{"4:c,b,a", "5:"}));
  EXPECT_EQ(b->calls, a->calls);

  // The first sink detaches the second during the call: the second is not called.
  a->calls.clear();
  b->calls.clear();
  a->during = [&] { point->Unadvise(cb); };
  a->answer = E_FAIL;
  EXPECT_EQ(point->Fire(6, {1}), E_FAIL);
  EXPECT_EQ(a->calls, (std::vector<std::string>{"6:1"}));
  EXPECT_TRUE(b->calls.empty());
  point->Unadvise(ca);
}

}  // namespace
}  // namespace automation
