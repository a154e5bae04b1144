// The window's keys: SDL key and text events give the same byte codes the
// terminal's keys give, including the keys a terminal cannot deliver, and key
// releases enter six-key Braille chords.
#include "console/window_keys.h"

#include "console_fixture.h"

namespace {
using namespace testing_console;
using console::InputEvent;

// Feeds made-up SDL key and text data through window_keys and checks what the console makes of it.
// KeyEvents and TextEvents append InputEvents to a vector, Post hands them to the console, and
// DrainKeys or TakeKey reads the resulting byte codes. The key queue and the Braille mode belong
// to the console and carry over from one step of a test to the next, so the order of posting and
// draining matters. A few checks look at the translation alone, without posting.
class WindowKeysTest : public ConsoleTest {
 protected:
  void SetUp() override {
    ConsoleTest::SetUp();
    TxCrt::EnsureConsole();
  }
  // A key pressed (and released when `releases`), then the text it types.
  void Press(SDL_Keycode sym, SDL_Scancode sc, std::uint16_t mods, const char* text = "", bool releases = false) {
    // One vector collects press, text and release in that order, the order in which a real
    // keystroke produces them, and is posted only once complete.
    std::vector<InputEvent> events;
    window_keys::KeyEvents(sym, sc, mods, true, releases, events);
    window_keys::TextEvents(text, mods, events);
    // With `releases` false this adds nothing, which is how the table and shortcut tests run.
    window_keys::KeyEvents(sym, sc, mods, false, releases, events);
    for (const InputEvent& e : events) Post(e);
  }
};

TEST_F(WindowKeysTest, KeysGiveTheConsolesCodes) {
  using V = std::vector<int>;
  // Special keys give two codes, a 0 and then the key's number; other keys give one. Function keys
  // count up from 59, or from 94 with Ctrl, so Ctrl+Alt+F9 is 94 + 8 = 102.
  const struct {
    const char* name;
    SDL_Keycode sym;
    SDL_Scancode sc;
    std::uint16_t mods;
    // UTF-8, as SDL delivers it, while the console's codes are single bytes: the pair C3 A9 must
    // arrive as the one code E9.
    const char* text;
    V codes;
  } cases[] = {
      {"F1", SDLK_F1, SDL_SCANCODE_F1, 0, "", V{0, 59}},
      {"Ctrl+F1", SDLK_F1, SDL_SCANCODE_F1, KMOD_LCTRL, "", V{0, 94}},
      {"Shift+F1", SDLK_F1, SDL_SCANCODE_F1, KMOD_LSHIFT, "", V{0, 59}},
      {"F12", SDLK_F12, SDL_SCANCODE_F12, 0, "", V{0, 70}},
      {"Ctrl+Alt+F9", SDLK_F9, SDL_SCANCODE_F9, KMOD_LCTRL | KMOD_LALT, "", V{0, 102}},
      {"Insert", SDLK_INSERT, SDL_SCANCODE_INSERT, 0, "", V{0, 82}},
      {"Shift+Insert", SDLK_INSERT, SDL_SCANCODE_INSERT, KMOD_LSHIFT, "", V{0, 254}},
      {"Ctrl+Insert", SDLK_INSERT, SDL_SCANCODE_INSERT, KMOD_RCTRL, "", V{0, 255}},
      {"Delete", SDLK_DELETE, SDL_SCANCODE_DELETE, 0, "", V{0, 83}},
      {"Home", SDLK_HOME, SDL_SCANCODE_HOME, 0, "", V{0, 71}},
      {"Ctrl+End", SDLK_END, SDL_SCANCODE_END, KMOD_LCTRL, "", V{0, 117}},
      {"Ctrl+Page Up", SDLK_PAGEUP, SDL_SCANCODE_PAGEUP, KMOD_LCTRL, "", V{0, 132}},
      {"Page Down", SDLK_PAGEDOWN, SDL_SCANCODE_PAGEDOWN, 0, "", V{0, 81}},
      {"Up", SDLK_UP, SDL_SCANCODE_UP, 0, "", V{0, 72}},
      {"Ctrl+Down", SDLK_DOWN, SDL_SCANCODE_DOWN, KMOD_LCTRL, "", V{0, 114}},
      {"Alt+Left", SDLK_LEFT, SDL_SCANCODE_LEFT, KMOD_LALT, "", V{0, 75}},
      {"Right", SDLK_RIGHT, SDL_SCANCODE_RIGHT, 0, "", V{0, 77}},
      {"keypad 8 without Num Lock is Up", SDLK_KP_8, SDL_SCANCODE_KP_8, 0, "", V{0, 72}},
      {"keypad 8 with Num Lock types 8", SDLK_KP_8, SDL_SCANCODE_KP_8, KMOD_NUM, "8", V{'8'}},
      {"Ctrl+Alt+A", SDLK_a, SDL_SCANCODE_A, KMOD_LCTRL | KMOD_LALT, "", V{0, 30}},
      {"Ctrl+Alt+0", SDLK_0, SDL_SCANCODE_0, KMOD_LCTRL | KMOD_LALT, "", V{0, 129}},
      {"Alt+A is a system key, its text no character", SDLK_a, SDL_SCANCODE_A, KMOD_LALT, "a", V{}},
      {"Enter", SDLK_RETURN, SDL_SCANCODE_RETURN, 0, "", V{13}},
      {"keypad Enter", SDLK_KP_ENTER, SDL_SCANCODE_KP_ENTER, 0, "", V{13}},
      {"Ctrl+Enter", SDLK_RETURN, SDL_SCANCODE_RETURN, KMOD_LCTRL, "", V{10}},
      {"Backspace", SDLK_BACKSPACE, SDL_SCANCODE_BACKSPACE, 0, "", V{8}},
      {"Ctrl+Backspace", SDLK_BACKSPACE, SDL_SCANCODE_BACKSPACE, KMOD_LCTRL, "", V{127}},
      {"Tab", SDLK_TAB, SDL_SCANCODE_TAB, 0, "", V{9}},
      {"Esc", SDLK_ESCAPE, SDL_SCANCODE_ESCAPE, 0, "", V{27}},
      {"Ctrl+C is only a key", SDLK_c, SDL_SCANCODE_C, KMOD_LCTRL, "", V{3}},
      {"a letter", SDLK_a, SDL_SCANCODE_A, 0, "a", V{'a'}},
      {"a capital", SDLK_a, SDL_SCANCODE_A, KMOD_LSHIFT, "A", V{'A'}},
      {"a space", SDLK_SPACE, SDL_SCANCODE_SPACE, 0, " ", V{' '}},
      {"an accented letter from a dead key", SDLK_e, SDL_SCANCODE_E, 0, "\xC3\xA9", V{0xE9}},
      {"a c with cedilla", SDLK_UNKNOWN, SDL_SCANCODE_SEMICOLON, 0, "\xC3\xA7", V{0xE7}},
      {"AltGr text is text", SDLK_q, SDL_SCANCODE_Q, KMOD_RALT, "/", V{'/'}},
      {"typographic quotes become plain ones", SDLK_UNKNOWN, SDL_SCANCODE_UNKNOWN, 0, "\xE2\x80\x9C", V{'"'}},
      {"punctuation", SDLK_PERIOD, SDL_SCANCODE_PERIOD, 0, ".", V{'.'}},
      {"a lone Shift is nothing", SDLK_LSHIFT, SDL_SCANCODE_LSHIFT, KMOD_LSHIFT, "", V{}},
  };
  for (const auto& c : cases) {
    Press(c.sym, c.sc, c.mods, c.text);
    // Draining after each row keeps its codes out of the next one. Comparing the whole list also
    // catches a key that is queued twice, once from its press and once from its text.
    EXPECT_EQ(DrainKeys(), c.codes) << c.name;
  }
}

TEST_F(WindowKeysTest, KeysKeepTheirModifiers) {
  // Ctrl decides the number when Shift is held too: F2 gives 94 + 1 = 95.
  Press(SDLK_F2, SDL_SCANCODE_F2, KMOD_LCTRL | KMOD_LSHIFT);
  EXPECT_EQ(TxCrt::TakeKey(), 0);
  // The modifiers are asked for between the two bytes, when the 0 has been taken and 95 still
  // waits. No real key is down, so the answers can only come from the posted event.
  EXPECT_TRUE(TxCrt::CtrlHeld());
  EXPECT_TRUE(TxCrt::ShiftHeld());
  EXPECT_FALSE(TxCrt::AltHeld());
  EXPECT_EQ(TxCrt::TakeKey(), 95);
}

TEST_F(WindowKeysTest, CtrlAltF11AndF12SwitchBrailleInput) {
  Press(SDLK_F11, SDL_SCANCODE_F11, KMOD_LCTRL | KMOD_LALT);
  EXPECT_TRUE(DrainKeys().empty());
  EXPECT_EQ(TxCrt::BrailleMode(), 1);
  // The right-hand Ctrl and Alt must count as well as the left-hand pair used above.
  Press(SDLK_F12, SDL_SCANCODE_F12, KMOD_RCTRL | KMOD_RALT);
  EXPECT_TRUE(DrainKeys().empty());
  EXPECT_EQ(TxCrt::BrailleMode(), 0);
}

TEST_F(WindowKeysTest, CtrlPauseIsCtrlBreakAndPauseAloneNothing) {
  EXPECT_EQ(window_keys::VirtualKey(SDLK_PAUSE, SDL_SCANCODE_PAUSE, KMOD_LCTRL), console::VK_CANCEL);
  EXPECT_EQ(window_keys::VirtualKey(SDLK_PAUSE, SDL_SCANCODE_PAUSE, 0), 0);
  // The break ends the process with code 255, so it runs in a death-test child. Press and
  // DrainKeys share one statement so that both happen there; the empty pattern accepts whatever is
  // written to stderr.
  EXPECT_EXIT(Press(SDLK_PAUSE, SDL_SCANCODE_PAUSE, KMOD_LCTRL); DrainKeys(), ::testing::ExitedWithCode(255), "");
}

TEST_F(WindowKeysTest, ReleasesAreReportedOnlyWhenAsked) {
  std::vector<InputEvent> events;
  // The fourth argument says whether the key went down, the fifth whether the caller wants
  // releases. Here a release is offered to a caller that does not want it.
  window_keys::KeyEvents(SDLK_f, SDL_SCANCODE_F, 0, false, false, events);
  EXPECT_TRUE(events.empty());
  window_keys::KeyEvents(SDLK_f, SDL_SCANCODE_F, 0, false, true, events);
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].kind, console::InputKind::KeyUp);
  // The virtual key is the capital letter's code, although SDL names the key by its small letter.
  EXPECT_EQ(events[0].vk, 'F');
}

TEST_F(WindowKeysTest, BrailleChordsComeFromPressesAndReleases) {
  TxCrt::SetBrailleMode(1);
  // Press sends a key's down and up together, so it cannot hold two keys at once. These helpers
  // split the two halves, and `down` also sends the text, as a real keystroke would.
  auto down = [&](SDL_Keycode sym, SDL_Scancode sc, const char* text) {
    std::vector<InputEvent> events;
    window_keys::KeyEvents(sym, sc, 0, true, true, events);
    window_keys::TextEvents(text, 0, events);
    for (const InputEvent& e : events) Post(e);
  };
  auto up = [&](SDL_Keycode sym, SDL_Scancode sc) {
    std::vector<InputEvent> events;
    window_keys::KeyEvents(sym, sc, 0, false, true, events);
    for (const InputEvent& e : events) Post(e);
  };
  // F and D together, released in either order: "b" once; the letters typed
  // are not queued themselves.
  down(SDLK_f, SDL_SCANCODE_F, "f");
  down(SDLK_d, SDL_SCANCODE_D, "d");
  up(SDLK_f, SDL_SCANCODE_F);
  // D is still held, so the chord is not finished and must give nothing yet.
  EXPECT_TRUE(DrainKeys().empty());
  up(SDLK_d, SDL_SCANCODE_D);
  // F is dot 1 and D is dot 2, and dots 1 and 2 together are the Braille letter b.
  EXPECT_EQ(DrainKeys(), std::vector<int>{'b'});
  // Space with F: a control code.
  down(SDLK_SPACE, SDL_SCANCODE_SPACE, " ");
  down(SDLK_f, SDL_SCANCODE_F, "f");
  // Space goes up first here, so it must be remembered until F, the last key of the chord, is
  // released.
  up(SDLK_SPACE, SDL_SCANCODE_SPACE);
  up(SDLK_f, SDL_SCANCODE_F);
  // Dot 1 alone would be the letter a; with Space it becomes 1, the control code of that letter.
  EXPECT_EQ(DrainKeys(), std::vector<int>{1});
}

}  // namespace
