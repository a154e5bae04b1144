// The window back-end on a private X display (Xvfb): the picture read back from
// the window in the palette's exact colours through the colour map, repainting
// on expose, the magnifier, keys and Braille chords from SDL events, the
// clipboard, the title, absurd sizes, and closing the window.
#include <SDL2/SDL.h>

#include <cstring>
#include <memory>

#include "console/window_backend.h"
#include "console/window_render.h"
#include "console_fixture.h"
#include "xvfb_display.h"

namespace {
using namespace testing_console;

// Drives the real window back-end from its SDL side and checks what comes out through TxCrt and
// the back-end's accessors. SetUp starts the display, points the settings directory at a temporary
// one, clears the process-wide state and hands the back-end to the console. Open then writes the
// settings and creates the console, in that order, because they have to be on disk when the window
// is made. The Push helpers put events in SDL's queue, where they wait until a test pumps messages
// or drains the keys. TearDown undoes it all, the console before its back-end.
class WindowBackendTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The skip returns from SetUp here, so dir_ stays empty, and TearDown, which runs even so,
    // takes that as its sign that there is nothing to undo.
    if (!StartPrivateDisplay()) GTEST_SKIP() << "Xvfb is not installed (package xvfb): the window is not tested";
    // Pixels are read back from a software renderer, which keeps the picture.
    setenv("SDL_RENDER_DRIVER", "software", 1);
    // mkdtemp replaces the X's in place, so the name has to be a writable array and not a string
    // literal.
    char tmpl[] = "/tmp/kelbris-window-XXXXXX";
    dir_ = mkdtemp(tmpl);
    setenv("TALIXA_WINDIR", dir_.c_str(), 1);
    platform::ResetPathsForTests();
    platform::ResetProgramForTests();
    TxCrt::ResetConsoleForTests();
    // backend_ owns the new back-end; the console is given the bare pointer below.
    backend_.reset(console::CreateBackend("window"));
    ASSERT_EQ(backend_->Refusal(), "");
    TxCrt::StartConsoleUnitWith(backend_.get());
  }
  void TearDown() override {
    if (dir_.empty()) return;
    // The console lets go of the back-end before the next line frees it.
    TxCrt::ResetConsoleForTests();
    backend_.reset();
    platform::ResetProgramForTests();
    unsetenv("TALIXA_WINDIR");
    platform::ResetPathsForTests();
    std::filesystem::remove_all(dir_);
  }
  void Open(const std::string& settings) {
    // The temporary stream is closed at the end of this statement, so the settings are fully
    // written before EnsureConsole runs.
    std::ofstream(dir_ + "/TALIXA.INI") << settings;
    TxCrt::EnsureConsole();
    ASSERT_NE(console::window_backend::OpenWindow(), nullptr);
  }
  // The window's pixels, as 0xRRGGBB.
  std::vector<std::uint32_t> Screenshot(int& w, int& h) {
    SDL_Renderer* r = console::window_backend::OpenRenderer();
    SDL_GetRendererOutputSize(r, &w, &h);
    std::vector<std::uint32_t> px(static_cast<std::size_t>(w) * h);
    // Rows are w * 4 bytes apart with no padding, so pixel (x, y) is px[y * w + x].
    EXPECT_EQ(SDL_RenderReadPixels(r, nullptr, SDL_PIXELFORMAT_RGB888, px.data(), w * 4), 0) << SDL_GetError();
    // RGB888 takes 32 bits a pixel and leaves the top byte without meaning; it is cleared so that
    // pixels compare equal to plain 0xRRGGBB values.
    for (auto& p : px) p &= 0xFFFFFF;
    return px;
  }
  // Sends the key event alone. For a key that types text, SDL sends a separate text event, which
  // the tests add with PushText.
  static void PushKey(SDL_Keycode sym, SDL_Scancode sc, std::uint16_t mods, bool down) {
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.key.windowID = SDL_GetWindowID(console::window_backend::OpenWindow());
    e.key.keysym.sym = sym;
    e.key.keysym.scancode = sc;
    e.key.keysym.mod = mods;
    SDL_PushEvent(&e);
  }
  static void PushText(const char* utf8) {
    SDL_Event e{};
    e.type = SDL_TEXTINPUT;
    e.text.windowID = SDL_GetWindowID(console::window_backend::OpenWindow());
    // The event was zeroed and the copy stops one byte short of the array, so the text stays
    // terminated.
    std::strncpy(e.text.text, utf8, sizeof e.text.text - 1);
    SDL_PushEvent(&e);
  }
  static void PushMouse(Uint32 type, int x, int y) {
    SDL_Event e{};
    e.type = type;
    // Motion and button events both keep windowID at the same offset, so setting it through
    // e.button serves either type.
    e.button.windowID = SDL_GetWindowID(console::window_backend::OpenWindow());
    if (type == SDL_MOUSEMOTION) {
      e.motion.x = x;
      e.motion.y = y;
      // The motion reports the right button as held, which makes it a drag.
      e.motion.state = SDL_BUTTON_RMASK;
    } else {
      e.button.button = SDL_BUTTON_RIGHT;
      e.button.x = x;
      e.button.y = y;
    }
    SDL_PushEvent(&e);
  }
  static void PushWindowEvent(Uint8 what) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.windowID = SDL_GetWindowID(console::window_backend::OpenWindow());
    e.window.event = what;
    SDL_PushEvent(&e);
  }
  // KeyWaiting also brings in the pushed SDL events, so no separate pump is needed; it is asked
  // before each TakeKey so that the drain does not block on an empty queue.
  static std::vector<int> DrainKeys() {
    std::vector<int> keys;
    while (TxCrt::KeyWaiting()) keys.push_back(TxCrt::TakeKey());
    return keys;
  }

  std::string dir_;
  std::unique_ptr<console::Backend> backend_;
};

// With cells of 10 by 20 pixels, the cell at column 40, row 12, counted from 0, starts at x = 400,
// y = 240.
constexpr char kColourSettings[] =
    "[VIDEO]\nTABCORES=4,2,1\nCORFUNDO=1\nCORLETRA=0\nLARGURALETRA=10\nALTURALETRA=20\nFONTE=DejaVu Sans Mono\n";

TEST_F(WindowBackendTest, TheWindowShowsTheCellsInTheMappedPaletteColours) {
  Open(kColourSettings);
  TxCrt::WriteToConsole("MMMM");
  TxCrt::PumpMessages();
  const window_render::Canvas* canvas = console::window_backend::OpenCanvas();
  ASSERT_EQ(canvas->cell_w, 10);
  ASSERT_EQ(canvas->cell_h, 20);
  int w = 0, h = 0;
  // The background is sampled at x = 405, y = 250, the middle of a cell far from the four letters
  // written at the top left.
  const std::vector<std::uint32_t> px = Screenshot(w, h);
  ASSERT_GE(w, 800);
  ASSERT_GE(h, 500);
  // Background colour 1 is palette entry 2 (green), foreground 0 entry 4 (red).
  EXPECT_EQ(px[static_cast<std::size_t>(12 * 20 + 10) * w + 40 * 10 + 5], 0x00FF00u);
  // The glyph's shape depends on the font, so one pure red pixel anywhere in the first cell is
  // enough.
  bool red = false;
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 10; ++x) red |= px[static_cast<std::size_t>(y) * w + x] == 0xFF0000u;
  EXPECT_TRUE(red) << "no pixel of the glyph in the foreground colour";
}

TEST_F(WindowBackendTest, AnExposedWindowIsRepainted) {
  Open(kColourSettings);
  TxCrt::PumpMessages();
  SDL_Renderer* r = console::window_backend::OpenRenderer();
  // White is painted straight through the renderer, behind the back-end's back. If the expose
  // event did not repaint, the green expected below would still be white.
  SDL_SetRenderDrawColor(r, 255, 255, 255, 255);
  SDL_RenderClear(r);  // what another window left over ours
  SDL_RenderPresent(r);
  PushWindowEvent(SDL_WINDOWEVENT_EXPOSED);
  TxCrt::PumpMessages();
  int w = 0, h = 0;
  const std::vector<std::uint32_t> px = Screenshot(w, h);
  EXPECT_EQ(px[static_cast<std::size_t>(250) * w + 405], 0x00FF00u);
}

// The expected position comes from MagnifierSource, so this checks that the back-end feeds it the
// mouse point. The size is checked by number: 800 / 3 = 266 and 500 / 3 = 166, rounded down. The
// drag goes to the last pixel and then to the first, where the rectangle is most likely to leave
// the picture.
TEST_F(WindowBackendTest, TheMagnifierShowsTheSourceRectangleOfTheMousePoint) {
  Open("[VIDEO]\nAMPLIF=3\nLARGURALETRA=10\nALTURALETRA=20\n");
  TxCrt::PumpMessages();
  const struct {
    Uint32 type;
    int x, y;
  } steps[] = {{SDL_MOUSEBUTTONDOWN, 300, 100}, {SDL_MOUSEMOTION, 799, 499}, {SDL_MOUSEMOTION, 0, 0}};
  for (const auto& s : steps) {
    PushMouse(s.type, s.x, s.y);
    TxCrt::PumpMessages();
    const window_render::Rect want = window_render::MagnifierSource(s.x, s.y, 3, 800, 500);
    const window_render::Rect got = console::window_backend::MagnifierShown();
    EXPECT_EQ(got.x, want.x) << s.x << "," << s.y;
    EXPECT_EQ(got.y, want.y) << s.x << "," << s.y;
    EXPECT_EQ(got.w, 266);
    EXPECT_EQ(got.h, 166);
  }
  PushMouse(SDL_MOUSEBUTTONUP, 0, 0);
  TxCrt::PumpMessages();
  // A width of 0 means that no magnifier is shown.
  EXPECT_EQ(console::window_backend::MagnifierShown().w, 0);
}

TEST_F(WindowBackendTest, SdlKeyEventsGiveTheConsolesCodes) {
  Open("");
  using V = std::vector<int>;
  // A key without a character arrives as two bytes, 0 and then its code.
  PushKey(SDLK_F9, SDL_SCANCODE_F9, KMOD_LCTRL | KMOD_LALT, true);
  EXPECT_EQ(DrainKeys(), (V{0, 102}));
  PushKey(SDLK_INSERT, SDL_SCANCODE_INSERT, KMOD_LSHIFT, true);
  EXPECT_EQ(DrainKeys(), (V{0, 254}));
  PushKey(SDLK_RETURN, SDL_SCANCODE_RETURN, KMOD_LCTRL, true);
  EXPECT_EQ(DrainKeys(), (V{10}));
  // The key press adds nothing to the queue; the text event does, its UTF-8 C3 A9 becoming the
  // single CP1252 byte E9.
  PushKey(SDLK_e, SDL_SCANCODE_E, 0, true);
  PushText("\xC3\xA9");
  EXPECT_EQ(DrainKeys(), (V{0xE9}));
  // The terminal's alternative keys work here too: Alt+R is Ctrl+Alt+F9.
  PushKey(SDLK_r, SDL_SCANCODE_R, KMOD_LALT, true);
  EXPECT_EQ(DrainKeys(), (V{0, 102}));
}

// Each press is followed by its text event, as in real typing. The lone 'b' shows that the letters
// f and d were held back and that the chord was entered once.
TEST_F(WindowBackendTest, ABrailleChordIsEnteredByPressesAndReleases) {
  Open("[BRAILLE]\nMODO=1\n");
  PushKey(SDLK_f, SDL_SCANCODE_F, 0, true);
  PushText("f");
  PushKey(SDLK_d, SDL_SCANCODE_D, 0, true);
  PushText("d");
  PushKey(SDLK_d, SDL_SCANCODE_D, 0, false);
  PushKey(SDLK_f, SDL_SCANCODE_F, 0, false);
  EXPECT_EQ(DrainKeys(), std::vector<int>{'b'});
}

TEST_F(WindowBackendTest, TheClipboardIsTheSystemsAndTheTitleTheProgramsPath) {
  Open("");
  // The literal is split because the c and a after \xFA would otherwise be read as more hex
  // digits.
  TxCrt::CopyToClipboard("a\xE7\xFA" "car");  // CP1252 "açúcar"
  char* text = SDL_GetClipboardText();
  EXPECT_STREQ(text, "a\xC3\xA7\xC3\xBA" "car");
  // SDL hands over the clipboard text as a copy that the caller frees.
  SDL_free(text);
  SDL_SetClipboardText("ma\xC3\xA7\xC3\xA3");
  char buffer[16];
  TxCrt::PasteFromClipboard(buffer, sizeof buffer);
  EXPECT_STREQ(buffer, "ma\xE7\xE3");
  const std::string title = SDL_GetWindowTitle(console::window_backend::OpenWindow());
  EXPECT_NE(title.find("console-tests"), std::string::npos) << title;
}

// Both sizes are derived from the usable screen area, cut to whole pixels: an area 1280 wide and
// 800 high gives 1280 / 1024 * 13 = 16 and 800 / 734 * 28 = 30.
TEST_F(WindowBackendTest, AbsurdCharacterSizesGiveTheWorkAreasSizeAndANotice) {
  Open("[VIDEO]\nLARGURALETRA=0\nALTURALETRA=500\n");
  SDL_Rect work{};
  SDL_GetDisplayUsableBounds(0, &work);
  const window_render::Canvas* canvas = console::window_backend::OpenCanvas();
  EXPECT_EQ(canvas->cell_w, static_cast<int>(work.w / 1024.0 * 13));
  EXPECT_EQ(canvas->cell_h, static_cast<int>(work.h / 734.0 * 28));
  EXPECT_NE(TxCrt::TakeSpokenNotice().find("cabe na tela"), std::string::npos);
}

TEST_F(WindowBackendTest, ClosingTheWindowEndsTheProgramAsAnOrderlyClose) {
  // A forked child cannot use the display's threads: the test runs again.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  Open("");
  // The loop has no end of its own, so the child exits with 0 through the handling of the close
  // event. The empty pattern accepts whatever is on stderr.
  EXPECT_EXIT(
      {
        PushWindowEvent(SDL_WINDOWEVENT_CLOSE);
        for (;;) TxCrt::KeyWaiting();
      },
      ::testing::ExitedWithCode(0), "");
}

// Uses no fixture, since it needs no display. The variables are changed in the child, and with the
// Wayland and driver settings gone SDL is left with an X display that should not exist. Exit code
// 3 shows that the start came back instead of ending the program, and the printed name shows which
// back-end took over.
TEST(WindowBackendChoiceTest, WithoutADisplayTheWindowGivesWayToTheDefault) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        setenv("DISPLAY", ":12345", 1);
        unsetenv("WAYLAND_DISPLAY");
        unsetenv("SDL_VIDEODRIVER");
        TxCrt::StartConsoleUnit("window");
        std::fprintf(stderr, "back-end %s\n", TxCrt::BackendName());
        std::fflush(stderr);
        _exit(3);
      },
      ::testing::ExitedWithCode(3), "Não foi possível abrir a janela.*\n.*back-end (headless|terminal)");
}

}  // namespace
