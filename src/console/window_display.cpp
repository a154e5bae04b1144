// The window's display connection, kept apart: the X11 headers it needs define
// names (KeyPress, None, ...) that clash with the console's.
#include <SDL2/SDL_syswm.h>

#include "console/window_backend.h"

namespace console::window_backend {

int DisplayFd(SDL_Window* window) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!window || !SDL_GetWindowWMInfo(window, &info)) return -1;
#if defined(SDL_VIDEO_DRIVER_X11)
  if (info.subsystem == SDL_SYSWM_X11) return ConnectionNumber(info.info.x11.display);
#endif
  return -1;
}

}  // namespace console::window_backend
