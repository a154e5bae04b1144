// The presentation application shown on screen by LibreOffice: our own
// application does the reading and runs the show (its object model, its events,
// its keys and timings, so what is read is the same with either provider), and
// every move of its show is mirrored, before the move's event reaches the
// reader, on a real slide show that LibreOffice draws full screen, through the
// bridge process. A click on LibreOffice's show window comes back as an event
// of the bridge and becomes a command of our show, taken between commands.
// Should LibreOffice be missing, fail to start, or die, the mirror stops, the
// SlideShowDisplayLost event says why, and the show goes on where it stands.
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <utility>
#include <vector>

#include "automation/late_bound.h"
#include "platform/clock.h"
#include "platform/message_queue.h"
#include "platform/paths.h"
#include "platform/trace.h"
#include "presentation/application.h"
#include "presentation/office_bridge.h"

namespace presentation {

using namespace automation;

namespace {

constexpr int kPollMs = 100;

// The mirror of one application: the bridge and what it shows.
class Mirror : public std::enable_shared_from_this<Mirror> {
 public:
  explicit Mirror(OfficeShowOptions options) : options_(std::move(options)) {}
  ~Mirror() {
    StopPolling();
    bridge_.Stop();
  }

  // Our application's event, mirrored first, then handed to the reader's sinks.
  void OnEvent(DISPID id, const std::vector<Variant>& args) {
    const std::shared_ptr<Mirror> keep = shared_from_this();
    const Variant first = args.empty() ? Variant() : args.front();
    try {
      switch (id) {
        case kEventPresentationOpen: Open(first); break;
        case kEventSlideShowBegin: Show(); break;
        case kEventSlideShowNextSlide:
        case kEventSlideShowNextBuild: Goto(first); break;
        case kEventSlideShowEnd: EndShow(); break;
        default: break;
      }
    } catch (const AutomationError& e) {
      platform::Trace("office", e.what());  // the model's answer failed: nothing to mirror
    }
    const std::int32_t lost = std::exchange(lost_, 0);
    if (events) events->Fire(id, std::span<const Variant>(args.data(), args.size()));
    // Said after the event: a new slide's handling would drop what came before.
    if (lost != 0 && events) events->Fire(kEventSlideShowDisplayLost, {Variant(lost)});
  }

  ComPtr<IDispatch> inner;  // our application (not held: the outer object holds it)
  ComPtr<ConnectionPoint> events;

 private:
  bool Active() const { return state_ == State::kShowing || state_ == State::kOpen; }

  void Open(const Variant& presentation) {
    if (state_ != State::kIdle) return;  // one deck shown per application
    if (std::getenv("DISPLAY") == nullptr && std::getenv("WAYLAND_DISPLAY") == nullptr) {
      return Lost(kDisplayNone);
    }
    const std::string script = options_.bridge.empty()
                                   ? platform::DataRoot() + "/kelbris/kelbris-office-bridge.py"
                                   : options_.bridge;
    if (::access(script.c_str(), R_OK) != 0 || ::access(options_.python.c_str(), X_OK) != 0 ||
        !bridge_.Start({options_.python, script})) {
      return Lost(kDisplayMissing);
    }
    const int start_s = std::max(1, options_.start_timeout_ms / 1000);
    const auto started = bridge_.Request("{\"cmd\":\"start\",\"timeout\":" + std::to_string(start_s) + "}",
                                         options_.start_timeout_ms + 5000, true);
    if (!started || !started->Truth("ok")) {
      const std::string reason = started ? started->Text("reason") : std::string();
      return Lost(reason == "missing" ? kDisplayMissing : reason == "screen" ? kDisplayNone : kDisplayNotStarted);
    }
    const std::string file = Get(presentation, "FullName").AsText();
    const auto opened = bridge_.Request("{\"cmd\":\"open\",\"file_hex\":\"" + office::Hex(file) + "\"}",
                                        options_.open_timeout_ms, true);
    if (!opened || !opened->Truth("ok")) return Lost(kDisplayNotStarted);
    state_ = State::kOpen;
  }

  void Show() {
    if (state_ != State::kOpen) return;
    const auto shown = bridge_.Request("{\"cmd\":\"show\",\"monitor\":" + std::to_string(options_.monitor) +
                                           ",\"timeout\":" + std::to_string(options_.start_timeout_ms / 1000) + "}",
                                       options_.start_timeout_ms + 5000, true);
    if (!shown || !shown->Truth("ok")) return Lost(kDisplayNotStarted);
    state_ = State::kShowing;
    Poll();
  }

  void Goto(const Variant& window) {
    if (state_ != State::kShowing) return;
    const Variant view = Get(window, "View");
    const std::int32_t slide = Get(Get(view, "Slide"), "SlideIndex").AsInteger();
    const std::int32_t step = Call(view, "GetClickIndex").AsInteger();
    const auto moved = bridge_.Request("{\"cmd\":\"goto\",\"slide\":" + std::to_string(slide) +
                                           ",\"step\":" + std::to_string(step) + "}",
                                       options_.answer_timeout_ms);
    if (!moved || !moved->Truth("ok")) Lost(kDisplayDied);
  }

  void EndShow() {
    if (!Active()) return;
    state_ = State::kDone;
    StopPolling();
    bridge_.Stop(3000);  // the show and LibreOffice closed, nothing left running
  }

  // The mirror is gone for good; the reader hears why (after the event being
  // mirrored, when there is one).
  void Lost(std::int32_t reason, bool now = false) {
    state_ = State::kDone;
    StopPolling();
    bridge_.Stop();
    platform::Trace("office-lost", std::to_string(reason));
    if (!now) {
      lost_ = reason;
    } else if (events) {
      events->Fire(kEventSlideShowDisplayLost, {Variant(reason)});
    }
  }

  // Events of the bridge, looked at between commands.
  void Poll() {
    StopPolling();
    deadline_ = platform::msgq::SetDeadline(platform::MonotonicMs() + kPollMs, &Mirror::OnPoll, this);
  }
  void StopPolling() {
    if (deadline_ >= 0) platform::msgq::CancelDeadline(deadline_);
    deadline_ = -1;
  }
  static void OnPoll(void* ctx) {
    auto* self = static_cast<Mirror*>(ctx);
    self->deadline_ = -1;
    const std::shared_ptr<Mirror> keep = self->shared_from_this();
    self->TakeEvents();
    if (self->state_ == State::kShowing && self->deadline_ < 0) self->Poll();
  }

  void TakeEvents() {
    if (state_ != State::kShowing) return;
    if (!bridge_.Running()) return Lost(kDisplayDied, true);
    while (state_ == State::kShowing) {
      const std::optional<office::JsonLine> event = bridge_.TakeEvent();
      if (!event) return;
      const std::string name = event->Text("event");
      if (name == "died") return Lost(kDisplayDied, true);
      try {
        const Variant view = Get(Get(Get(inner, "ActivePresentation"), "SlideShowWindow"), "View");
        if (name == "ended") {
          Call(view, "Exit");
        } else if (name == "moved") {
          // A click on the show window: our show takes the step (the mirror then
          // puts LibreOffice where our show stands, should they count differently).
          const std::int32_t current = Get(Get(view, "Slide"), "SlideIndex").AsInteger();
          const long long slide = event->Number("slide");
          if (!event->Truth("build") && slide > 0 && slide < current) {
            Call(view, "Previous");
          } else {
            Call(view, "Next");
          }
        }
      } catch (const AutomationError& e) {
        platform::Trace("office", e.what());  // our show has ended meanwhile
      }
    }
  }

  enum class State { kIdle, kOpen, kShowing, kDone };
  OfficeShowOptions options_;
  office::Bridge bridge_;
  State state_ = State::kIdle;
  int deadline_ = -1;
  std::int32_t lost_ = 0;  // a reason to tell once the event being mirrored is told
};

// Receives our application's events for the mirror.
class InnerSink final : public Implements<IDispatch> {
 public:
  InnerSink(const IID& events, std::weak_ptr<Mirror> mirror) : events_(events), mirror_(std::move(mirror)) {}
  HRESULT GetTypeInfoCount(UINT* count) override {
    *count = 0;
    return S_OK;
  }
  HRESULT GetTypeInfo(UINT, LCID, ITypeInfo** info) override {
    *info = nullptr;
    return DISP_E_BADINDEX;
  }
  HRESULT GetIDsOfNames(const IID&, const std::string_view*, UINT, LCID, DISPID*) override {
    return DISP_E_UNKNOWNNAME;
  }
  HRESULT Invoke(DISPID id, const IID&, LCID, WORD flags, DISPPARAMS* params, Variant*, EXCEPINFO*,
                 UINT*) override {
    if ((flags & DISPATCH_METHOD) == 0) return DISP_E_MEMBERNOTFOUND;
    std::vector<Variant> args;
    for (UINT i = params != nullptr ? params->cArgs : 0; i > 0; --i) args.push_back(params->rgvarg[i - 1]);
    if (const std::shared_ptr<Mirror> mirror = mirror_.lock()) mirror->OnEvent(id, args);
    return S_OK;
  }

 protected:
  void* QueryOtherInterface(const IID& iid) override {
    return iid == events_ ? static_cast<IDispatch*>(this) : nullptr;
  }

 private:
  IID events_;
  std::weak_ptr<Mirror> mirror_;
};

// The application the reader holds: every member is our application's, the
// events come through the mirror.
class OfficeApplication final : public Implements<IDispatch, IConnectionPointContainer, IProvideClassInfo> {
 public:
  explicit OfficeApplication(const OfficeShowOptions& options)
      : inner_(CreatePresentationApplication()), mirror_(std::make_shared<Mirror>(options)) {
    mirror_->inner = inner_;
    const ComPtr<IProvideClassInfo> info = inner_.As<IProvideClassInfo>();
    const ComPtr<IConnectionPointContainer> container = inner_.As<IConnectionPointContainer>();
    events_iid_ = EventsIid(info);
    mirror_->events = MakeObject<ConnectionPoint>(events_iid_);
    if (container && container->FindConnectionPoint(events_iid_, inner_point_.Put()) == S_OK) {
      const ComPtr<InnerSink> sink = MakeObject<InnerSink>(events_iid_, mirror_);
      if (inner_point_->Advise(static_cast<IDispatch*>(sink.Get()), &cookie_) != S_OK) cookie_ = 0;
    }
  }
  ~OfficeApplication() override {
    if (inner_point_ && cookie_ != 0) inner_point_->Unadvise(cookie_);
    mirror_->events = nullptr;
  }

  HRESULT GetTypeInfoCount(UINT* count) override { return inner_->GetTypeInfoCount(count); }
  HRESULT GetTypeInfo(UINT index, LCID lcid, ITypeInfo** info) override {
    return inner_->GetTypeInfo(index, lcid, info);
  }
  HRESULT GetIDsOfNames(const IID& iid, const std::string_view* names, UINT count, LCID lcid,
                        DISPID* ids) override {
    return inner_->GetIDsOfNames(iid, names, count, lcid, ids);
  }
  HRESULT Invoke(DISPID id, const IID& iid, LCID lcid, WORD flags, DISPPARAMS* params, Variant* result,
                 EXCEPINFO* excepInfo, UINT* argErr) override {
    return inner_->Invoke(id, iid, lcid, flags, params, result, excepInfo, argErr);
  }

  HRESULT FindConnectionPoint(const IID& iid, IConnectionPoint** point) override {
    if (point == nullptr) return E_POINTER;
    *point = nullptr;
    if (iid != events_iid_ || !mirror_->events) return CONNECT_E_NOCONNECTION;
    ComPtr<IConnectionPoint>(mirror_->events).CopyTo(point);
    return S_OK;
  }
  HRESULT GetClassInfo(ITypeInfo** info) override {
    const ComPtr<IProvideClassInfo> inner = inner_.As<IProvideClassInfo>();
    if (!inner) return E_NOTIMPL;
    return inner->GetClassInfo(info);
  }

 protected:
  void* QueryOtherInterface(const IID& iid) override {
    // Our application's own interface identifier is answered too.
    void* found = nullptr;
    if (inner_->QueryInterface(iid, &found) != S_OK || found == nullptr) return nullptr;
    static_cast<IUnknown*>(found)->Release();
    return static_cast<IDispatch*>(this);
  }

 private:
  // The default source interface of the coclass.
  static IID EventsIid(const ComPtr<IProvideClassInfo>& info) {
    ComPtr<ITypeInfo> coclass;
    if (!info || info->GetClassInfo(coclass.Put()) != S_OK) return IID{};
    TYPEATTR* attr = nullptr;
    if (coclass->GetTypeAttr(&attr) != S_OK || attr == nullptr) return IID{};
    IID found{};
    for (UINT j = 0; j < attr->cImplTypes; ++j) {
      int flags = 0;
      if (coclass->GetImplTypeFlags(j, &flags) != S_OK) continue;
      if ((flags & IMPLTYPEFLAG_FDEFAULT) == 0 || (flags & IMPLTYPEFLAG_FSOURCE) == 0) continue;
      HREFTYPE ref = 0;
      ComPtr<ITypeInfo> events;
      TYPEATTR* events_attr = nullptr;
      if (coclass->GetRefTypeOfImplType(j, &ref) == S_OK && coclass->GetRefTypeInfo(ref, events.Put()) == S_OK &&
          events->GetTypeAttr(&events_attr) == S_OK && events_attr != nullptr) {
        found = events_attr->guid;
        events->ReleaseTypeAttr(events_attr);
      }
      break;
    }
    coclass->ReleaseTypeAttr(attr);
    return found;
  }

  ComPtr<IDispatch> inner_;
  std::shared_ptr<Mirror> mirror_;
  IID events_iid_{};
  ComPtr<IConnectionPoint> inner_point_;
  DWORD cookie_ = 0;
};

}  // namespace

ComPtr<IDispatch> CreateOfficeApplication(const OfficeShowOptions& options) {
  return MakeObject<OfficeApplication>(options);
}

void RegisterOfficeApplication(const OfficeShowOptions& options) {
  RegisterOleClass(kApplicationProgId,
                   [options]() -> ComPtr<IDispatch> { return MakeObject<OfficeApplication>(options); });
}

}  // namespace presentation
