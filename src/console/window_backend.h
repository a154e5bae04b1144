// The window back-end's insides that tests look at: the canvas, the renderer that
// shows it and the magnifier's source rectangle. Null when no window is open.
#pragma once

#include <SDL2/SDL.h>

#include "console/window_render.h"

namespace console::window_backend {

const window_render::Canvas* OpenCanvas();
const window_render::Glyphs* OpenGlyphs();
SDL_Window* OpenWindow();
SDL_Renderer* OpenRenderer();
// The source rectangle the magnifier shows now; empty when it is off.
window_render::Rect MagnifierShown();

// The descriptor of the window's display connection (X11), to wait on; -1 when
// the display gives none (the back-end then looks for events often).
int DisplayFd(SDL_Window* window);

}  // namespace console::window_backend
