// The headless back-end: no terminal (tests, pipes). Nothing is drawn, there are
// no keys, and the end of input counts as Enter for line input.
#include "console/console_backend.h"
#include "console/txcrt_internal.h"

namespace console {
namespace {

class HeadlessBackend : public Backend {
 public:
  const char* Name() const override { return "headless"; }
  void Open(std::uint32_t window) override { window_ = window; }
  bool InputExhausted() override {
    PostInputEvent(window_, InputEvent::Key(InputKind::KeyDown, VK_RETURN, 0));
    PostInputEvent(window_, InputEvent::Character(13, 0));
    return true;
  }

 private:
  std::uint32_t window_ = 0;
};

}  // namespace

Backend* CreateHeadlessBackend() { return new HeadlessBackend(); }

}  // namespace console
