// The application object with its type library, connection point and class
// information; the application's state (open presentations, the show) and the
// events it fires; registration under the programmatic identifier.
#include "presentation/application.h"

#include <algorithm>
#include <filesystem>

#include "platform/cp1252_literal.h"
#include "presentation/legacy.h"
#include "presentation/object_model.h"

namespace presentation {

using namespace automation;
using namespace platform::literals;

namespace {

// Offers an application as an automation object: it answers property and method calls, describes
// itself through a type library and hands out the connection point its events go through. Each
// object makes its own AppState, which holds the open decks in opening order and at most one
// current show. Open, Close and Run change that state, and Fire sends the events. The state must
// be owned by a shared_ptr, because Fire and the event arguments call shared_from_this.
constexpr GUID Id(std::uint8_t n) {
  return GUID{0x6B454C42, 0x5250, 0x4E54, {0x80, 0x4B, 0x45, 0x4C, 0x42, 0x52, 0x49, n}};
}

constexpr GUID kLibraryId = Id(1);
constexpr IID kApplicationIid = Id(2);
constexpr IID kEventsIid = Id(3);
constexpr CLSID kApplicationClsid = Id(4);

// Members of the application's default interface.
constexpr DISPID kVisible = 1, kPresentations = 2, kActivePresentation = 3, kQuit = 4;

// The names and ids repeat those given to Members() in ApplicationObject's constructor and must
// agree with them, since a client bound through this library calls by the ids it finds here. The
// coclass marks the events interface as the default source, which tells a client what to sink.
ComPtr<ITypeLib> MakeTypeLib() {
  return CreateTypeLib(
      {"KelbrisPresentation",
       kLibraryId,
       {
           Dispinterface("_Application", kApplicationIid,
                         {{"Visible", kVisible, INVOKE_PROPERTYGET},
                          {"Visible", kVisible, INVOKE_PROPERTYPUT, 1},
                          {"Presentations", kPresentations, INVOKE_PROPERTYGET},
                          {"ActivePresentation", kActivePresentation, INVOKE_PROPERTYGET},
                          {"Quit", kQuit, INVOKE_FUNC}}),
           Dispinterface("EApplication", kEventsIid,
                         {{"PresentationOpen", kEventPresentationOpen, INVOKE_FUNC, 1},
                          {"SlideShowBegin", kEventSlideShowBegin, INVOKE_FUNC, 1},
                          {"SlideShowNextBuild", kEventSlideShowNextBuild, INVOKE_FUNC, 1},
                          {"SlideShowNextSlide", kEventSlideShowNextSlide, INVOKE_FUNC, 1},
                          {"SlideShowEnd", kEventSlideShowEnd, INVOKE_FUNC, 1},
                          {"PresentationClose", kEventPresentationClose, INVOKE_FUNC, 1},
                          {"PresentationConverting", kEventPresentationConverting, INVOKE_FUNC, 1},
                          {"SlideShowNoSuchSlide", kEventSlideShowNoSuchSlide, INVOKE_FUNC, 1},
                          {"SlideShowDisplayLost", kEventSlideShowDisplayLost, INVOKE_FUNC, 1}}),
           Coclass("Application", kApplicationClsid,
                   {{kApplicationIid, IMPLTYPEFLAG_FDEFAULT},
                    {kEventsIid, IMPLTYPEFLAG_FDEFAULT | IMPLTYPEFLAG_FSOURCE}}),
       }});
}

ComPtr<ITypeInfo> InfoOf(const ComPtr<ITypeLib>& lib, const GUID& guid) {
  ComPtr<ITypeInfo> info;
  lib->GetTypeInfoOfGuid(guid, info.Put());
  return info;
}

class ApplicationObject final : public DispatchObject<IConnectionPointContainer, IProvideClassInfo> {
 public:
  explicit ApplicationObject(ComPtr<ITypeLib> lib)
      : DispatchObject(kApplicationIid, InfoOf(lib, kApplicationIid)),
        lib_(std::move(lib)),
        state_(std::make_shared<detail::AppState>()) {
    state_->events = MakeObject<ConnectionPoint>(kEventsIid);
    // Reads as -1 or 0, the Automation values for true and false, carried in a 32-bit integer.
    Members().Property(
        "Visible", kVisible,
        [this](Arguments) { return Variant(static_cast<std::int32_t>(state_->visible ? -1 : 0)); },
        [this](Arguments, const Variant& v) { state_->visible = v.AsBool(); });
    Members().Property("Presentations", kPresentations,
                       [this](Arguments) { return detail::NewPresentations(state_); });
    // The active presentation is the one opened last, whichever is being shown: after opening A
    // and then B it is B, and once B is closed it is A.
    Members().Property("ActivePresentation", kActivePresentation, [this](Arguments) {
      if (state_->decks.empty()) throw AutomationError(E_FAIL, std::string("nenhuma apresentação aberta"_cp1252));
      return detail::NewPresentation(state_, state_->decks.back());
    });
    Members().Method("Quit", kQuit, Arity(), [this](Arguments) {
      state_->Quit();
      return Variant();
    });
  }

  // The state is shared and can outlive this object; with events cleared, later Fire calls do
  // nothing.
  ~ApplicationObject() override { state_->events = nullptr; }

  HRESULT Invoke(DISPID id, const IID& iid, LCID lcid, WORD flags, DISPPARAMS* params,
                 Variant* result, EXCEPINFO* excepInfo, UINT* argErr) override {
    return detail::InvokeAnyCallKind<DispatchObject<IConnectionPointContainer, IProvideClassInfo>>(
        *this, id, iid, lcid, flags, params, result, excepInfo, argErr);
  }

  HRESULT FindConnectionPoint(const IID& iid, IConnectionPoint** point) override {
    if (point == nullptr) return E_POINTER;
    *point = nullptr;
    if (iid != kEventsIid || !state_->events) return CONNECT_E_NOCONNECTION;
    ComPtr<IConnectionPoint>(state_->events).CopyTo(point);
    return S_OK;
  }

  HRESULT GetClassInfo(ITypeInfo** info) override {
    if (info == nullptr) return E_POINTER;
    *info = nullptr;
    // Hands out the coclass's information, not the default interface's, because the coclass entry
    // names both the default and the event interface.
    return lib_->GetTypeInfoOfGuid(kApplicationClsid, info);
  }

 private:
  ComPtr<ITypeLib> lib_;
  std::shared_ptr<detail::AppState> state_;
};

}  // namespace

namespace detail {

AppState::AppState() = default;

AppState::~AppState() {
  // The show was given a raw pointer to this state and is itself shared, so it may live longer;
  // detaching cuts that link.
  if (show_) show_->Detach();
}

// The deck joins the list only after its model has loaded, so a failed open leaves the list
// unchanged and fires no open event.
std::shared_ptr<OpenDeck> AppState::Open(const std::string& file) {
  auto deck = std::make_shared<OpenDeck>();
  // A conversion's progress goes out as an event while the file is opened.
  struct ProgressAsEvents {
    explicit ProgressAsEvents(AppState& state) {
      SetConversionProgress([&state](int seconds) { state.Fire(kEventPresentationConverting, Variant(seconds)); });
    }
    // Runs on a throw as well, so no callback holding a reference to the state stays installed
    // after the open.
    ~ProgressAsEvents() { SetConversionProgress({}); }
  };
  try {
    const ProgressAsEvents progress(*this);
    auto model = std::make_shared<Presentation>(OpenPresentation(file));
    deck->loop = model->loop;
    deck->use_timings = model->use_timings;
    deck->model = std::move(model);
  } catch (const OpenError& e) {
    throw AutomationError(E_FAIL, e.message());
  }
  std::error_code error;
  const std::filesystem::path absolute = std::filesystem::absolute(file, error);
  // Purely textual clean-up: in /d, "x/../a" becomes "/d/a" without resolving symbolic links. If
  // no absolute path can be had, the name stays as given.
  deck->full_name = error ? file : absolute.lexically_normal().string();
  decks.push_back(deck);
  Fire(kEventPresentationOpen, NewPresentation(shared_from_this(), deck));
  return deck;
}

void AppState::Close(const std::shared_ptr<OpenDeck>& deck) {
  const auto found = std::find(decks.begin(), decks.end(), deck);
  // A deck no longer in the list is ignored, so closing it twice ends no show and fires no second
  // event.
  if (found == decks.end()) return;
  if (ShowOf(*deck)) show_->Exit();
  decks.erase(found);
  Fire(kEventPresentationClose, NewPresentation(shared_from_this(), deck));
}

void AppState::Quit() {
  // Close erases from decks, so the loop walks a copy, last opened first: A, B, C close as C, B,
  // A.
  const auto open = decks;
  for (auto it = open.rbegin(); it != open.rend(); ++it) Close(*it);
  visible = false;
}

void AppState::Run(const std::shared_ptr<OpenDeck>& deck) {
  // Restarting keeps the options the show was created with; changes to the deck's settings reach
  // only a newly created show.
  if (show_ && show_->Running() && show_deck_ == deck) {
    show_->Start();  // starts again at the first slide
    return;
  }
  if (show_) {
    // Exit comes before Detach and before show_deck_ changes, so an end reported here still names
    // the old deck.
    if (show_->Running()) show_->Exit();
    show_->Detach();  // an end still waiting for a running command is dropped
  }
  show_deck_ = deck;
  ShowOptions options;
  options.loop = deck->loop;
  options.use_timings = deck->use_timings;
  options.wait_for_reading = deck->wait_for_reading;
  show_ = std::make_shared<SlideShow>(deck->model, this, options);
  // Started only once show_ and show_deck_ are set, because the show events build their arguments
  // from them.
  show_->Start();
}

// A finished show stays in show_ but is not returned here; decks are compared by address, not by
// file.
std::shared_ptr<SlideShow> AppState::ShowOf(const OpenDeck& deck) const {
  return show_ && show_->Running() && show_deck_.get() == &deck ? show_ : nullptr;
}

Variant AppState::ShowWindow() { return NewShowWindow(shared_from_this(), show_deck_, show_); }

void AppState::Fire(DISPID id, const Variant& arg) {
  // The sinks may release every object of the application while they run.
  const std::shared_ptr<AppState> self = shared_from_this();
  // A local reference keeps the connection point alive should a sink drop the application, whose
  // destructor clears events.
  const ComPtr<ConnectionPoint> point = events;
  if (point) point->Fire(id, {arg});  // a sink's failure does not stop the others
}

void AppState::ShowBegin() { Fire(kEventSlideShowBegin, ShowWindow()); }
void AppState::NextSlide() { Fire(kEventSlideShowNextSlide, ShowWindow()); }
void AppState::NextBuild() { Fire(kEventSlideShowNextBuild, ShowWindow()); }
void AppState::NoSuchSlide(int number) { Fire(kEventSlideShowNoSuchSlide, Variant(number)); }
void AppState::ShowEnd() { Fire(kEventSlideShowEnd, NewPresentation(shared_from_this(), show_deck_)); }

}  // namespace detail

ComPtr<IDispatch> CreatePresentationApplication() {
  return MakeObject<ApplicationObject>(MakeTypeLib());
}

void RegisterPresentationApplication() {
  // Objects made by this factory share one type library, but each has its own state.
  ComPtr<ITypeLib> lib = MakeTypeLib();
  RegisterOleClass(kApplicationProgId, [lib]() -> ComPtr<IDispatch> {
    return MakeObject<ApplicationObject>(lib);
  });
}

void UnregisterPresentationApplication() { UnregisterOleClass(kApplicationProgId); }

}  // namespace presentation
