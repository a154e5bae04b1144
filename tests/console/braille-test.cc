// Six-key Braille input: chords entered when their last key is released, the
// capital and number signs of mode 2, the mode switches and the tones that announce
// them, the tone images, and a device that cannot report key releases.
#include <cstring>

#include "console/alt_keys.h"
#include "console/term_input.h"
#include "console_fixture.h"

namespace {
using namespace testing_console;
using console::InputEvent;
using console::InputKind;
using console::ModAlt;
using console::ModCtrl;

// ---- The looping-sound player: what it was asked to play ---------------------------

struct Tone {
  std::vector<std::uint8_t> image;
  std::uint64_t started_ms = 0, stopped_ms = 0;
};
std::vector<Tone> g_tones;
std::string g_sound_log;  // "800 stop 1600 stop": the frequencies played, and stops

// The data of a tone image (after the 44-byte header).
std::vector<std::uint8_t> Data(const std::vector<std::uint8_t>& image) {
  return std::vector<std::uint8_t>(image.begin() + 44, image.end());
}

// Where each period of a square wave begins: sample 0 and every 160 -> 96 step.
std::vector<std::uint32_t> PeriodStarts(const std::vector<std::uint8_t>& data) {
  std::vector<std::uint32_t> starts;
  for (std::size_t i = 0; i < data.size(); ++i)
    if (data[i] == 96 && (i == 0 || data[i - 1] != 96)) starts.push_back(static_cast<std::uint32_t>(i));
  return starts;
}

// The frequency whose periods start where the image's do (k * 11025 / f).
std::uint32_t FrequencyOf(const std::vector<std::uint8_t>& image) {
  const std::vector<std::uint32_t> starts = PeriodStarts(Data(image));
  if (starts.size() < 2) return 0;
  const std::uint64_t k = starts.size() - 1;
  return static_cast<std::uint32_t>((11025 * k + starts.back() / 2) / starts.back());
}

bool RecordingPlayer(const std::uint8_t* image, std::size_t length) {
  const std::uint64_t now = platform::MonotonicMs();
  if (!g_sound_log.empty()) g_sound_log += ' ';
  if (image) {
    g_tones.push_back({std::vector<std::uint8_t>(image, image + length), now, 0});
    g_sound_log += std::to_string(FrequencyOf(g_tones.back().image));
  } else {
    if (!g_tones.empty()) g_tones.back().stopped_ms = now;
    g_sound_log += "stop";
  }
  return true;
}

// ---- Key events ---------------------------------------------------------------------

// Posts key events written compactly, as the terminal decoder would send them:
//   "+f" / "-f"   press (KeyDown and its Char) / release of a letter key
//   "+^f" / "-^f" the same with Ctrl held
//   "+_" / "-_"   the space bar; "+Enter" / "-Enter" the Enter key
//   "fd"          a chord: F and D pressed in that order, then released in that order
//   "_f"          the space bar with F
void PostKeys(const std::string& keys) {
  auto post = [](const InputEvent& e) { console::PostInputEvent(TxCrt::ConsoleWindow(), e); };
  auto press = [&](char key, std::uint8_t mods) {
    if (key == '_') {
      post(InputEvent::Key(InputKind::KeyDown, console::VK_SPACE, mods));
      post(InputEvent::Character(' ', mods));
      return;
    }
    const auto vk = static_cast<std::uint16_t>(key - 'a' + 'A');
    post(InputEvent::Key(InputKind::KeyDown, vk, mods));
    const auto ch = static_cast<std::uint8_t>(mods & ModCtrl ? key & 31 : key);
    post(InputEvent::Character(ch, mods));
  };
  auto release = [&](char key, std::uint8_t mods) {
    const std::uint16_t vk = key == '_' ? std::uint16_t{console::VK_SPACE}
                                        : static_cast<std::uint16_t>(key - 'a' + 'A');
    post(InputEvent::Key(InputKind::KeyUp, vk, mods));
  };
  std::size_t i = 0;
  while (i < keys.size()) {
    std::size_t end = keys.find(' ', i);
    if (end == std::string::npos) end = keys.size();
    std::string token = keys.substr(i, end - i);
    i = end + 1;
    if (token == "+Enter") {
      post(InputEvent::Key(InputKind::KeyDown, console::VK_RETURN, 0));
      post(InputEvent::Character(13, 0));
    } else if (token == "-Enter") {
      post(InputEvent::Key(InputKind::KeyUp, console::VK_RETURN, 0));
    } else if (token[0] == '+' || token[0] == '-') {
      const bool ctrl = token[1] == '^';
      const char key = token[ctrl ? 2 : 1];
      const std::uint8_t mods = ctrl ? ModCtrl : 0;
      if (token[0] == '+')
        press(key, mods);
      else
        release(key, mods);
    } else {
      for (char key : token) press(key, 0);
      for (char key : token) release(key, 0);
    }
  }
}

struct KeysCase {
  const char* what;
  const char* keys;
  std::string queued;  // CP1252
};

class BrailleTest : public ConsoleTest {
 protected:
  void SetUp() override {
    ConsoleTest::SetUp();
    g_tones.clear();
    g_sound_log.clear();
    TxCrt::SetLoopingSoundPlayer(RecordingPlayer);
  }
  // Creates the console with the Braille mode of the settings.
  void Open(int mode) {
    WriteSettings("[BRAILLE]\nMODO=" + std::to_string(mode) + "\n");
    TxCrt::EnsureConsole();
  }
  std::string Typed(const std::string& keys) {
    PostKeys(keys);
    std::string queued;
    for (int k : DrainKeys()) queued += static_cast<char>(k);
    return queued;
  }
  // Each case starts afresh: releasing a key that is neither a letter nor the space
  // bar clears the signs of mode 2.
  void ExpectTyped(const std::vector<KeysCase>& cases) {
    for (const KeysCase& c : cases) {
      EXPECT_EQ(Typed(c.keys), c.queued) << c.what;
      Typed("-Enter");
    }
  }
  // Sends bytes through the terminal decoder and the alternative keys, as the
  // terminal back-end does.
  void FromTerminal(const std::string& bytes) {
    struct Poster final : term_input::Sink {
      void Event(const InputEvent& e) override { console::PostInputEvent(TxCrt::ConsoleWindow(), e); }
    } poster;
    alt_keys::MapSink map(poster);
    term_input::Decoder d;
    term_input::Feed(d, reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size(), 1, map);
    term_input::Expire(d, 100000, map);
  }
};

TEST_F(BrailleTest, ModeOneEntersEachChordWhenItsLastKeyIsReleased) {
  Open(1);
  ASSERT_EQ(TxCrt::BrailleMode(), 1);
  ExpectTyped({
      {"F and D, F released first", "+f +d -f -d", "b"},
      {"F and D, D released first", "+f +d -d -f", "b"},
      {"F alone", "f", "a"},
      {"all six dots", "fdsjkl", "\xE9"},
      {"dots 1, 2, 3 and 5 in any order", "kdsf", "r"},
      {"a repeated press is one key", "+f +f +f -f", "a"},
      {"space bar", "_", " "},
      {"space with F is Ctrl+A", "_f", "\x01"},
      {"space with the dots of b", "_fd", "\x02"},
      {"A, not a chord key, is the empty cell", "+a -a", " "},
      {"a key that is not a chord key, released inside a chord", "+f +g -g -f", "a"},
      {"no sign in mode 1: capital sign", "jl f", "{a"},
      {"no sign in mode 1: number sign", "sjkl f", "#a"},
      {"letters with Ctrl stay control keys", "+^f -^f", "\x06"},
      {"Enter still works", "+Enter -Enter", "\r"},
  });
  // The same chord as a kitty terminal sends it: press with text, release.
  FromTerminal("\x1b[102;;102u\x1b[100;;100u\x1b[100;1:3u\x1b[102;1:3u\x1b[32;;32u\x1b[32;1:3u");
  EXPECT_EQ(Typed(""), "b ");
}

TEST_F(BrailleTest, ModeTwoAppliesTheCapitalAndNumberSigns) {
  Open(2);
  ASSERT_EQ(TxCrt::BrailleMode(), 2);
  ExpectTyped({
      {"capital sign, then a", "jl f", "A"},
      {"the capital sign holds for one letter", "jl f f", "Aa"},
      {"capital sign twice locks capitals until a space", "jl jl f fd fds _ f", "ABL a"},
      {"accented letters stay small", "jl fdsjkl f", "\xE9" "a"},
      {"number sign, then a, b, j", "sjkl f fd djk", "120"},
      {"number mode: the apostrophe is a period", "sjkl f s f", "1.1"},
      {"number mode goes on after other characters", "sjkl f d f", "1,1"},
      {"dot 5 ends number mode and stays a tilde", "sjkl f k f", "1~a"},
      {"a space chord ends number mode", "sjkl f _ f", "1 a"},
      {"space with dots ends the signs", "jl jl _f f", "\x01" "a"},
      {"a Ctrl release ends the signs", "sjkl -^f f", "a"},
      {"another key's release ends the signs", "jl jl -Enter f", "a"},
      {"the capital sign is not a number", "sjkl jl f", "1"},
  });
}

TEST_F(BrailleTest, ModeKeysSwitchAndAnnounceTheMode) {
  Open(2);
  const struct {
    const char* what;
    std::string bytes;  // from the terminal
    int mode;
    const char* sounds;
    bool releases_asked;
  } steps[] = {
      {"a configured mode is announced at creation", "", 2, "800 stop 400 stop", true},
      {"Ctrl+Alt+F11 from mode 2 goes to mode 1", "\x1b[23;7~", 1, "800 stop 1600 stop", true},
      {"Ctrl+Alt+F12 turns it off", "\x1b[24;7~", 0, "100 stop", false},
      {"Ctrl+Alt+F12 from mode 0 plays nothing", "\x1b[24;7~", 0, "", false},
      {"Alt+B stands for Ctrl+Alt+F11", "\x1b" "b", 1, "800 stop 1600 stop", true},
      {"Alt+D stands for Ctrl+Alt+F12", "\x1b" "d", 0, "100 stop", false},
  };
  for (const auto& step : steps) {
    FromTerminal(step.bytes);
    TxCrt::KeyWaiting();
    EXPECT_EQ(TxCrt::BrailleMode(), step.mode) << step.what;
    EXPECT_EQ(g_sound_log, step.sounds) << step.what;
    ASSERT_FALSE(backend_.key_release_requests.empty());
    EXPECT_EQ(backend_.key_release_requests.back(), step.releases_asked) << step.what;
    g_sound_log.clear();
  }
  EXPECT_EQ(TxCrt::KeyQueueCount(), 0);
  EXPECT_TRUE(backend_.notices.empty());
}

TEST_F(BrailleTest, ToneImagesAreLoopingSquareWaves) {
  Open(0);
  TxCrt::SetBrailleMode(1);
  TxCrt::SetBrailleMode(2);
  TxCrt::SetBrailleMode(0);
  ASSERT_EQ(g_sound_log, "800 stop 1600 stop 800 stop 400 stop 100 stop");
  // The data ends where the first period whose start, counted with the 44-byte
  // header, would pass 11025 less one period begins.
  const struct {
    std::uint32_t frequency, data_length;
  } expected[] = {{800, 10969}, {1600, 10976}, {400, 10969}, {100, 10914}};
  const std::size_t tone_of[] = {0, 1, 3, 4};
  for (std::size_t i = 0; i < 4; ++i) {
    const Tone& tone = g_tones[tone_of[i]];
    const std::uint32_t f = expected[i].frequency, n = expected[i].data_length;
    SCOPED_TRACE(f);
    const std::vector<std::uint8_t>& image = tone.image;
    ASSERT_EQ(image.size(), 44 + n);
    auto le = [&](std::size_t at, int bytes) {
      std::uint32_t v = 0;
      for (int b = bytes - 1; b >= 0; --b) v = (v << 8) | image[at + b];
      return v;
    };
    EXPECT_EQ(std::memcmp(image.data(), "RIFF", 4), 0);
    EXPECT_EQ(le(4, 4), 36 + n);
    EXPECT_EQ(std::memcmp(image.data() + 8, "WAVEfmt ", 8), 0);
    EXPECT_EQ(le(16, 4), 16u);
    EXPECT_EQ(le(20, 2), 1u);      // PCM
    EXPECT_EQ(le(22, 2), 1u);      // mono
    EXPECT_EQ(le(24, 4), 11025u);  // samples per second
    EXPECT_EQ(le(28, 4), 11025u);  // bytes per second
    EXPECT_EQ(le(32, 2), 1u);
    EXPECT_EQ(le(34, 2), 8u);
    EXPECT_EQ(std::memcmp(image.data() + 36, "data", 4), 0);
    EXPECT_EQ(le(40, 4), n);

    const std::vector<std::uint8_t> data = Data(image);
    EXPECT_EQ(data.back(), 128);
    const std::uint32_t period = 11025 / f;
    const std::vector<std::uint32_t> starts = PeriodStarts(data);
    for (std::uint32_t k = 0; k < starts.size(); ++k) ASSERT_EQ(starts[k], k * 11025 / f) << "period " << k;
    const std::uint32_t periods = static_cast<std::uint32_t>(starts.size());
    EXPECT_LE(44 + starts.back(), 11025 - period);
    EXPECT_EQ(periods * 11025 / f, n);                  // where the next period would start
    EXPECT_GT(44 + periods * 11025 / f, 11025 - period);  // ... which would pass the limit
    for (std::uint32_t k = 0; k < periods; ++k) {
      const std::uint32_t end = (k + 1) * 11025 / f;
      for (std::uint32_t i = starts[k]; i < end && i + 1 < n; ++i)
        ASSERT_EQ(data[i], i - starts[k] < period / 2 ? 96 : 160) << "sample " << i;
    }
  }
  for (const Tone& tone : g_tones) EXPECT_GE(tone.stopped_ms - tone.started_ms, 200u);
}

TEST_F(BrailleTest, WithoutKeyReleasesTheModeIsKeptButKeysStayPlain) {
  backend_.reports_key_releases = false;
  Open(1);
  EXPECT_EQ(TxCrt::BrailleMode(), 1);
  EXPECT_EQ(g_sound_log, "200 stop");
  ASSERT_EQ(g_tones.size(), 1u);
  EXPECT_GE(g_tones[0].stopped_ms - g_tones[0].started_ms, 400u);
  EXPECT_EQ(backend_.notices,
            std::vector<std::string>{"Este terminal não informa teclas soltas; a entrada braille não funciona nele."});
  // Letters and the space bar type as in mode 0; releases enter nothing.
  EXPECT_EQ(Typed("fd _ +a -a"), "fd a");
  g_sound_log.clear();
  TxCrt::SetBrailleMode(0);
  EXPECT_EQ(g_sound_log, "100 stop");
  EXPECT_EQ(backend_.notices.back(), "");  // the notice is taken away
}

}  // namespace
