// Internal to the presentation module: the application's state shared by its
// automation objects, and the constructors of those objects.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "automation/automation.h"
#include "presentation/presentation.h"
#include "presentation/slide_show.h"

namespace presentation::detail {

// An open presentation with its show settings.
struct OpenDeck {
  std::shared_ptr<const Presentation> model;
  std::string full_name;  // absolute, the file system's bytes
  bool loop = false;
  bool use_timings = true;
  bool wait_for_reading = false;
};

// The application's state. Every object of the model holds it, so it lives as
// long as any of them; the show's events go out through `events`.
class AppState final : public std::enable_shared_from_this<AppState>, public ShowListener {
 public:
  AppState();
  ~AppState();

  // Opens a file (an automation error with the Portuguese reason on failure)
  // and fires PresentationOpen.
  std::shared_ptr<OpenDeck> Open(const std::string& file);
  void Close(const std::shared_ptr<OpenDeck>& deck);
  void Quit();
  // Starts (or restarts) the show of a deck.
  void Run(const std::shared_ptr<OpenDeck>& deck);
  // The running show of a deck; null when none.
  std::shared_ptr<SlideShow> ShowOf(const OpenDeck& deck) const;

  void ShowBegin() override;
  void NextSlide() override;
  void NextBuild() override;
  void ShowEnd() override;
  void NoSuchSlide(int number) override;

  bool visible = false;
  std::vector<std::shared_ptr<OpenDeck>> decks;
  automation::ComPtr<automation::ConnectionPoint> events;

 private:
  void Fire(automation::DISPID id, const automation::Variant& arg);
  automation::Variant ShowWindow();

  std::shared_ptr<SlideShow> show_;
  std::shared_ptr<OpenDeck> show_deck_;
};

// A collection of open presentations, a presentation and a show window.
automation::Variant NewPresentations(std::shared_ptr<AppState> state);
automation::Variant NewPresentation(std::shared_ptr<AppState> state, std::shared_ptr<OpenDeck> deck);
automation::Variant NewShowWindow(std::shared_ptr<AppState> state, std::shared_ptr<OpenDeck> deck,
                                  std::weak_ptr<SlideShow> show);

// Every object of the model answers a member whatever the call kind, as
// PowerPoint does: a method may be read as a property and a property called as
// a method. `Base` is the object's dispatch base class; a put is never retried.
template <class Base>
automation::HRESULT InvokeAnyCallKind(Base& object, automation::DISPID id, const automation::IID& iid,
                                      automation::LCID lcid, automation::WORD flags,
                                      automation::DISPPARAMS* params, automation::Variant* result,
                                      automation::EXCEPINFO* excepInfo, automation::UINT* argErr) {
  using namespace automation;
  HRESULT hr = object.Base::Invoke(id, iid, lcid, flags, params, result, excepInfo, argErr);
  if (hr == DISP_E_MEMBERNOTFOUND && (flags & (DISPATCH_PROPERTYPUT | DISPATCH_PROPERTYPUTREF)) == 0) {
    const WORD other = (flags & DISPATCH_METHOD) ? DISPATCH_PROPERTYGET : DISPATCH_METHOD;
    if ((flags & other) == 0) hr = object.Base::Invoke(id, iid, lcid, other, params, result, excepInfo, argErr);
  }
  return hr;
}

// Office's shape type number of a shape (msoTextBox 17, msoPicture 13, ...).
int OfficeShapeType(const Shape& shape);

}  // namespace presentation::detail
