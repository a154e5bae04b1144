// Tests of TEventDispatch against the fake server: discovery on both routes,
// event names, argument order, refusals, connecting and disconnecting, a
// failing handler, and that nothing is left referenced or unreleased.
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "comevents/comutils.h"
#include "comevents/fake_server.h"

namespace ComUtils {
namespace {

using namespace automation;
using fake::FakeApp;
using fake::FakeOptions;

using Names = std::vector<std::pair<std::string, DISPID>>;

// Runs TEventDispatch, a sink for another object's events, against FakeApp. A sink is built on a
// source object and offers its event interface and names; SetConnected(true) attaches it to the
// fake's connection point, and a fired event arrives through Invoke and goes on to OnEvent with
// its arguments in an array. FakeOptions changes single parts of the server to reach the refusals.
// The fixture compares live object counts around each test, so a leaked reference fails the test
// that made it.
Names NamesOf(const TEventDispatch& sink) {
  Names names;
  for (const TEventName& e : sink.EventNames()) names.emplace_back(e.Name, e.Id);
  return names;
}

// Every object made in a test is gone at its end.
class EventDispatchTest : public ::testing::Test {
 protected:
  // Taken before the test body makes anything; TearDown compares after the body's locals are
  // destroyed.
  void SetUp() override { live_ = LiveObjectCount(); }
  void TearDown() override { EXPECT_EQ(LiveObjectCount(), live_); }

 private:
  std::size_t live_ = 0;
};

struct DiscoveryCase {
  const char* what;
  FakeOptions options;
  Names names;
  // GUID_NULL where discovery is to find nothing, and the sink must then stay unconnected.
  IID eventInterface;
};

const Names kAppEvents = {{"Started", 1}, {"Changed", 2}, {"Ended", 3}};

// Without arguments this is the ordinary class information route; a test passes another coclass or
// a script to vary it.
FakeOptions ClassInfo(CLSID coclass = fake::kAppClsid, fake::TypeInfoScript script = {}) {
  FakeOptions o;
  o.classInfo = true;
  o.classInfoCoclass = coclass;
  o.script = std::move(script);
  return o;
}

// The pointer to member lets one helper clear whichever flag a case names, on top of settings
// already made in o.
FakeOptions Without(bool FakeOptions::*what, FakeOptions o = {}) {
  o.*what = false;
  return o;
}


TEST_F(EventDispatchTest, FindsTheEventInterfaceAndNames) {
  // The last case loses two of the three names, yet the interface is still found and the sink can
  // connect.
  const DiscoveryCase cases[] = {
      {"type library route", {}, kAppEvents, fake::kAppEventsIid},
      {"class information route", ClassInfo(), kAppEvents, fake::kAppEventsIid},
      {"class information names a coclass without a default source: no other route",
       ClassInfo(fake::kSilentClsid), {}, GUID_NULL},
      {"no connection point container", Without(&FakeOptions::container), {}, GUID_NULL},
      {"no connection point, type library route", Without(&FakeOptions::eventPoints), {},
       GUID_NULL},
      {"no connection point, class information route",
       Without(&FakeOptions::eventPoints, ClassInfo()), {}, GUID_NULL},
      {"functions without a description or a name are skipped",
       ClassInfo(fake::kAppClsid, {{0}, {fake::kEnded}, {}}), {{"Changed", 2}},
       fake::kAppEventsIid},
  };
  for (const DiscoveryCase& c : cases) {
    SCOPED_TRACE(c.what);
    const auto app = MakeObject<FakeApp>(c.options);
    {
      // Lives in an inner block so that it is destroyed while app remains to be inspected.
      TEventDispatch sink(app.Get());
      EXPECT_EQ(NamesOf(sink), c.names);
      EXPECT_EQ(sink.EventInterfaceId(), c.eventInterface);
      // Type attributes and descriptions are all given back, on every path.
      EXPECT_EQ(OutstandingTypeRecords(app->Lib()), 0u);
      sink.SetConnected(true);
      const bool bound = !IsNullGuid(c.eventInterface);
      EXPECT_EQ(sink.Connected(), bound);
      EXPECT_EQ(sink.ConnectionPoint() != nullptr, bound);
      EXPECT_EQ(app->Point().SinkCount(), bound ? 1u : 0u);
    }
    // Destroying the sink detaches it.
    EXPECT_EQ(app->Point().SinkCount(), 0u);
  }
}

TEST_F(EventDispatchTest, NoSourceGivesAnUnconnectableSink) {
  TEventDispatch sink(nullptr);
  EXPECT_TRUE(sink.EventNames().empty());
  // The request is ignored without an exception, and Connected stays false.
  sink.SetConnected(true);
  EXPECT_FALSE(sink.Connected());
  EXPECT_EQ(sink.Cookie(), 0u);
}

TEST_F(EventDispatchTest, EventNameTakesTheFirstMatchInListOrder) {
  const auto app = MakeObject<FakeApp>(
      ClassInfo(fake::kSharedClsid, {{}, {}, {"First", "Second", "Other"}}));
  TEventDispatch sink(app.Get());
  ASSERT_EQ(NamesOf(sink), (Names{{"First", 7}, {"Second", 7}, {"Other", 8}}));
  // 7 belongs to both First and Second, and the earlier entry wins; 9 and 0 match nothing and give
  // an empty name.
  const std::pair<DISPID, const char*> cases[] = {{7, "First"}, {8, "Other"}, {9, ""}, {0, ""}};
  for (const auto& [id, name] : cases) EXPECT_EQ(sink.EventName(id), name) << id;
}

struct Received {
  TEventDispatch* sender = nullptr;
  DISPID id = 0;
  std::string name;
  // Neither starting bound can come from an event's array, which begins at 0 and ends at -1 or
  // above.
  std::int32_t lower = -1;
  std::int32_t upper = -2;
  std::vector<std::string> params;
  int calls = 0;
};

// The handler keeps a reference to r, so r must be alive for each event delivered; tests reset it
// by assignment and leave the handler in place.
TEventHandler Recorder(Received& r) {
  return [&r](TEventDispatch& sender, DISPID id, const Variant& params) {
    ++r.calls;
    r.sender = &sender;
    r.id = id;
    // The event carries only an identifier, so the name is asked of the sender during the call.
    r.name = sender.EventName(id);
    const SafeArray& array = params.AsArray();
    r.lower = array.LowerBound();
    r.upper = array.UpperBound();
    r.params.clear();
    // The upper bound is inclusive; without arguments it is -1 and the loop does not run.
    for (std::int32_t i = array.LowerBound(); i <= array.UpperBound(); ++i) {
      r.params.push_back(array.At(i).AsText());
    }
  };
}

TEST_F(EventDispatchTest, EventsReachTheHandlerWithArgumentsInOrder) {
  struct Case {
    DISPID id;
    std::vector<Variant> args;
    const char* name;
    std::vector<std::string> params;
  };
  const Case cases[] = {
      {fake::kChanged, {"a", "b", "c"}, "Changed", {"a", "b", "c"}},
      {fake::kChanged, {1, 2.5, true}, "Changed", {"1", "2.5", "True"}},
      {fake::kStarted, {}, "Started", {}},
      {42, {"x"}, "", {"x"}},  // an identifier outside the table still reaches the handler
  };
  const auto app = MakeObject<FakeApp>();
  TEventDispatch sink(app.Get());
  Received r;
  sink.OnEvent = Recorder(r);
  sink.SetConnected(true);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    r = Received{};
    // Arguments cross the connection point last first, so getting a, b, c here shows that the sink
    // turned the block round.
    EXPECT_EQ(app->Point().Fire(c.id, c.args), S_OK);
    EXPECT_EQ(r.calls, 1);
    EXPECT_EQ(r.sender, &sink);
    EXPECT_EQ(r.id, c.id);
    EXPECT_EQ(r.name, c.name);
    EXPECT_EQ(r.lower, 0);
    // The array starts at 0: three arguments end at 2, and none end at -1.
    EXPECT_EQ(r.upper, static_cast<std::int32_t>(c.params.size()) - 1);
    EXPECT_EQ(r.params, c.params);
  }
}

TEST_F(EventDispatchTest, OnlyMethodCallsAreEvents) {
  struct Case {
    WORD flags;
    HRESULT result;
    int calls;
  };
  // The method bit among the flags is enough to make an event; property flags alone are refused.
  const Case cases[] = {
      {DISPATCH_PROPERTYGET, DISP_E_MEMBERNOTFOUND, 0},
      {DISPATCH_PROPERTYPUT, DISP_E_MEMBERNOTFOUND, 0},
      {DISPATCH_PROPERTYPUTREF, DISP_E_MEMBERNOTFOUND, 0},
      {DISPATCH_METHOD, S_OK, 1},
      {DISPATCH_METHOD | DISPATCH_PROPERTYGET, S_OK, 1},
  };
  // Invoke is called directly below, so the sink needs no source or connection.
  TEventDispatch sink(nullptr);
  Received r;
  sink.OnEvent = Recorder(r);
  for (const Case& c : cases) {
    r = Received{};
    Variant args[] = {Variant("b"), Variant("a")};
    DISPPARAMS params{args, nullptr, 2, 0};
    // A marker text, to show that Invoke leaves the caller's result alone.
    Variant result("untouched");
    EXPECT_EQ(sink.Invoke(fake::kStarted, GUID_NULL, LOCALE_USER_DEFAULT, c.flags, &params,
                          &result, nullptr, nullptr),
              c.result)
        << c.flags;
    EXPECT_EQ(r.calls, c.calls) << c.flags;
    EXPECT_EQ(result.AsText(), "untouched");
  }
  // No handler: the event is taken and dropped.
  sink.OnEvent = nullptr;
  EXPECT_EQ(sink.Invoke(1, GUID_NULL, 0, DISPATCH_METHOD, nullptr, nullptr, nullptr, nullptr),
            S_OK);
}

TEST_F(EventDispatchTest, ConnectingTwiceAdvisesOnce) {
  const auto app = MakeObject<FakeApp>();
  TEventDispatch sink(app.Get());
  Received r;
  sink.OnEvent = Recorder(r);
  // The fake counts Advise and Unadvise calls, which shows whether a repeated request gets past
  // the sink.
  fake::FakeConnectionPoint& point = app->Point();

  sink.SetConnected(true);
  sink.SetConnected(true);
  EXPECT_EQ(point.adviseCalls, 1);
  EXPECT_TRUE(sink.Connected());
  EXPECT_NE(sink.Cookie(), 0u);

  sink.SetConnected(false);
  sink.SetConnected(false);
  EXPECT_EQ(point.unadviseCalls, 1);
  EXPECT_FALSE(sink.Connected());
  EXPECT_EQ(sink.Cookie(), 0u);
  app->Fire(fake::kStarted, {});
  EXPECT_EQ(r.calls, 0);
}

TEST_F(EventDispatchTest, DisconnectingWithCookieZeroOnlyClearsConnected) {
  FakeOptions options;
  // The fake accepts the sink but hands out cookie 0, so being connected and having a nonzero
  // cookie come apart.
  options.zeroCookie = true;
  const auto app = MakeObject<FakeApp>(options);
  TEventDispatch sink(app.Get());
  sink.SetConnected(true);
  ASSERT_TRUE(sink.Connected());
  ASSERT_EQ(sink.Cookie(), 0u);
  sink.SetConnected(false);
  EXPECT_FALSE(sink.Connected());
  EXPECT_EQ(app->Point().unadviseCalls, 0);
  // The fake keeps the sink attached; detach it before the sink goes.
  app->Point().Unadvise(1);
}

TEST_F(EventDispatchTest, RefusedAdviseLeavesTheSinkUnconnected) {
  FakeOptions options;
  options.refuseAdvise = true;
  const auto app = MakeObject<FakeApp>(options);
  TEventDispatch sink(app.Get());
  sink.SetConnected(true);
  // Connected follows the outcome of Advise, not the request.
  EXPECT_FALSE(sink.Connected());
  EXPECT_EQ(sink.Cookie(), 0u);
}

TEST_F(EventDispatchTest, DestroyingAConnectedSinkUnadvises) {
  const auto app = MakeObject<FakeApp>();
  auto sink = std::make_unique<TEventDispatch>(app.Get());
  sink->SetConnected(true);
  sink.reset();
  EXPECT_EQ(app->Point().unadviseCalls, 1);
  EXPECT_EQ(app->Point().SinkCount(), 0u);
  // The handler's sink no longer exists; had it stayed attached, this call would go through a
  // dangling pointer.
  EXPECT_EQ(app->Fire(fake::kStarted, {}), S_OK);
}

TEST_F(EventDispatchTest, AFailingHandlerIsAnsweredWithAResultCode) {
  struct Case {
    const char* what;
    std::function<void()> fail;
    HRESULT scode;
    std::string description;
  };
  // An automation error keeps its code and text, a standard exception keeps its text under E_FAIL,
  // and another thrown type gets the general text for E_FAIL.
  const Case cases[] = {
      {"automation error", [] { throw AutomationError(E_INVALIDARG, "bad slide"); }, E_INVALIDARG,
       "bad slide"},
      {"standard exception", [] { throw std::runtime_error("broken"); }, E_FAIL, "broken"},
      {"anything else", [] { throw 7; }, E_FAIL, ResultText(E_FAIL)},
  };
  const auto app = MakeObject<FakeApp>();
  TEventDispatch sink(app.Get());
  sink.SetConnected(true);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    sink.OnEvent = [&c](TEventDispatch&, DISPID, const Variant&) { c.fail(); };
    // An argument holding an object: the params array is released all the same.
    EXPECT_EQ(app->Fire(fake::kChanged, {Variant(app.Get()), "b", "c"}), DISP_E_EXCEPTION);
    Variant args[] = {Variant("x")};
    // Invoked directly this time, because Fire returns only the result code and not the EXCEPINFO
    // record.
    DISPPARAMS params{args, nullptr, 1, 0};
    EXCEPINFO info;
    EXPECT_EQ(sink.Invoke(fake::kStarted, GUID_NULL, 0, DISPATCH_METHOD, &params, nullptr, &info,
                          nullptr),
              DISP_E_EXCEPTION);
    EXPECT_EQ(info.scode, c.scode);
    EXPECT_EQ(info.bstrDescription, c.description);
  }
}

TEST_F(EventDispatchTest, AnswersItsInterfacesWithoutCounting) {
  const auto app = MakeObject<FakeApp>();
  TEventDispatch sink(app.Get());
  // The pointer handed out is compared with the IDispatch address, which need not equal that of
  // the whole sink.
  IDispatch* self = &sink;
  // The sink answers the event interface it discovered, since a connection point refuses sinks
  // that do not; another event interface is not answered.
  const std::pair<IID, bool> cases[] = {{IID_IDispatch, true},
                                        {IID_IUnknown, true},
                                        {fake::kAppEventsIid, true},
                                        {fake::kSharedEventsIid, false},
                                        {IID_IConnectionPoint, false}};
  for (const auto& [iid, answered] : cases) {
    // Starts non-null, so a refusal must be seen to clear it.
    void* object = &sink;
    EXPECT_EQ(sink.QueryInterface(iid, &object), answered ? S_OK : E_NOINTERFACE)
        << GuidToString(iid);
    EXPECT_EQ(object, answered ? static_cast<void*>(self) : nullptr);
  }
  // The count stays at 1 because the sink's owner ends its life, not its references. With real
  // counting these calls would give 2, 1 and 0.
  EXPECT_EQ(sink.AddRef(), 1u);
  EXPECT_EQ(sink.Release(), 1u);
  EXPECT_EQ(sink.Release(), 1u);

  UINT count = 5;
  EXPECT_EQ(sink.GetTypeInfoCount(&count), S_OK);
  EXPECT_EQ(count, 0u);
  ComPtr<ITypeInfo> info;
  EXPECT_EQ(sink.GetTypeInfo(0, LOCALE_SYSTEM_DEFAULT, info.Put()), DISP_E_BADINDEX);
  EXPECT_FALSE(info);
  const std::string_view name = "Started";
  DISPID id = 0;
  // Started is known to EventName, but it is not a member that callers can look up on the sink.
  EXPECT_EQ(sink.GetIDsOfNames(GUID_NULL, &name, 1, LOCALE_SYSTEM_DEFAULT, &id),
            DISP_E_UNKNOWNNAME);
}

}  // namespace
}  // namespace ComUtils
