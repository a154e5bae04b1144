// The keyboard queue: key translation, queue limits, waits, line input, and the
// ways the keyboard and the window end the program.
#include <signal.h>

#include <thread>

#include "console_fixture.h"

namespace {
using namespace testing_console;
using console::InputEvent;
using console::InputKind;
using console::ModAlt;
using console::ModCtrl;
using console::ModShift;

// Posts input events to a console on the recording back-end and checks the bytes that reach the
// key queue, along with the caret, echo and sleeps around it. Posted events stay messages until
// something pumps them, such as KeyWaiting, PumpMessages or a waiting TakeKey, whereas PushKey
// puts a byte in the queue directly. Tests that need a real wait use the back-end's script or a
// second thread. The death tests at the end run each way out in a child process and check its exit
// code and the text written on closing.
InputEvent Down(std::uint16_t vk, std::uint8_t mods = 0) { return InputEvent::Key(InputKind::KeyDown, vk, mods); }
InputEvent Char(std::uint8_t ch, std::uint8_t mods = 0) { return InputEvent::Character(ch, mods); }

class KeyboardTest : public ConsoleTest {
 protected:
  void SetUp() override {
    ConsoleTest::SetUp();
    // The console is created with no settings file, so it runs on its defaults.
    TxCrt::EnsureConsole();
  }
  std::vector<int> Keys(std::initializer_list<InputEvent> events) {
    for (const InputEvent& e : events) Post(e);
    return DrainKeys();
  }
};

// Keys without a character give 0 and then a code; keys with one give a single byte from the Char
// event. Ctrl can change that byte: Ctrl+Enter posts 13 and queues 10, and Ctrl+Backspace posts 8
// and queues 127. An empty list means that the key must leave nothing behind.
TEST_F(KeyboardTest, KeysBecomeTheirCodes) {
  using V = std::vector<int>;
  const struct {
    const char* name;
    std::vector<InputEvent> events;
    V codes;
  } cases[] = {
      {"F1", {Down(console::VK_F1)}, V{0, 59}},
      {"Ctrl+F1", {Down(console::VK_F1, ModCtrl)}, V{0, 94}},
      {"Shift+F1", {Down(console::VK_F1, ModShift)}, V{0, 59}},
      {"Insert", {Down(console::VK_INSERT)}, V{0, 82}},
      {"Shift+Insert", {Down(console::VK_INSERT, ModShift)}, V{0, 254}},
      {"Ctrl+Insert", {Down(console::VK_INSERT, ModCtrl)}, V{0, 255}},
      {"Ctrl+Page Up", {Down(console::VK_PRIOR, ModCtrl)}, V{0, 132}},
      {"Delete with Ctrl", {Down(console::VK_DELETE, ModCtrl)}, V{0, 83}},
      {"Ctrl+Alt+A", {Down('A', ModCtrl | ModAlt)}, V{0, 30}},
      {"Ctrl+Alt+0", {Down('0', ModCtrl | ModAlt)}, V{0, 129}},
      {"Ctrl+Alt+Z", {Down('Z', ModCtrl | ModAlt)}, V{0, 44}},
      {"Alt+A is a system key", {Down('A', ModAlt)}, V{}},
      {"Alt+Left", {Down(console::VK_LEFT, ModAlt)}, V{0, 75}},
      {"Alt+Right", {Down(console::VK_RIGHT, ModAlt)}, V{0, 77}},
      {"Alt+Up goes to default processing", {Down(console::VK_UP, ModAlt)}, V{}},
      {"F10 is a system key", {Down(console::VK_F10)}, V{}},
      {"Ctrl+F10", {Down(console::VK_F10, ModCtrl)}, V{0, 103}},
      {"Ctrl+Alt+F9", {Down(console::VK_F9, ModCtrl | ModAlt)}, V{0, 102}},
      {"Enter", {Down(console::VK_RETURN), Char(13)}, V{13}},
      {"Ctrl+Enter", {Down(console::VK_RETURN, ModCtrl), Char(13, ModCtrl)}, V{10}},
      {"Backspace", {Down(console::VK_BACK), Char(8)}, V{8}},
      {"Ctrl+Backspace", {Down(console::VK_BACK, ModCtrl), Char(8, ModCtrl)}, V{127}},
      {"Esc", {Down(console::VK_ESCAPE), Char(27)}, V{27}},
      {"Ctrl+C is only a key", {Down('C', ModCtrl), Char(3, ModCtrl)}, V{3}},
      {"a letter", {Down('A'), Char('a')}, V{'a'}},
      {"an accented letter", {Down(console::VK_OEM), Char(0xE9)}, V{0xE9}},
  };
  for (const auto& c : cases) {
    for (const InputEvent& e : c.events) Post(e);
    // Draining empties the queue, so one case cannot leak into the next.
    EXPECT_EQ(DrainKeys(), c.codes) << c.name;
  }
}

// The queue holds 64 bytes. With 63 in it, F5 needs two places and is dropped whole, and then 'a'
// takes the last one. After that everything is refused, pushed or posted.
TEST_F(KeyboardTest, AFullQueueDropsWhatDoesNotFit) {
  for (int i = 0; i < 63; ++i) TxCrt::PushKey('x');
  Post(Down(console::VK_F5));  // needs two places
  Post(Char('a'));
  TxCrt::KeyWaiting();
  EXPECT_EQ(TxCrt::KeyQueueCount(), 64);
  Post(Char('b'));
  Post(Down(console::VK_F5));
  TxCrt::PushKey('c');
  TxCrt::KeyWaiting();
  EXPECT_EQ(TxCrt::KeyQueueCount(), 64);
  std::vector<int> keys = DrainKeys();
  EXPECT_EQ(keys.back(), 'a');
  // An 'x' just before the 'a' shows that F5 did not leave its leading 0 behind.
  EXPECT_EQ(keys[62], 'x');
}

// CtrlHeld and ShiftHeld answer for the byte taken last, not for the keyboard as it is now.
TEST_F(KeyboardTest, EachQueuedByteKeepsItsOwnModifiers) {
  Post(Down(console::VK_F2, ModCtrl));
  Post(Down('B'));
  Post(Char('b'));
  Post(Down(console::VK_HOME, ModShift));
  // All four events are queued before the first byte is taken. The latest state is then Shift, so
  // the answers below must come from what was stored with each byte.
  TxCrt::KeyWaiting();
  // Takes the 0 that leads F2's code; both bytes of the pair carry Ctrl.
  TxCrt::TakeKey();
  EXPECT_TRUE(TxCrt::CtrlHeld());
  EXPECT_EQ(TxCrt::TakeKey(), 95);
  EXPECT_TRUE(TxCrt::CtrlHeld());
  EXPECT_EQ(TxCrt::TakeKey(), 'b');
  EXPECT_FALSE(TxCrt::CtrlHeld());
  EXPECT_FALSE(TxCrt::ShiftHeld());
  TxCrt::TakeKey();
  EXPECT_TRUE(TxCrt::ShiftHeld());
  EXPECT_EQ(TxCrt::TakeKey(), 71);
}

// Backspace removes the 'b', leaving "ac". The count of 4 includes CR and LF but no terminator,
// and the caret on row 2 shows that the line end was echoed too.
TEST_F(KeyboardTest, ReadConsoleLineEditsAndEchoes) {
  for (InputEvent e : {Char('a'), Char('b'), Char(8), Char('c'), Char(13)}) backend_.script.push_back(e);
  char buf[128];
  EXPECT_EQ(TxCrt::ReadConsoleLine(buf, sizeof buf), 4);
  EXPECT_EQ(std::string(buf, 4), "ac\r\n");
  EXPECT_EQ(Row(1), "ac");
  EXPECT_EQ(TxCrt::CursorRow(), 2);
}

// Of 6 bytes, 2 are kept for CR and LF, so "abcd" fits and what follows is dropped, while Enter is
// still accepted.
TEST_F(KeyboardTest, ReadConsoleLineKeepsRoomForCrLf) {
  for (char ch : std::string("abcdef")) backend_.script.push_back(Char(static_cast<std::uint8_t>(ch)));
  backend_.script.push_back(Down(console::VK_F1));  // 0 ignored, 59 taken as ';'
  backend_.script.push_back(Char(13));
  char buf[6];
  EXPECT_EQ(TxCrt::ReadConsoleLine(buf, sizeof buf), 6);
  EXPECT_EQ(std::string(buf, 6), "abcd\r\n");
}

// The 'x' and F1 neither close the box nor show on the screen; Enter does close it.
TEST_F(KeyboardTest, AMessageBoxShowsItsTextRingsAndWaitsForEnter) {
  for (InputEvent e : {Char('x'), Down(console::VK_F1), Char(13), Char('y')}) backend_.script.push_back(e);
  // The literal is split after \xF3 because the d of "dia" is a hex digit.
  TxCrt::ShowMessageBox("Configura\xE7\xE3o da pros\xF3" "dia n\xE3o foi achada");
  EXPECT_EQ(Row(1), "Configura\xE7\xE3o da pros\xF3" "dia n\xE3o foi achada");
  EXPECT_EQ(Row(2), "") << "nothing typed is shown";
  EXPECT_EQ(backend_.bells, 1);
  EXPECT_EQ(TxCrt::TakeKey(), 'y') << "the keys after Enter stay queued";
}

TEST_F(KeyboardTest, TakeKeyShowsTheCaretOnlyWhileItWaits) {
  TxCrt::PushKey('k');
  backend_.presents.clear();
  EXPECT_EQ(TxCrt::TakeKey(), 'k');
  // No wait was needed, so no picture may show the caret; having no picture at all is fine too.
  for (bool visible : backend_.presents) EXPECT_FALSE(visible);
  backend_.script.push_back(Char('w'));
  EXPECT_EQ(TxCrt::TakeKey(), 'w');
  ASSERT_FALSE(backend_.presents.empty());
  EXPECT_TRUE(std::find(backend_.presents.begin(), backend_.presents.end(), true) != backend_.presents.end());
  // The caret is hidden again once the key has arrived.
  EXPECT_FALSE(backend_.presents.back());
}

TEST_F(KeyboardTest, TheCaretFollowsTheFocusWhileWaiting) {
  InputEvent out;
  out.kind = InputKind::FocusOut;
  InputEvent in;
  in.kind = InputKind::FocusIn;
  backend_.script = {out, in, out, Char('q')};
  // Pictures from the console's creation are dropped, since the whole sequence is compared below.
  backend_.presents.clear();
  EXPECT_EQ(TxCrt::TakeKey(), 'q');
  // Shown on entering the wait, hidden on focus out, shown on focus in, hidden again.
  EXPECT_EQ(backend_.presents, (std::vector<bool>{true, false, true, false}));
}

// The hook gets no context argument, so the handler leaves its result in a global.
std::uint8_t g_key_in_handler = 0;
void WaitingHandler(platform::HWND, std::uintptr_t, std::intptr_t) { g_key_in_handler = TxCrt::TakeKey(); }

// The handler runs inside PumpMessages and waits for a key that has not been posted yet. TakeKey
// must therefore pump messages itself while nested in a dispatch, or the wait would not end.
TEST_F(KeyboardTest, AHandlerMayWaitForAMessagePostedLater) {
  TxCrt::SetWaveDoneHook(WaitingHandler);
  TxCrt::ArmWaveDoneHook(true);
  platform::msgq::PostMessage(TxCrt::ConsoleWindow(), platform::MM_WOM_DONE, 1, 2);
  // The delay gives the main thread time to be inside the handler, so that the key arrives during
  // its wait.
  std::thread later([] {
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    platform::msgq::PostMessage(TxCrt::ConsoleWindow(), platform::WM_CHAR, 'z', 0);
  });
  g_key_in_handler = 0;
  TxCrt::PumpMessages();  // dispatches the completion, whose handler waits for the key
  later.join();
  EXPECT_EQ(g_key_in_handler, 'z');
}

TEST_F(KeyboardTest, AudioCompletionsArriveInOrder) {
  // Static, so that the lambda can reach it without a capture; cleared because it would survive a
  // repeated run.
  static std::vector<std::intptr_t> seen;
  seen.clear();
  TxCrt::SetWaveDoneHook([](platform::HWND, std::uintptr_t, std::intptr_t header) { seen.push_back(header); });
  TxCrt::ArmWaveDoneHook(true);
  std::thread audio([] {
    // A refused post is tried again until it is taken, so that none of the 100 is lost; the main
    // thread makes room by pumping meanwhile.
    for (int i = 0; i < 100; ++i)
      while (!platform::msgq::PostFromAudio(TxCrt::ConsoleWindow(), platform::MM_WOM_DONE, 0, i)) {
      }
  });
  while (seen.size() < 100) TxCrt::SleepAndPump(1);
  audio.join();
  for (int i = 0; i < 100; ++i) EXPECT_EQ(seen[static_cast<std::size_t>(i)], i);
}

// These messages are there to wake a sleeping wait and must not be mistaken for keys.
TEST_F(KeyboardTest, WakeMessagesOnlyEndAWait) {
  for (std::uint32_t m : {platform::WM_SPEECH_STOPPED, platform::WakeMessage})
    platform::msgq::PostMessage(TxCrt::ConsoleWindow(), m, 0, 0);
  EXPECT_FALSE(TxCrt::KeyWaiting());
}

// A stand-in takes the time of every SleepAndPump (an export writes it as
// silence); the messages are still pumped, and without it the sleep is real.
TEST_F(KeyboardTest, ASleepStandInTakesTheTimeAndTheMessagesAreStillPumped) {
  static std::vector<std::uint16_t> slept;
  slept.clear();
  TxCrt::SetSleepStandIn([](std::uint16_t ms) { slept.push_back(ms); });
  Post(Char('a'));
  TxCrt::SleepAndPump(50);
  TxCrt::SleepAndPump(1000);
  TxCrt::SetSleepStandIn(nullptr);
  EXPECT_EQ(slept, (std::vector<std::uint16_t>{50, 1000}));
  // Checked before DrainKeys, which would pump the messages itself and hide a failure.
  EXPECT_FALSE(platform::msgq::MessageWaiting()) << "the key's messages were pumped";
  EXPECT_EQ(DrainKeys(), std::vector<int>{'a'});
  TxCrt::SleepAndPump(1);
  EXPECT_EQ(slept.size(), 2u);
}

// A 0 usually leads a two-byte key, but pushed alone it still counts as one.
TEST_F(KeyboardTest, PushKeyZeroIsQueued) {
  TxCrt::PushKey(0);
  EXPECT_EQ(DrainKeys(), std::vector<int>{0});
}

// ---- Ways out ------------------------------------------------------------------

using KeyboardDeathTest = KeyboardTest;

// Each EXPECT_EXIT runs its statement in a child, so the exit code of 3 set in the second does not
// reach the test process and the console here stays open. The matched text shows that the back-end
// was closed on the way out.
TEST_F(KeyboardDeathTest, CloseConsoleEndsWithTheExitCodeAsItWasAndRestores) {
  backend_.announce_close = true;
  EXPECT_EXIT(TxCrt::CloseConsole(), testing::ExitedWithCode(0), "terminal restored");
  EXPECT_EXIT(
      {
        platform::SetExitCode(3);
        TxCrt::CloseConsole();
      },
      testing::ExitedWithCode(3), "terminal restored");
}

// The three ways share the exit code 255; the 0 given to PostQuitMessage is not used.
TEST_F(KeyboardDeathTest, QuitAndCtrlBreakEndWith255) {
  backend_.announce_close = true;
  EXPECT_EXIT(
      {
        platform::msgq::PostQuitMessage(0);
        TxCrt::KeyWaiting();
      },
      testing::ExitedWithCode(255), "terminal restored");
  EXPECT_EXIT(
      {
        Post(Down(console::VK_CANCEL, ModCtrl));
        TxCrt::KeyWaiting();
      },
      testing::ExitedWithCode(255), "terminal restored");
  // getpid runs in the child, so the signal goes there. It has to be caught: a child killed by
  // SIGINT would not count as having exited with a code.
  EXPECT_EXIT(
      {
        kill(getpid(), SIGINT);  // Ctrl+Break's part
        TxCrt::KeyWaiting();
      },
      testing::ExitedWithCode(255), "terminal restored");
}

// Unlike a quit or Ctrl+Break, Alt+F4, SIGTERM and SIGHUP keep the exit code as it was, here 0.
TEST_F(KeyboardDeathTest, CloseRequestsEndThroughCloseConsole) {
  backend_.announce_close = true;
  EXPECT_EXIT(
      {
        Post(Down(console::VK_F4, ModAlt));
        TxCrt::KeyWaiting();
      },
      testing::ExitedWithCode(0), "terminal restored");
  EXPECT_EXIT(
      {
        kill(getpid(), SIGTERM);
        TxCrt::KeyWaiting();
      },
      testing::ExitedWithCode(0), "terminal restored");
  EXPECT_EXIT(
      {
        kill(getpid(), SIGHUP);
        TxCrt::KeyWaiting();
      },
      testing::ExitedWithCode(0), "terminal restored");
}

// The title is printed by the back-end's Close, so it must have been changed before the back-end
// is closed.
TEST_F(KeyboardDeathTest, ANormalEndLeavesTheTitleProgramaTerminado) {
  backend_.announce_close = true;
  EXPECT_EXIT(platform::ExitProgram(), testing::ExitedWithCode(0), "title=Programa terminado");
}

}  // namespace
