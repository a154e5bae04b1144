// Tests of the alternative keys: Alt+letter stand-ins become the design's keys.
#include "console/alt_keys.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "console/term_input.h"

namespace {

using console::InputEvent;
using console::InputKind;
using namespace console;

InputEvent Down(std::uint16_t vk, std::uint8_t mods) { return InputEvent::Key(InputKind::KeyDown, vk, mods); }
InputEvent Up(std::uint16_t vk, std::uint8_t mods) { return InputEvent::Key(InputKind::KeyUp, vk, mods); }
InputEvent Char(std::uint8_t ch, std::uint8_t mods) { return InputEvent::Character(ch, mods); }

// Flattens a sequence to one string, so a single comparison covers the number, order and fields of
// the events and a failure prints both sides. A field added to InputEvent goes unchecked until it
// is added here.
std::string Show(const std::vector<InputEvent>& events) {
  std::string r;
  for (const InputEvent& e : events)
    r += "[" + std::to_string(static_cast<int>(e.kind)) + " vk" + std::to_string(e.vk) + " ch" +
         std::to_string(e.ch) + " m" + std::to_string(e.mods) + " '" + e.text + "']";
  return r;
}

// Keeps events in arrival order. Only Event is overridden, so any other callback falls to the base
// class and leaves no trace here.
struct Recorder final : term_input::Sink {
  std::vector<InputEvent> events;
  void Event(const InputEvent& e) override { events.push_back(e); }
};

constexpr std::uint8_t kCA = ModCtrl | ModAlt;

struct Case {
  const char* what;
  InputEvent in;
  std::vector<InputEvent> out;
  bool mapped;
};

TEST(AltKeysMap, AltLettersBecomeDesignKeys) {
  InputEvent paste;
  paste.kind = InputKind::Paste;
  paste.text = "Alt+R";
  // Targets carry their own modifiers, not the typed ones: Alt+Shift+R gives Ctrl+Alt+F9 with no
  // Shift. Alt+E pressed gives two events, the key and character 13, but its release gives only
  // the key.
  const Case cases[] = {
      {"Alt+R", Down('R', ModAlt), {Down(VK_F9, kCA)}, true},
      {"Alt+Shift+R", Down('R', ModAlt | ModShift), {Down(VK_F9, kCA)}, true},
      {"Alt+R released", Up('R', ModAlt), {Up(VK_F9, kCA)}, true},
      {"Alt+B", Down('B', ModAlt), {Down(VK_F11, kCA)}, true},
      {"Alt+D", Down('D', ModAlt), {Down(VK_F12, kCA)}, true},
      {"Alt+V", Down('V', ModAlt), {Down(VK_INSERT, ModShift)}, true},
      {"Alt+K", Down('K', ModAlt), {Down(VK_PRIOR, ModShift)}, true},
      {"Alt+J", Down('J', ModAlt | ModShift), {Down(VK_NEXT, ModShift)}, true},
      {"Alt+E", Down('E', ModAlt), {Down(VK_RETURN, ModCtrl), Char(13, ModCtrl)}, true},
      {"Alt+E released", Up('E', ModAlt), {Up(VK_RETURN, ModCtrl)}, true},
      {"Alt+Q", Down('Q', ModAlt), {Down(VK_CANCEL, ModCtrl)}, true},
      {"Ctrl+Alt+R passes", Down('R', kCA), {Down('R', kCA)}, false},
      {"plain R passes", Down('R', 0), {Down('R', 0)}, false},
      {"Alt+A passes", Down('A', ModAlt), {Down('A', ModAlt)}, false},
      {"Alt+F9 passes", Down(VK_F9, ModAlt), {Down(VK_F9, ModAlt)}, false},
      {"a Char passes", Char('r', ModAlt), {Char('r', ModAlt)}, false},
      {"a paste passes", paste, {paste}, false},
  };
  for (const Case& c : cases) {
    Recorder r;
    EXPECT_EQ(alt_keys::Map(c.in, r), c.mapped) << c.what;
    EXPECT_EQ(Show(r.events), Show(c.out)) << c.what;
  }
}

TEST(AltKeysTable, LettersAreDistinctAndDescribed) {
  std::set<char> letters;
  for (const alt_keys::AltKey& k : alt_keys::kTable) {
    EXPECT_TRUE(k.letter >= 'A' && k.letter <= 'Z') << k.letter;
    // insert().second is false for a letter already in the set, which is how a duplicate shows up.
    EXPECT_TRUE(letters.insert(k.letter).second) << k.letter;
    const std::string prefix = std::string("Alt+") + k.letter + ": ";
    EXPECT_EQ(std::strncmp(k.description, prefix.c_str(), prefix.size()), 0) << k.description;
    // A target that were itself an Alt+letter stand-in would map again.
    EXPECT_EQ(alt_keys::Find(Down(k.vk, k.mods)), nullptr) << k.description;
  }
}

TEST(AltKeysMap, DecodedTerminalKeysReachTheDesign) {
  struct Typed {
    const char* what;
    std::string bytes;
    std::vector<InputEvent> out;
  };
  // In the kitty form `101;3u`, 101 is 'e' and 3 is 1 plus the Alt bit 2; a further `:3` marks a
  // release. Byte 0x12 is 'R' (0x52) with only its low five bits kept, hence Ctrl+R.
  const Typed cases[] = {
      {"ESC r", "\x1br", {Down(VK_F9, kCA)}},
      {"ESC V", "\x1bV", {Down(VK_INSERT, ModShift)}},
      {"kitty Alt+e", "\x1b[101;3u", {Down(VK_RETURN, ModCtrl), Char(13, ModCtrl)}},
      {"kitty Alt+r release", "\x1b[114;3:3u", {Up(VK_F9, kCA)}},
      {"ESC Ctrl+R stays", "\x1b\x12", {Down('R', kCA)}},
      {"typed r stays", "r", {Down('R', 0), Char('r', 0)}},
  };
  for (const Typed& c : cases) {
    // A new decoder for each case, so no state from one byte string carries over into the next.
    term_input::Decoder d;
    Recorder r;
    alt_keys::MapSink map(r);
    term_input::Feed(d, reinterpret_cast<const std::uint8_t*>(c.bytes.data()), c.bytes.size(), 0,
                     map);
    EXPECT_EQ(Show(r.events), Show(c.out)) << c.what;
  }
}

TEST(AltKeysMap, ProbeRepliesPassThrough) {
  // Records the reply callbacks as well as keys, since MapSink has to forward those too; one it
  // failed to pass on would be missing from `seen`.
  struct Replies final : term_input::Sink {
    std::string seen;
    void Event(const InputEvent&) override { seen += "key "; }
    void KeyboardFlags(std::uint32_t flags) override { seen += "flags" + std::to_string(flags) + " "; }
    void DeviceAttributes() override { seen += "attributes "; }
  } r;
  alt_keys::MapSink map(r);
  const std::string bytes = "\x1b[?27u\x1b[?62;22c";
  term_input::Decoder d;
  term_input::Feed(d, reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size(), 0, map);
  // The exact match also proves that neither reply produced a key event and that their order was
  // kept.
  EXPECT_EQ(r.seen, "flags27 attributes ");
}

}  // namespace
