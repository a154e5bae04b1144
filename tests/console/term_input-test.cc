// Tests of the terminal input decoder: byte sequences from xterm, VTE, tmux, the
// Linux console, modifyOtherKeys and the kitty protocol -> Windows-style events.
#include "console/term_input.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

using console::InputEvent;
using console::InputKind;

// Events as compact text: "+VK/mods" KeyDown, "-VK/mods" KeyUp, 'c' or #hex Char,
// focus-in, focus-out, paste"text". Mods: S Shift, C Ctrl, A Alt.
std::string KeyName(std::uint16_t vk) {
  switch (vk) {
    case console::VK_CANCEL: return "Cancel";
    case console::VK_BACK: return "Back";
    case console::VK_TAB: return "Tab";
    case console::VK_RETURN: return "Return";
    case console::VK_ESCAPE: return "Esc";
    case console::VK_SPACE: return "Space";
    case console::VK_PRIOR: return "PgUp";
    case console::VK_NEXT: return "PgDn";
    case console::VK_END: return "End";
    case console::VK_HOME: return "Home";
    case console::VK_LEFT: return "Left";
    case console::VK_UP: return "Up";
    case console::VK_RIGHT: return "Right";
    case console::VK_DOWN: return "Down";
    case console::VK_INSERT: return "Ins";
    case console::VK_DELETE: return "Del";
    case console::VK_OEM: return "Oem";
    default: break;
  }
  // Relies on the codes from VK_F1 to VK_F12 being consecutive: VK_F1 + 4 gives "F5".
  if (vk >= console::VK_F1 && vk <= console::VK_F12) return "F" + std::to_string(vk - console::VK_F1 + 1);
  // The key code of a letter is its capital, so "a" and "A" both print as A here. The case of the
  // typed letter shows in the Char event alone.
  if ((vk >= 'A' && vk <= 'Z') || (vk >= '0' && vk <= '9')) return std::string(1, static_cast<char>(vk));
  // Prints the number of a key without a name, so that an unexpected code can be read in the
  // failure message.
  return "vk" + std::to_string(vk);
}

// The letters come in the fixed order S, C, A, so an expected text must say "/SCA" and not "/CSA".
// Without modifiers the result is empty and the slash is left out.
std::string Mods(std::uint8_t m) {
  std::string r;
  if (m & console::ModShift) r += 'S';
  if (m & console::ModCtrl) r += 'C';
  if (m & console::ModAlt) r += 'A';
  return r.empty() ? r : "/" + r;
}

// Leaves printable ASCII as it is and writes other bytes as two capital hex digits: the CP1252
// byte for e acute becomes "#E9". The two quote marks are written in hex as well, because Describe
// uses them as delimiters.
std::string Byte(unsigned char c) {
  if (c >= 0x20 && c < 0x7F && c != '\'' && c != '"') return std::string(1, static_cast<char>(c));
  char buf[8];
  std::snprintf(buf, sizeof buf, "#%02X", c);
  return buf;
}

std::string Describe(const InputEvent& e) {
  switch (e.kind) {
    case InputKind::KeyDown: return "+" + KeyName(e.vk) + Mods(e.mods);
    case InputKind::KeyUp: return "-" + KeyName(e.vk) + Mods(e.mods);
    case InputKind::Char:
      // The quotes separate a typed space, ' ', from the blank between two events. Control codes
      // and bytes from 7F up stand bare, as in #0D for Enter.
      return (e.ch >= 0x20 && e.ch < 0x7F ? "'" + Byte(e.ch) + "'" : Byte(e.ch)) + Mods(e.mods);
    case InputKind::FocusIn: return "focus-in";
    case InputKind::FocusOut: return "focus-out";
    case InputKind::Paste: {
      std::string r = "paste\"";
      for (char c : e.text) r += Byte(static_cast<unsigned char>(c));
      return r + "\"";
    }
  }
  return "?";
}

// Keeps the decoder's output twice: as one line of text with a space between items, for comparing
// with the tables, and as whole events, for checks on their number or full text. The two probe
// replies go into the text alone, so events counts input events and nothing else.
struct Recorder final : term_input::Sink {
  std::string text;
  std::vector<InputEvent> events;
  void Event(const InputEvent& e) override {
    Add(Describe(e));
    events.push_back(e);
  }
  void KeyboardFlags(std::uint32_t flags) override { Add("kitty-flags:" + std::to_string(flags)); }
  void DeviceAttributes() override { Add("device-attributes"); }
  void Add(const std::string& what) {
    if (!text.empty()) text += ' ';
    text += what;
  }
};

// Passes the length along, so a string holding a zero byte, as in the Ctrl+Space case, is fed
// whole. The time t is what the decoder takes as now; no real clock is involved.
void FeedStr(term_input::Decoder& d, const std::string& s, std::uint64_t t, Recorder& r) {
  term_input::Feed(d, reinterpret_cast<const std::uint8_t*>(s.data()), s.size(), t, r);
}

// Deadline returns 0 when nothing is pending, so the tests keep their clock well away from 0.
constexpr std::uint64_t kT0 = 1000;

// Decodes bytes arriving in one read (or one byte per read, all at once), then lets
// every deadline pass.
std::string Decode(const std::string& bytes, bool bytewise = false) {
  term_input::Decoder d;
  Recorder r;
  if (bytewise) {
    // The time is the same for each byte. No deadline can pass between them, and the cutting into
    // reads is the one difference from the other branch.
    for (char c : bytes) FeedStr(d, std::string(1, c), kT0, r);
  } else {
    FeedStr(d, bytes, kT0, r);
  }
  // Far enough ahead to settle what is still undecided: a waiting ESC becomes a key, an unfinished
  // sequence is dropped, and a UTF-8 character cut short becomes a blank.
  term_input::Expire(d, kT0 + 100000, r);
  // Checked on each run, so a decoder that stays stuck in a half-read sequence fails here even if
  // its events are right.
  EXPECT_EQ(term_input::Deadline(d), 0u);
  return r.text;
}

// The bytes are a std::string because one case contains a zero byte, which would end a C string
// early. The events use the notation of Describe; an empty text means that the decoder must
// swallow the input without letting a part of it through as typed characters.
struct Case {
  const char* what;
  std::string bytes;
  const char* events;
};

// Each case runs in one read and again byte by byte, and joined to its neighbours where it can be.
// A new case must therefore not depend on how its bytes are cut into reads.
const std::vector<Case>& Cases() {
  // The modifier field of a sequence is 1 plus a sum of bits: Shift 1, Alt 2, Ctrl 4, Meta 8, Caps
  // Lock 64, Num Lock 128. So 5 is Ctrl, 7 is Ctrl+Alt, and 9 is Meta, which counts as Alt. 65 is
  // Caps Lock, which makes a letter a capital without reporting Shift, and 129 is Num Lock, which
  // changes nothing. After a colon comes the event type: 1 press, 2 repeat, 3 release.
  static const std::vector<Case> cases = {
      // F-keys.
      {"xterm SS3 F1", "\x1bOP", "+F1"},
      {"xterm SS3 F4", "\x1bOS", "+F4"},
      {"xterm Shift+F1", "\x1b[1;2P", "+F1/S"},
      {"xterm Ctrl+F2", "\x1b[1;5Q", "+F2/C"},
      {"xterm Alt+F3", "\x1b[1;3R", "+F3/A"},
      {"old SS3 modifier", "\x1bO5S", "+F4/C"},
      {"vt F1", "\x1b[11~", "+F1"},
      {"vt F4", "\x1b[14~", "+F4"},
      {"F5", "\x1b[15~", "+F5"},
      {"F6", "\x1b[17~", "+F6"},
      {"F8", "\x1b[19~", "+F8"},
      {"F10", "\x1b[21~", "+F10"},
      {"F11", "\x1b[23~", "+F11"},
      {"Ctrl+F12", "\x1b[24;5~", "+F12/C"},
      {"Ctrl+Alt+F9", "\x1b[20;7~", "+F9/CA"},
      {"Linux console F1", "\x1b[[A", "+F1"},
      {"Linux console F5", "\x1b[[E", "+F5"},
      {"rxvt Shift+F3 dropped", "\x1b[25~", ""},
      // Cursor and editing keys.
      {"Up", "\x1b[A", "+Up"},
      {"application Down", "\x1bOB", "+Down"},
      {"Ctrl+Right", "\x1b[1;5C", "+Right/C"},
      {"Meta+Left is Alt", "\x1b[1;9D", "+Left/A"},
      {"all modifiers", "\x1b[1;16A", "+Up/SCA"},
      {"Home CSI H", "\x1b[H", "+Home"},
      {"End CSI F", "\x1b[F", "+End"},
      {"Home SS3", "\x1bOH", "+Home"},
      {"End SS3", "\x1bOF", "+End"},
      {"Home 1~", "\x1b[1~", "+Home"},
      {"Home 7~", "\x1b[7~", "+Home"},
      {"End 4~", "\x1b[4~", "+End"},
      {"End 8~", "\x1b[8~", "+End"},
      {"Insert", "\x1b[2~", "+Ins"},
      {"Shift+Delete", "\x1b[3;2~", "+Del/S"},
      {"Page Up", "\x1b[5~", "+PgUp"},
      {"Ctrl+Page Down", "\x1b[6;5~", "+PgDn/C"},
      {"Shift+Tab", "\x1b[Z", "+Tab/S #09/S"},
      {"ESC prefix adds Alt", "\x1b\x1b[A", "+Up/A"},
      {"ESC prefix on SS3", "\x1b\x1bOP", "+F1/A"},
      {"keypad Enter", "\x1bOM", "+Return #0D"},
      // Control bytes.
      {"DEL is Backspace", "\x7f", "+Back #08"},
      {"BS is Ctrl+Backspace", "\x08", "+Back/C #08/C"},
      {"CR", "\r", "+Return #0D"},
      {"Tab", "\t", "+Tab #09"},
      {"LF is Ctrl+J", "\n", "+J/C #0A/C"},
      {"Ctrl+C is a key", "\x03", "+C/C #03/C"},
      {"Ctrl+A", "\x01", "+A/C #01/C"},
      {"Ctrl+Z", "\x1a", "+Z/C #1A/C"},
      {"NUL is Ctrl+Space", std::string("\0", 1), "+Space/C ' '/C"},
      {"Ctrl+backslash", "\x1c", "+Oem/C #1C/C"},
      {"Ctrl+underscore", "\x1f", "+Oem/C #1F/C"},
      // ESC prefix: Alt.
      {"Alt+a", "\x1b" "a", "+A/A"},
      {"Alt+Shift+a", "\x1b" "A", "+A/SA"},
      {"Alt+1", "\x1b" "1", "+1/A"},
      {"Alt+period", "\x1b.", "+Oem/A"},
      {"Alt+space", "\x1b ", "+Space/A"},
      {"Ctrl+Alt+c", "\x1b\x03", "+C/CA"},
      {"Alt+Enter", "\x1b\r", "+Return/A"},
      {"Alt+Tab", "\x1b\t", "+Tab/A"},
      {"Alt+Backspace", "\x1b\x7f", "+Back/A"},
      {"Ctrl+Alt+Backspace", "\x1b\x08", "+Back/CA"},
      {"Alt+e acute", "\x1b\xc3\xa9", "+Oem/A"},
      {"ESC ESC is two Escs", "\x1b\x1b", "+Esc #1B +Esc #1B"},
      {"ESC ESC letter", "\x1b\x1bx", "+Esc #1B +X/A"},
      // modifyOtherKeys.
      {"MOK Ctrl+Enter", "\x1b[27;5;13~", "+Return/C #0D/C"},
      {"MOK Shift+Enter", "\x1b[27;2;13~", "+Return/S #0D/S"},
      {"MOK Alt+Enter", "\x1b[27;3;13~", "+Return/A"},
      {"MOK Ctrl+Backspace 127", "\x1b[27;5;127~", "+Back/C #08/C"},
      {"MOK Ctrl+Backspace 8", "\x1b[27;5;8~", "+Back/C #08/C"},
      {"MOK Ctrl+Tab", "\x1b[27;5;9~", "+Tab/C"},
      {"MOK Shift+Esc", "\x1b[27;2;27~", "+Esc/S #1B/S"},
      {"MOK Ctrl+1", "\x1b[27;5;49~", "+1/C"},
      {"MOK Ctrl+Alt+1", "\x1b[27;7;49~", "+1/CA"},
      {"MOK Ctrl+a", "\x1b[27;5;97~", "+A/C #01/C"},
      {"MOK Ctrl+Shift+A", "\x1b[27;6;65~", "+A/SC #01/SC"},
      {"MOK Ctrl+Alt+a", "\x1b[27;7;97~", "+A/CA"},
      {"MOK Alt+a", "\x1b[27;3;97~", "+A/A"},
      {"MOK Shift+A", "\x1b[27;2;65~", "+A/S 'A'/S"},
      {"MOK Ctrl+period", "\x1b[27;5;46~", "+Oem/C"},
      {"MOK Ctrl+bracket", "\x1b[27;5;93~", "+Oem/C #1D/C"},
      {"MOK Ctrl+space", "\x1b[27;5;32~", "+Space/C ' '/C"},
      {"MOK missing key", "\x1b[27;5~", ""},
      // CSI u (xterm formatOtherKeys, kitty).
      {"u Ctrl+Enter", "\x1b[13;5u", "+Return/C #0D/C"},
      {"u plain a", "\x1b[97u", "+A 'a'"},
      {"u Shift+a", "\x1b[97;2u", "+A/S 'A'/S"},
      {"u Caps Lock a", "\x1b[97;65u", "+A 'A'"},
      {"u Ctrl+a", "\x1b[97;5u", "+A/C #01/C"},
      {"u Ctrl+2", "\x1b[50;5u", "+2/C"},
      {"u Shift+1 with shifted key", "\x1b[49:33;2u", "+1/S '!'/S"},
      {"u text field", "\x1b[97;1;65u", "+A 'A'"},
      {"u e acute", "\x1b[233u", "+Oem #E9"},
      {"u Esc", "\x1b[27u", "+Esc #1B"},
      {"u release a", "\x1b[97;1:3u", "-A"},
      {"u release Ctrl+a", "\x1b[97;5:3u", "-A/C"},
      {"u repeat is a press", "\x1b[97;1:2u", "+A 'a'"},
      {"u release Enter", "\x1b[13;1:3u", "-Return"},
      {"u shifted and base", "\x1b[97:65:97;2:3u", "-A/S"},
      {"u unknown event type", "\x1b[97;1:7u", ""},
      {"kitty keypad 0", "\x1b[57399u", "+0 '0'"},
      {"kitty keypad Enter", "\x1b[57414u", "+Return #0D"},
      {"kitty keypad Up release", "\x1b[57419;1:3u", "-Up"},
      {"kitty Left Shift dropped", "\x1b[57441;2u", ""},
      {"kitty arrow release", "\x1b[1;1:3A", "-Up"},
      {"kitty Ctrl+F1 release", "\x1b[1;5:3P", "-F1/C"},
      {"kitty F5 release", "\x1b[15;1:3~", "-F5"},
      {"kitty F3 press", "\x1b[13~", "+F3"},
      // Kitty with key releases on (flags 1|2|8|16): every key is an escape code
      // with its event type; the text field gives the character.
      {"kitty f press with text", "\x1b[102;;102u", "+F 'f'"},
      {"kitty f repeat", "\x1b[102;1:2;102u", "+F 'f'"},
      {"kitty f release", "\x1b[102;1:3u", "-F"},
      {"kitty Shift+f", "\x1b[102;2;70u", "+F/S 'F'/S"},
      {"kitty Shift+f release", "\x1b[102;2:3u", "-F/S"},
      {"kitty Caps Lock f", "\x1b[102;65;70u", "+F 'F'"},
      {"kitty Num Lock ignored", "\x1b[102;129;102u", "+F 'f'"},
      {"kitty Ctrl+f has no text", "\x1b[102;5u", "+F/C #06/C"},
      {"kitty Alt+b", "\x1b[98;3u", "+B/A"},
      {"kitty Alt+b release", "\x1b[98;3:3u", "-B/A"},
      {"kitty composed text", "\x1b[101;;233u", "+E #E9"},
      {"kitty text of two code points", "\x1b[96;;96:97u", "+Oem '`' +A 'a'"},
      {"kitty space press", "\x1b[32;;32u", "+Space ' '"},
      {"kitty space repeat", "\x1b[32;1:2;32u", "+Space ' '"},
      {"kitty space release", "\x1b[32;1:3u", "-Space"},
      {"kitty Enter", "\x1b[13u", "+Return #0D"},
      {"kitty F1 repeat", "\x1b[1;1:2P", "+F1"},
      {"kitty F11 release", "\x1b[23;1:3~", "-F11"},
      {"kitty Left press", "\x1b[1;1:1D", "+Left"},
      {"kitty Left repeat", "\x1b[1;1:2D", "+Left"},
      {"kitty Left release", "\x1b[1;1:3D", "-Left"},
      {"kitty Left Shift release dropped", "\x1b[57441;1:3u", ""},
      // Focus.
      {"focus in", "\x1b[I", "focus-in"},
      {"focus out", "\x1b[O", "focus-out"},
      // The keyboard probe's replies reach the sink.
      {"kitty flags reply", "\x1b[?1u", "kitty-flags:1"},
      {"kitty flags reply with all flags", "\x1b[?31u", "kitty-flags:31"},
      {"kitty flags reply without flags", "\x1b[?u", "kitty-flags:0"},
      {"device attributes", "\x1b[?62;22c", "device-attributes"},
      {"probe replies in a row", "\x1b[?0u\x1b[?65;4;1c", "kitty-flags:0 device-attributes"},
      // Other replies and mouse reports: dropped whole.
      {"secondary device attributes", "\x1b[>1;4000;29c", ""},
      {"malformed flags reply", "\x1b[?1;2u", ""},
      {"cursor position", "\x1b[12;40R", ""},
      {"cursor position at 1;1", "\x1b[1;1R", ""},
      {"mode report", "\x1b[?2004;1$y", ""},
      {"OSC with BEL", "\x1b]11;rgb:0000/0000/0000\x07", ""},
      {"OSC with ST", "\x1b]52;c;YQ==\x1b\\", ""},
      {"DCS", "\x1bP1$r0m\x1b\\", ""},
      {"X10 mouse", "\x1b[M !!", ""},
      {"SGR mouse press", "\x1b[<0;10;5M", ""},
      {"SGR mouse release", "\x1b[<0;10;5m", ""},
      {"urxvt mouse", "\x1b[32;10;5M", ""},
      // Unknown and malformed sequences: dropped whole.
      {"unknown tilde", "\x1b[99~", ""},
      {"too many fields", "\x1b[1;2;3;4;5A", ""},
      {"keypad begin", "\x1b[E", ""},
      {"intermediate byte", "\x1b[5 q", ""},
      {"parameter after intermediate", "\x1b[ 5A", ""},
      {"overlong", "\x1b[" + std::string(200, '1') + "A", ""},
      {"huge number", "\x1b[99999999999999999999~", ""},
      {"stray paste end", "\x1b[201~", ""},
      {"Linux console unknown", "\x1b[[Z", ""},
      {"control aborts, then is a key", "\x1b[12\x03", "+C/C #03/C"},
      {"ESC restarts", "\x1b[1;5\x1b[A", "+Up"},
      {"string ended by a new ESC", "\x1b]0;title\x1b[B", "+Down"},
      {"text after a sequence", "\x1b[Aab", "+Up +A 'a' +B 'b'"},
      // Text.
      {"letter", "a", "+A 'a'"},
      {"capital", "Z", "+Z/S 'Z'/S"},
      {"digit", "5", "+5 '5'"},
      {"space", " ", "+Space ' '"},
      {"punctuation", "!", "+Oem '!'"},
      {"e acute", "\xc3\xa9", "+Oem #E9"},
      {"c cedilla capital", "\xc3\x87", "+Oem #C7"},
      {"euro sign", "\xe2\x82\xac", "+E 'e' +U 'u' +R 'r' +O 'o'"},
      {"word", "ol\xc3\xa1", "+O 'o' +L 'l' +Oem #E1"},
      // Invalid UTF-8: one blank per bad subpart.
      {"lone continuation", "\x80", "+Space ' '"},
      {"invalid byte", "\xff", "+Space ' '"},
      {"truncated two-byte", "\xc3" "a", "+Space ' ' +A 'a'"},
      {"truncated three-byte", "\xe2\x82" "a", "+Space ' ' +A 'a'"},
      {"overlong slash", "\xc0\xaf", "+Space ' ' +Space ' '"},
      {"surrogate", "\xed\xa0\x80", "+Space ' ' +Space ' ' +Space ' '"},
      {"beyond Unicode", "\xf4\x90\x80\x80", "+Space ' ' +Space ' ' +Space ' ' +Space ' '"},
      {"truncated at the end", "\xe2\x82", "+Space ' '"},
      {"broken by ESC", "\xc3\x1b[A", "+Space ' ' +Up"},
  };
  return cases;
}

// A key that types something gives a KeyDown and then a Char. With Alt held there is no Char: ESC
// "a" gives "+A/A" alone. Ctrl with a letter gives its control code, so Ctrl+A has #01, while
// Ctrl+1 has no Char. A repeat looks like another press, and a release is a single KeyUp.
TEST(TermInputTable, BytesBecomeWindowsEvents) {
  // The blanks for invalid UTF-8 follow from how far the bytes could still have become a
  // character. E2 82 is a good start cut short and costs one blank; C0 AF is not a start at all
  // and costs two. The euro sign is valid but comes out as the four letters of "euro", each with
  // its own key.
  for (const Case& c : Cases()) EXPECT_EQ(Decode(c.bytes), c.events) << c.what;
}

TEST(TermInputTable, OneByteAtATimeGivesTheSameEvents) {
  // Here the decoder has to carry its state from one call to the next. ESC and "a" arrive in
  // separate reads but at the same time, so they must still make Alt+A and not Esc followed by a
  // letter.
  for (const Case& c : Cases()) EXPECT_EQ(Decode(c.bytes, true), c.events) << c.what;
}

TEST(TermInputTable, SequencesInOneReadFollowEachOther) {
  // Every case that leaves nothing pending, all in one read.
  std::string all, expected;
  for (const Case& c : Cases()) {
    // A trial run on a fresh decoder, which shows whether the case is complete on its own.
    term_input::Decoder d;
    Recorder r;
    FeedStr(d, c.bytes, kT0, r);
    // A case that still waits would merge with the bytes of the next one: after ESC ESC the
    // decoder cannot yet tell whether the second ESC begins something. Cases without events are
    // left out as well, because joining an empty text would put a stray space into expected.
    if (term_input::Deadline(d) != 0 || !*c.events) continue;
    all += c.bytes;
    expected += (expected.empty() ? "" : " ") + std::string(c.events);
  }
  // Nothing expires between the joined cases, so state left over from one of them would change the
  // events of the next.
  EXPECT_EQ(Decode(all), expected);
}

// The time t is counted from kT0 in milliseconds, not from the step before.
struct Timed {
  std::uint64_t t;
  std::string bytes;  // empty: call Expire at t
};

struct TimingCase {
  const char* what;
  std::vector<Timed> steps;
  const char* events;
};

// Two waiting times are at work. ESC alone, or ESC with one byte that could open a sequence, waits
// the short time and then counts as keys: ESC [ becomes Alt+[. Once more bytes of a sequence have
// come, the longer time applies and what is unfinished is dropped whole, so its digits never
// appear as typing.
TEST(TermInputTiming, LoneEscIsToldApartByTime) {
  // The times are plain numbers that have to fit the decoder's constants. 49 and 50 lie just
  // before and exactly on the deadline of a lone ESC, which shows that the deadline itself counts
  // as passed; 250 must not be less than the timeout for sequences. A change to those constants
  // means a change here.
  const TimingCase cases[] = {
      {"lone ESC waits for its deadline", {{0, "\x1b"}, {49, ""}}, ""},
      {"lone ESC at its deadline", {{0, "\x1b"}, {50, ""}}, "+Esc #1B"},
      {"ESC then a letter soon", {{0, "\x1b"}, {20, "a"}}, "+A/A"},
      {"ESC then a letter late", {{0, "\x1b"}, {60, "a"}}, "+Esc #1B +A 'a'"},
      {"ESC then a sequence late", {{0, "\x1b"}, {60, "\x1b[A"}}, "+Esc #1B +Up"},
      {"ESC ESC after the deadline", {{0, "\x1b\x1b"}, {50, ""}}, "+Esc #1B +Esc #1B"},
      {"ESC [ alone is Alt+[", {{0, "\x1b["}, {50, ""}}, "+Oem/A"},
      {"ESC O alone is Alt+Shift+O", {{0, "\x1bO"}, {50, ""}}, "+O/SA"},
      {"ESC P alone is Alt+Shift+P", {{0, "\x1bP"}, {50, ""}}, "+P/SA"},
      {"ESC ] alone is Alt+]", {{0, "\x1b]"}, {50, ""}}, "+Oem/A"},
      {"ESC [ completed by the next read", {{0, "\x1b["}, {30, "B"}}, "+Down"},
      {"truncated CSI waits longer than ESC", {{0, "\x1b[1;"}, {50, ""}, {60, "5A"}}, "+Up/C"},
      {"truncated CSI dropped whole", {{0, "\x1b[1;5"}, {250, ""}}, ""},
      {"truncated CSI, then typing", {{0, "\x1b[1;5"}, {300, "ab"}}, "+A 'a' +B 'b'"},
      {"truncated string dropped", {{0, "\x1b]0;tit"}, {250, ""}, {260, "x"}}, "+X 'x'"},
      {"UTF-8 split across reads", {{0, "\xc3"}, {10, "\xa9"}}, "+Oem #E9"},
      {"euro split across reads", {{0, "\xe2"}, {5, "\x82"}, {9, "\xac"}}, "+E 'e' +U 'u' +R 'r' +O 'o'"},
      {"UTF-8 never completed", {{0, "\xc3"}, {250, ""}}, "+Space ' '"},
      {"sequence completed across reads", {{0, "\x1b[2"}, {10, "7;5;1"}, {20, "3~"}},
       "+Return/C #0D/C"},
  };
  for (const TimingCase& c : cases) {
    term_input::Decoder d;
    Recorder r;
    // Where a letter comes late, as at 60 after an ESC at 0, the table has no Expire step in
    // between. Feed itself must settle the overdue ESC before it looks at the new bytes; otherwise
    // the result would be Alt+A.
    for (const Timed& s : c.steps) {
      if (s.bytes.empty())
        term_input::Expire(d, kT0 + s.t, r);
      else
        FeedStr(d, s.bytes, kT0 + s.t, r);
    }
    EXPECT_EQ(r.text, c.events) << c.what;
  }
}

TEST(TermInputTiming, DeadlineFollowsWhatIsPending) {
  term_input::Decoder d;
  Recorder r;
  EXPECT_EQ(term_input::Deadline(d), 0u);
  FeedStr(d, "a", kT0, r);
  EXPECT_EQ(term_input::Deadline(d), 0u);
  FeedStr(d, "\x1b", kT0, r);
  EXPECT_EQ(term_input::Deadline(d), kT0 + term_input::kEscTimeoutMs);
  // Turns the lone ESC into a sequence under way. The deadline moves to the longer timeout and is
  // counted from this read, at kT0 + 10, not from the ESC.
  FeedStr(d, "[1", kT0 + 10, r);
  EXPECT_EQ(term_input::Deadline(d), kT0 + 10 + term_input::kSequenceTimeoutMs);
  // Completes ESC [ 1 ~, which is Home, so nothing is left to wait for.
  FeedStr(d, "~", kT0 + 20, r);
  EXPECT_EQ(term_input::Deadline(d), 0u);
  // Opens a paste that is not closed. It has a timeout of its own, and "x" is held back until the
  // end marker or the deadline.
  FeedStr(d, "\x1b[200~x", kT0 + 30, r);
  EXPECT_EQ(term_input::Deadline(d), kT0 + 30 + term_input::kPasteTimeoutMs);
  // Discards the open paste without delivering it, which is why "x" is missing from the text
  // below.
  term_input::Reset(d);
  EXPECT_EQ(term_input::Deadline(d), 0u);
  EXPECT_EQ(r.text, "+A 'a' +Home");
}

TEST(TermInputPaste, PasteIsOneEventOfCp1252Text) {
  // ESC [200~ and ESC [201~ enclose a paste. CR LF, LF and a lone CR each become one CR, so two CR
  // LF in a row give two. An ESC inside is dropped while the bytes after it stay: ESC [A leaves
  // "[A". Some literals are split, as in "\xff" "a", because a hex escape takes in every hex digit
  // that follows it.
  const Case cases[] = {
      {"plain", "\x1b[200~hello\x1b[201~", "paste\"hello\""},
      {"line ends become CR", "\x1b[200~a\r\nb\nc\rd\r\n\r\ne\x1b[201~",
       "paste\"a#0Db#0Dc#0Dd#0D#0De\""},
      {"UTF-8 converted, tab kept, controls dropped",
       "\x1b[200~\xc3\xa9\t\x01x\x7f\x1b[201~", "paste\"#E9#09x\""},
      {"ESC bytes inside do not end it",
       "\x1b[200~a\x1b[Ab\x1b[201c\x1b\x1b[201~", "paste\"a[Ab[201c\""},
      {"combining mark joins its letter", "\x1b[200~e\xcc\x81\x1b[201~", "paste\"#E9\""},
      {"invalid UTF-8 inside", "\x1b[200~\xff" "a\xc3\x1b[201~", "paste\" a \""},
      {"keys after the paste", "\x1b[200~x\x1b[201~\x1b[Ab", "paste\"x\" +Up +B 'b'"},
      {"empty paste", "\x1b[200~\x1b[201~", "paste\"\""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Decode(c.bytes), c.events) << c.what;
    // Now the markers, a CR LF pair and the UTF-8 characters are all cut apart between reads, and
    // the paste must still come out as one event with the same text.
    EXPECT_EQ(Decode(c.bytes, true), c.events) << c.what << " (byte by byte)";
  }
}

TEST(TermInputPaste, LongPasteIsCutAndEndsCleanly) {
  // Longer than kPasteLimit, which the check of the delivered text relies on.
  const std::string body(70000, 'x');
  term_input::Decoder d;
  Recorder r;
  FeedStr(d, "\x1b[200~" + body.substr(0, 30000), kT0, r);
  // This read ends in the middle of the end marker, and the next one brings its last two bytes.
  // The decoder must recognise the marker across the cut even though the text is already past the
  // limit.
  FeedStr(d, body.substr(30000) + "\x1b[20", kT0 + 5, r);
  FeedStr(d, "1~a", kT0 + 10, r);
  // One Paste, then the KeyDown and Char of "a". The surplus must not turn into a second paste or
  // into typed keys. This is an ASSERT because the lines below index the events.
  ASSERT_EQ(r.events.size(), 3u);
  EXPECT_EQ(r.events[0].kind, InputKind::Paste);
  EXPECT_EQ(r.events[0].text, std::string(term_input::kPasteLimit, 'x'));
  EXPECT_EQ(Describe(r.events[1]) + " " + Describe(r.events[2]), "+A 'a'");
}

TEST(TermInputPaste, StalledPasteIsDeliveredAtItsDeadline) {
  term_input::Decoder d;
  Recorder r;
  // Ends with the first byte of a two-byte character that never gets its second; on delivery it
  // becomes the blank after "ab".
  FeedStr(d, "\x1b[200~ab\xc3", kT0, r);
  // One millisecond early, the paste must still be held back whole, with no part of it delivered.
  term_input::Expire(d, kT0 + term_input::kPasteTimeoutMs - 1, r);
  EXPECT_EQ(r.text, "");
  term_input::Expire(d, kT0 + term_input::kPasteTimeoutMs, r);
  EXPECT_EQ(r.text, "paste\"ab \"");
  // The stalled paste is over once it has been delivered, so this is an ordinary key press and not
  // more pasted text.
  FeedStr(d, "c", kT0 + 2000, r);
  EXPECT_EQ(r.text, "paste\"ab \" +C 'c'");
}

}  // namespace
