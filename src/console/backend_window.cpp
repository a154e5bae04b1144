// The window back-end: the 80x25 console in a window of its own (SDL2), with the
// video settings' font and cell size, the colour map on the fixed palette, slow
// scrolling, the opening size, the mouse magnifier, the clipboard and key
// releases for six-key Braille input. The cells are painted on a canvas (only
// those that changed) and the canvas is shown in the window once per pump.
#include <SDL2/SDL.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <deque>
#include <string>
#include <vector>

#include "console/alt_keys.h"
#include "console/console_backend.h"
#include "console/txcrt_internal.h"
#include "console/window_backend.h"
#include "console/window_font.h"
#include "console/window_keys.h"
#include "console/window_render.h"
#include "platform/clock.h"
#include "platform/cp1252.h"
#include "platform/message_queue.h"

namespace console {
namespace {

// Most input events held while the key queue is full; beyond that SDL's own
// queue holds the rest until the program takes keys.
constexpr std::size_t kHeldLimit = 4096;
// How often events are looked for when the display gives no descriptor to wait on.
constexpr std::uint64_t kPollMs = 20;

class WindowBackend;
// The back-end whose window is open: set late in Open, once the window, renderer and canvas exist,
// and cleared by Close. The window_backend functions at the end read it and give null or an empty
// rectangle when there is none.
WindowBackend* g_open = nullptr;

// Output goes from Present to canvas_, from there to texture_, and then to the window. Input goes
// from SDL's queue through HandleEvent into held_, and PostHeld moves it on as the key queue has
// room. Refusal has to run before WorkArea and Open, because it starts SDL's video and sets
// video_, without which both decline.
class WindowBackend : public Backend {
 public:
  explicit WindowBackend(bool echo) : echo_(echo) {}
  ~WindowBackend() override {
    // The window and renderer have to go before the video subsystem they live in. A second Close
    // is harmless, as open_ and echo_ are already false by then.
    Close();
    if (video_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
  }

  const char* Name() const override { return "window"; }

  // The window needs a display and a monospaced font.
  std::string Refusal() const override {
    // The check runs once and its answer is kept in refusal_, so later calls neither start SDL
    // again nor look for fonts again. The members it changes are mutable because the method is
    // const.
    if (!prepared_) {
      prepared_ = true;
      // The platform layer reads the signals; SDL must not take them.
      SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
      if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        refusal_ = std::string("Não foi possível abrir a janela (") + SDL_GetError() +
                   "): o console segue no modo de texto.";
        return refusal_;
      }
      video_ = true;
      // Drivers that show nothing are taken only when asked for by name.
      const char* driver = SDL_GetCurrentVideoDriver();
      const char* asked = SDL_getenv("SDL_VIDEODRIVER");
      if ((!asked || !*asked) && driver && (SDL_strcmp(driver, "offscreen") == 0 || SDL_strcmp(driver, "dummy") == 0)) {
        refusal_ = "Não foi possível abrir a janela (não há tela gráfica): o console segue no modo de texto.";
        // Clearing video_ along with the subsystem keeps the destructor from quitting it twice and
        // makes Open return without a window.
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        video_ = false;
        return refusal_;
      }
      if (window_font::FindFont(window_font::kFallbackFace, 400).path.empty()) {
        refusal_ = "Nenhuma fonte de espaçamento fixo foi encontrada: o console segue no modo de texto.";
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        video_ = false;
      }
    }
    return refusal_;
  }

  // The rectangle is also kept in work_, which SetVideoSettings and Open use to size cells and
  // window. On failure work_ keeps its earlier value, at first 1024x734.
  bool WorkArea(std::int32_t& width, std::int32_t& height) override {
    SDL_Rect r{};
    if (!video_ || SDL_GetDisplayUsableBounds(0, &r) != 0 || r.w <= 0 || r.h <= 0) return false;
    width = r.w;
    height = r.h;
    work_ = r;
    return true;
  }

  void SetVideoSettings(const TxCrt::VideoSettings& v) override {
    // The size is checked against work_, so WorkArea should be asked first. Cell size and font
    // take effect when Open builds the window and glyphs, so settings given later do not change an
    // open one.
    const window_font::CellSize cell = window_font::CheckCellSize(v.char_width, v.char_height, work_.w, work_.h);
    cell_w_ = cell.width;
    cell_h_ = cell.height;
    AddNotice(cell.notice);
    const window_font::FontChoice font = window_font::FindFont(v.font_face, v.font_weight);
    font_path_ = font.path;
    AddNotice(font.notice);
    slow_scroll_ = v.slow_scroll;
    maximized_ = v.open_maximized;
    // A factor of 0 counts as not given and becomes 2.
    magnify_ = v.magnify_factor ? v.magnify_factor : 2;
  }

  void Open(std::uint32_t window) override {
    window_ = window;
    // window_ is stored before this test, so a repeated Open redirects later messages to the new
    // handle but leaves the window as it is.
    if (open_ || !video_) return;
    if (cell_w_ <= 0) {  // no settings were given: the size the work area gives
      const window_font::CellSize cell = window_font::SizeFromWorkArea(work_.w, work_.h);
      cell_w_ = std::max(cell.width, 8);
      cell_h_ = std::max(cell.height, 16);
    }
    if (font_path_.empty()) font_path_ = window_font::FindFont(window_font::kFallbackFace, 400).path;
    const std::string title = title_.empty() ? "KELBRIS" : title_;
    // Created hidden, so that nothing shows until the size limits, canvas and texture are ready;
    // SDL_ShowWindow below reveals it.
    win_ = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED,
                            window_render::kColumns * cell_w_, window_render::kRows * cell_h_,
                            SDL_WINDOW_HIDDEN | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (!win_) {
      std::fprintf(stderr, "Não foi possível criar a janela: %s\n", SDL_GetError());
      return;
    }
    renderer_ = SDL_CreateRenderer(win_, -1, 0);
    // Flags 0 let SDL choose a driver; if that fails, software drawing is tried before giving up.
    if (!renderer_) renderer_ = SDL_CreateRenderer(win_, -1, SDL_RENDERER_SOFTWARE);
    if (!renderer_) {
      std::fprintf(stderr, "Não foi possível desenhar na janela: %s\n", SDL_GetError());
      // With open_ still false, Present goes on recording characters and Close can still echo
      // them, but nothing is drawn.
      SDL_DestroyWindow(win_);
      win_ = nullptr;
      return;
    }
    SDL_SetWindowMinimumSize(win_, 16 * cell_w_, 4 * cell_h_);
    // The window may not outgrow the cells or the work area: cells 16 wide need 80 * 16 = 1280,
    // which a 1024-wide work area cuts to 1024.
    const int max_w = work_.w > 0 ? std::min(80 * cell_w_, work_.w) : 80 * cell_w_;
    const int max_h = work_.h > 0 ? std::min(25 * cell_h_, work_.h) : 25 * cell_h_;
    SDL_SetWindowMaximumSize(win_, max_w, max_h);
    // The scale is measured from the window and its renderer, so both must exist, and BuildCanvas
    // needs it to size the glyphs.
    scale_ = OutputScale();
    BuildCanvas();
    // Set before WatchEvents, since DrainEvents and the poll callback do nothing while open_ is
    // false.
    open_ = true;
    g_open = this;
    if (maximized_) SDL_MaximizeWindow(win_);
    SDL_ShowWindow(win_);
    SDL_StartTextInput();
    WatchEvents();
    for (const std::string& n : notices_) std::fprintf(stderr, "%s\n", n.c_str());
  }

  void Close() override {
    // Ahead of the open_ test because Present records characters even without a window. Clearing
    // echo_ makes the rows appear once, though the destructor calls Close again.
    if (echo_ && have_frame_) {
      WriteScreenRows(last_chars_);
      echo_ = false;
    }
    if (!open_) return;
    open_ = false;
    if (g_open == this) g_open = nullptr;
    if (watching_fd_) platform::msgq::DropInputFd();
    watching_fd_ = false;
    if (deadline_ >= 0) platform::msgq::CancelDeadline(deadline_);
    deadline_ = -1;
    held_.clear();
    SDL_StopTextInput();
    // Textures belong to the renderer and the renderer to the window, so they go in that order;
    // destroying the renderer frees its textures, and touching them afterwards would use freed
    // memory.
    if (snapshot_) SDL_DestroyTexture(snapshot_);
    if (texture_) SDL_DestroyTexture(texture_);
    SDL_DestroyRenderer(renderer_);
    SDL_DestroyWindow(win_);
    snapshot_ = texture_ = nullptr;
    renderer_ = nullptr;
    win_ = nullptr;
  }

  void Present(const std::uint8_t* chars, const std::uint8_t* attrs, int cursor_column, int cursor_row,
               bool cursor_visible) override {
    // Copied before the open_ test, so that Close has the last screen to echo even when no window
    // could be made.
    std::memcpy(last_chars_, chars, sizeof last_chars_);
    have_frame_ = true;
    if (!open_) return;
    window_render::Update(canvas_, glyphs_, chars, attrs);
    cursor_col_ = cursor_column;
    cursor_row_ = cursor_row;
    cursor_visible_ = cursor_visible;
    UploadDamage();
    // While magnifying, the canvas and texture still follow the program, but the window keeps
    // showing the snapshot; EndMagnifier brings the newer picture up.
    if (!magnifying_) ShowCanvas();
    WakeForPendingEvents();
  }

  void ScrollUp(std::uint8_t fill_attr, bool slow) override {
    // Slow scrolling needs both the caller's request and the user's setting; otherwise the move is
    // left to the next Present.
    if (open_ && slow && slow_scroll_) window_render::ScrollUp(canvas_, fill_attr);
  }
  void RepaintAll() override { window_render::Invalidate(canvas_); }

  void SetColourMap(const std::uint8_t map[16]) override { window_render::SetColourMap(canvas_, map); }

  void SetTitle(std::string_view cp1252_title) override {
    title_ = platform::Cp1252ToUtf8(cp1252_title);
    ShowTitle();
  }

  void Notice(std::string_view utf8_line) override {
    notice_ = utf8_line;
    ShowTitle();
  }

  void Bell() override {
    if (win_) SDL_FlashWindow(win_, SDL_FLASH_BRIEFLY);
  }

  void SetSystemClipboard(std::string_view utf8) override {
    // SDL wants a zero-terminated string, which a string_view does not promise, hence the copy.
    if (video_) SDL_SetClipboardText(std::string(utf8).c_str());
  }

  bool GetSystemClipboard(std::string& utf8) override {
    if (!video_ || !SDL_HasClipboardText()) return false;
    char* text = SDL_GetClipboardText();
    if (!text) return false;
    utf8 = text;
    // SDL allocated the text, so it is copied first and then returned with SDL's own free.
    SDL_free(text);
    return true;
  }

  bool SetKeyReleases(bool on) override {
    // Nothing is switched at the display: the flag is just handed to KeyEvents with each key. It
    // stays false without an open window, and the result tells the caller so.
    releases_ = on && open_;
    return releases_;
  }

  bool ReleaseInput(int room) override {
    in_flight_ = 0;  // the console has handled everything posted so far
    // Fresh events are drained before posting, so they join the end of held_ and use the same
    // room, in the order they arrived.
    DrainEvents();
    return PostHeld(room);
  }

  std::string TakeSpokenNotice() override {
    // Each call hands out one notice, in the order added, then empty strings. The list itself
    // stays whole; only spoken_ advances.
    if (spoken_ >= notices_.size()) return {};
    return notices_[spoken_++];
  }

  // For tests.
  const window_render::Canvas& canvas() const { return canvas_; }
  const window_render::Glyphs& glyphs() const { return glyphs_; }
  SDL_Window* sdl_window() const { return win_; }
  SDL_Renderer* renderer() const { return renderer_; }
  window_render::Rect magnifier_shown() const { return magnifying_ ? magnifier_src_ : window_render::Rect{}; }

 private:
  // Lets alt_keys::Map write straight into held_, where one key may become two events.
  struct HeldSink final : term_input::Sink {
    WindowBackend* self;
    explicit HeldSink(WindowBackend* s) : self(s) {}
    void Event(const InputEvent& ev) override { self->held_.push_back(ev); }
  };

  void AddNotice(const std::string& n) {
    if (!n.empty()) notices_.push_back(n);
  }

  void ShowTitle() {
    if (!win_) return;
    // The window has no line outside its cells, so the notice follows the title: "Editor" with
    // notice "Aviso" shows as "Editor - Aviso".
    const std::string t = notice_.empty() ? title_ : title_ + " - " + notice_;
    SDL_SetWindowTitle(win_, t.c_str());
  }

  // Device pixels per window point (2 on a HiDPI screen that scales windows).
  int OutputScale() const {
    int ww = 0, wh = 0, ow = 0, oh = 0;
    SDL_GetWindowSize(win_, &ww, &wh);
    if (SDL_GetRendererOutputSize(renderer_, &ow, &oh) != 0 || ww <= 0) return 1;
    // Adding half of ww rounds to the nearest whole number: 1920 pixels over 1280 points give
    // (1920 + 640) / 1280 = 2, while 1600 over 1280 give 1. The result stays within 1 to 4.
    return std::clamp((ow + ww / 2) / ww, 1, 4);
  }

  // Glyphs at the output's scale, the canvas and its texture.
  void BuildCanvas() {
    std::string error;
    if (!window_font::BuildGlyphs(font_path_, cell_w_, cell_h_, scale_, glyphs_, error)) {
      // The cells still show their colours; the text is spoken as ever.
      std::fprintf(stderr, "%s\n", error.c_str());
      glyphs_.cell_w = cell_w_ * scale_;
      glyphs_.cell_h = cell_h_ * scale_;
      glyphs_.ascent = glyphs_.cell_h - 2;
      // One blank mask for each of the 256 character codes; an 8x16 cell at scale 1 takes 256 * 8
      // * 16 = 32768 entries. The sizes are still set, so the canvas and caret keep their
      // geometry.
      glyphs_.masks.assign(static_cast<std::size_t>(256) * glyphs_.cell_w * glyphs_.cell_h, 0);
    }
    window_render::Configure(canvas_, glyphs_);
    // A texture's size is fixed when it is made, so a canvas of a new size needs a new one.
    if (texture_) SDL_DestroyTexture(texture_);
    texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING, canvas_.width,
                                 canvas_.height);
  }

  void UploadDamage() {
    const window_render::Rect d = window_render::TakeDamage(canvas_);
    if (!texture_ || d.w <= 0 || d.h <= 0) return;
    const SDL_Rect r{d.x, d.y, d.w, d.h};
    // Points at the damage's first pixel, while the pitch stays that of a whole canvas row at 4
    // bytes a pixel. On a canvas 640 wide, damage at x 8, y 16 starts at index 16 * 640 + 8 =
    // 10248 and the pitch is 2560.
    SDL_UpdateTexture(texture_, &r, canvas_.pixels.data() + static_cast<std::size_t>(d.y) * canvas_.width + d.x,
                      canvas_.width * 4);
  }

  // The canvas at the window's top-left (black beyond it), and the caret.
  void ShowCanvas() {
    if (!renderer_) return;
    int ow = 0, oh = 0;
    SDL_GetRendererOutputSize(renderer_, &ow, &oh);
    if (ow > canvas_.width || oh > canvas_.height) {  // black beyond the cells
      SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
      SDL_RenderClear(renderer_);
    }
    const SDL_Rect dst{0, 0, canvas_.width, canvas_.height};
    SDL_RenderCopy(renderer_, texture_, nullptr, &dst);
    // The caret shows only while the window has the focus. The range tests also guard the index
    // into canvas_.attrs below.
    if (cursor_visible_ && focused_ && cursor_col_ >= 0 && cursor_col_ < window_render::kColumns &&
        cursor_row_ >= 0 && cursor_row_ < window_render::kRows) {
      const window_render::Rect c = window_render::CaretRect(glyphs_, cursor_col_, cursor_row_);
      // The low four bits of the attribute are the text colour, so the caret matches the
      // character's: attribute 0x1E gives colour 14. The value is then split into red, green and
      // blue bytes, red highest.
      const std::uint32_t rgb =
          window_render::ColourRGB(canvas_, canvas_.attrs[cursor_row_ * window_render::kColumns + cursor_col_] & 15);
      SDL_SetRenderDrawColor(renderer_, rgb >> 16, (rgb >> 8) & 0xFF, rgb & 0xFF, 255);
      const SDL_Rect caret{c.x, c.y, c.w, c.h};
      SDL_RenderFillRect(renderer_, &caret);
    }
    SDL_RenderPresent(renderer_);
  }

  // The magnifier: a snapshot of the canvas, stretched from the source rectangle
  // that keeps the mouse point where it is.
  void StartMagnifier(int x, int y) {
    magnifying_ = true;
    // A texture apart from texture_, so that Present can go on updating that one while the
    // magnified picture stands still.
    snapshot_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STATIC, canvas_.width,
                                  canvas_.height);
    if (snapshot_) SDL_UpdateTexture(snapshot_, nullptr, canvas_.pixels.data(), canvas_.width * 4);
    ShowMagnified(x, y);
  }
  void ShowMagnified(int x, int y) {
    // The mouse comes in window points and the canvas is in device pixels: at scale 2, x 100 is
    // canvas column 200. The rectangle is recorded even when the snapshot could not be made.
    magnifier_src_ = window_render::MagnifierSource(x * scale_, y * scale_, magnify_, canvas_.width, canvas_.height);
    if (!snapshot_) return;
    const SDL_Rect src{magnifier_src_.x, magnifier_src_.y, magnifier_src_.w, magnifier_src_.h};
    const SDL_Rect dst{0, 0, canvas_.width, canvas_.height};
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderClear(renderer_);
    SDL_RenderCopy(renderer_, snapshot_, &src, &dst);
    SDL_RenderPresent(renderer_);
  }
  void EndMagnifier() {
    magnifying_ = false;
    if (snapshot_) SDL_DestroyTexture(snapshot_);
    snapshot_ = nullptr;
    ShowCanvas();
  }

  // Waiting: on the display's connection when it has one, else by looking often.
  void WatchEvents() {
    if (const int fd = window_backend::DisplayFd(win_); fd >= 0) {
      platform::msgq::SetInputFd(fd, OnReadable, this);
      watching_fd_ = true;
      return;
    }
    deadline_ = platform::msgq::SetDeadline(platform::MonotonicMs() + kPollMs, OnPollDeadline, this);
  }
  static void OnReadable(void* ctx) {
    auto* self = static_cast<WindowBackend*>(ctx);
    self->DrainEvents();
    self->PostHeldNow();
    // Too much held: the connection is not watched until the program takes keys
    // (a readable descriptor left unread would wake every wait at once).
    if (self->held_.size() >= kHeldLimit && self->watching_fd_) {
      platform::msgq::DropInputFd();
      self->watching_fd_ = false;
      self->fd_paused_ = true;
    }
  }
  static void OnPollDeadline(void* ctx) {
    auto* self = static_cast<WindowBackend*>(ctx);
    // The deadline has fired, so its number is forgotten before anything else; Close would
    // otherwise cancel one that is gone. Deadlines fire once, so the last line sets the next.
    self->deadline_ = -1;
    if (!self->open_) return;
    self->DrainEvents();
    self->PostHeldNow();
    self->deadline_ = platform::msgq::SetDeadline(platform::MonotonicMs() + kPollMs, OnPollDeadline, self);
  }
  // Drawing may have read events from the display into SDL's queue, where a wait
  // on the connection would not see them: a message wakes the next wait.
  void WakeForPendingEvents() {
    SDL_PumpEvents();
    // With held_ full no wake is sent: DrainEvents would take nothing, and each wait would end at
    // once for no gain.
    if (held_.size() < kHeldLimit && SDL_HasEvents(SDL_FIRSTEVENT, SDL_LASTEVENT))
      platform::msgq::PostMessage(window_, platform::WM_NULL, 0, 0);
  }

  // The limit is tested before SDL_PollEvent, because polling removes the event from SDL's queue
  // and it would then be lost. One SDL event can add several entries, so held_ may end slightly
  // above the limit.
  void DrainEvents() {
    if (!open_) return;
    SDL_Event e;
    while (held_.size() < kHeldLimit && SDL_PollEvent(&e)) HandleEvent(e);
  }

  void HandleEvent(const SDL_Event& e) {
    switch (e.type) {
      case SDL_QUIT:
        RequestClose();
        break;
      case SDL_WINDOWEVENT:
        if (e.window.windowID != SDL_GetWindowID(win_)) break;
        switch (e.window.event) {
          case SDL_WINDOWEVENT_CLOSE:
            RequestClose();
            break;
          case SDL_WINDOWEVENT_EXPOSED:
            if (magnifying_) break;
            ShowCanvas();
            break;
          case SDL_WINDOWEVENT_SIZE_CHANGED:
            if (const int s = OutputScale(); s != scale_) {  // moved to a screen of another density
              scale_ = s;
              BuildCanvas();
              // The rebuilt canvas has other dimensions and needs its cells drawn anew, so the
              // console is told through WM_SIZE, provided it has presented a frame before.
              if (have_frame_) platform::msgq::PostMessage(window_, platform::WM_SIZE, 0, 0);
            }
            if (!magnifying_) ShowCanvas();
            break;
          case SDL_WINDOWEVENT_FOCUS_GAINED:
            focused_ = true;
            // Focus changes queue in held_ with the keys, so the program sees them in their true
            // order.
            held_.push_back(InputEvent::Key(InputKind::FocusIn, 0, 0));
            break;
          case SDL_WINDOWEVENT_FOCUS_LOST:
            focused_ = false;
            held_.push_back(InputEvent::Key(InputKind::FocusOut, 0, 0));
            break;
          default:
            break;
        }
        break;
      case SDL_KEYDOWN:
      case SDL_KEYUP: {
        keys_.clear();
        window_keys::KeyEvents(e.key.keysym.sym, e.key.keysym.scancode, e.key.keysym.mod, e.type == SDL_KEYDOWN,
                               releases_, keys_);
        // Only key events need the alternative-key table. Text below skips it, since Map changes
        // nothing but KeyDown and KeyUp.
        for (const InputEvent& ev : keys_) alt_keys::Map(ev, sink_);
        break;
      }
      case SDL_TEXTINPUT:
        keys_.clear();
        window_keys::TextEvents(e.text.text, static_cast<std::uint16_t>(SDL_GetModState()), keys_);
        for (const InputEvent& ev : keys_) held_.push_back(ev);
        break;
      case SDL_MOUSEBUTTONDOWN:
        // Testing magnifying_ keeps a repeated press from making a second snapshot and losing the
        // pointer to the first.
        if (e.button.button == SDL_BUTTON_RIGHT && !magnifying_) StartMagnifier(e.button.x, e.button.y);
        break;
      case SDL_MOUSEMOTION:
        if (magnifying_) ShowMagnified(e.motion.x, e.motion.y);
        break;
      case SDL_MOUSEBUTTONUP:
        if (e.button.button == SDL_BUTTON_RIGHT && magnifying_) EndMagnifier();
        break;
      default:
        break;
    }
  }

  // Closing the window is a close request, as SIGTERM is.
  void RequestClose() {
    // SDL can report one click on the close box as both a window close and a quit; the flag turns
    // them into a single WM_CLOSE.
    if (close_requested_) return;
    close_requested_ = true;
    platform::msgq::PostMessage(window_, platform::WM_CLOSE, 0, 0);
  }

  bool PostHeld(int room) {
    const bool posted = PostHeldInput(window_, held_, in_flight_, room);
    // Watching stops at 4096 held events and resumes below 2048; the gap keeps it from switching
    // on and off with every key.
    if (fd_paused_ && open_ && held_.size() < kHeldLimit / 2) {
      fd_paused_ = false;
      WatchEvents();
    }
    return posted;
  }
  // Used when events arrive outside ReleaseInput: the room is what the key queue has free now, and
  // in_flight_ accounts for input posted but not yet handled.
  void PostHeldNow() { PostHeld(TxCrt::detail::kQueueSize - TxCrt::KeyQueueCount()); }

  bool echo_;
  mutable bool prepared_ = false;
  mutable bool video_ = false;
  mutable std::string refusal_;
  SDL_Rect work_{0, 0, 1024, 734};
  std::uint32_t window_ = 0;
  SDL_Window* win_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  SDL_Texture* texture_ = nullptr;
  SDL_Texture* snapshot_ = nullptr;
  bool open_ = false;
  bool watching_fd_ = false;
  bool fd_paused_ = false;  // not watched while too much input is held
  int deadline_ = -1;
  // A cell_w_ of 0 tells Open that no settings came; scale_ then multiplies the cell size for the
  // glyphs, not for the window.
  int cell_w_ = 0, cell_h_ = 0, scale_ = 1;
  std::string font_path_;
  bool slow_scroll_ = false, maximized_ = false;
  int magnify_ = 2;
  bool magnifying_ = false;
  window_render::Rect magnifier_src_;
  std::vector<std::string> notices_;
  std::size_t spoken_ = 0;
  std::string title_, notice_;
  window_render::Glyphs glyphs_;
  window_render::Canvas canvas_;
  int cursor_col_ = 0, cursor_row_ = 0;
  bool cursor_visible_ = false, focused_ = true;
  bool releases_ = false;
  bool close_requested_ = false;
  std::deque<InputEvent> held_;
  std::vector<InputEvent> keys_;
  int in_flight_ = 0;
  HeldSink sink_{this};
  bool have_frame_ = false;
  std::uint8_t last_chars_[window_render::kCells] = {};
};

}  // namespace

Backend* CreateWindowBackend(bool echo) { return new WindowBackend(echo); }

namespace window_backend {
// These pointers reach into the open back-end, so callers must ask again after a Close instead of
// keeping them.
const window_render::Canvas* OpenCanvas() { return g_open ? &g_open->canvas() : nullptr; }
const window_render::Glyphs* OpenGlyphs() { return g_open ? &g_open->glyphs() : nullptr; }
SDL_Window* OpenWindow() { return g_open ? g_open->sdl_window() : nullptr; }
SDL_Renderer* OpenRenderer() { return g_open ? g_open->renderer() : nullptr; }
window_render::Rect MagnifierShown() { return g_open ? g_open->magnifier_shown() : window_render::Rect{}; }
}  // namespace window_backend

}  // namespace console
