// Terminal input decoder: turns the bytes a terminal sends (xterm, VTE, tmux, the
// Linux console, modifyOtherKeys, the kitty keyboard protocol) into Windows-style
// input events, in Win32 order: a key that yields a character gives a KeyDown and
// then a Char (CP1252); a special key gives a KeyDown only; Alt without Ctrl gives a
// KeyDown only (a system key whose character is left to default processing).
//
// Errors: none reported. Unknown, malformed or truncated sequences, mouse reports,
// terminal strings and probe replies other than those below are dropped whole;
// their bytes never become characters. The key path never throws and does not
// allocate (a paste does).
//
// Kitty keyboard protocol: with its flags pushed (report event types, all keys as
// escape codes, associated text), every key arrives as CSI u or a functional-key
// sequence with an event type: press and repeat become KeyDown (and Char), release
// becomes KeyUp; the text field gives the Char. The replies to the probe (CSI ? u
// then CSI c) go to the Sink's KeyboardFlags and DeviceAttributes.
//
// Timing: a lone ESC is told from an ESC-prefixed sequence by time. The caller asks
// Deadline() for the monotonic time at which pending bytes must be resolved and
// calls Expire() once it has passed (Feed also resolves an expired state first).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "console/input_event.h"

namespace term_input {

// Receives decoded events, one call per event, in order.
class Sink {
 public:
  virtual void Event(const console::InputEvent& event) = 0;
  // The kitty keyboard protocol's flags, in reply to CSI ? u (CSI ? flags u).
  virtual void KeyboardFlags(std::uint32_t flags) { (void)flags; }
  // The primary device attributes (CSI ? ... c): every terminal sends them, so they
  // end a probe sent before CSI c.
  virtual void DeviceAttributes() {}

 protected:
  ~Sink() = default;
};

// How long a lone ESC (or ESC + a bare sequence introducer) waits for more bytes.
inline constexpr std::uint64_t kEscTimeoutMs = 50;
// How long an incomplete sequence, string or UTF-8 character waits for its rest.
inline constexpr std::uint64_t kSequenceTimeoutMs = 250;
// How long a bracketed paste may go silent before what it holds is delivered.
inline constexpr std::uint64_t kPasteTimeoutMs = 1000;
// Most CP1252 bytes a paste keeps; the rest is dropped.
inline constexpr std::size_t kPasteLimit = 64 * 1024;
// Most bytes of one control sequence kept for parsing; longer ones are dropped.
inline constexpr std::size_t kSequenceLimit = 64;

enum class State : std::uint8_t {
  Ground,
  Esc,         // ESC seen
  EscEsc,      // ESC ESC seen: two Escs, or an Alt prefix before CSI/SS3
  Csi,         // ESC [ ...
  Ss3,         // ESC O ...
  LinuxFKey,   // ESC [ [ : Linux console F1-F5
  Mouse,       // ESC [ M : three raw bytes follow
  String,      // ESC ] or ESC P ... until BEL or ESC backslash
  StringEsc,   // ESC inside a string
  Paste,       // inside ESC [ 200 ~ ... ESC [ 201 ~
};

// Partial UTF-8 character.
struct Utf8 {
  char32_t cp = 0;
  std::uint8_t need = 0;  // continuation bytes still expected
  std::uint8_t lo = 0x80, hi = 0xBF;  // allowed range of the next byte
};

struct Decoder {
  State state = State::Ground;
  std::uint64_t last_ms = 0;   // time of the last byte fed
  bool alt = false;            // an ESC prefix adds Alt to what follows
  bool fresh = false;          // only the introducer of a sequence/string seen
  std::uint8_t intro = 0;      // introducer byte of the pending sequence/string
  std::uint8_t skip = 0;       // raw bytes still to skip (mouse report)
  bool overflow = false;       // sequence longer than kSequenceLimit
  std::uint8_t len = 0;
  std::uint8_t seq[kSequenceLimit] = {};
  Utf8 utf8;                   // typed text
  // Bracketed paste.
  std::uint8_t end_match = 0;  // bytes of ESC [ 201 ~ matched so far
  bool paste_cr = false;       // last pasted character was a line end
  Utf8 paste_utf8;
  std::string paste;           // CP1252 text collected
  std::string scratch;         // best-fit bytes of one code point (stays small)
};

// Back to the start state, dropping whatever is pending.
void Reset(Decoder& d) noexcept;

// Decodes bytes that arrived at now_ms (monotonic milliseconds).
void Feed(Decoder& d, const std::uint8_t* bytes, std::size_t n, std::uint64_t now_ms,
          Sink& sink) noexcept;

// Monotonic time at which pending input must be resolved; 0 when nothing is pending.
std::uint64_t Deadline(const Decoder& d) noexcept;

// Resolves pending input once its deadline has passed: a lone ESC becomes the Esc
// key, an incomplete sequence is dropped, a stalled paste is delivered.
void Expire(Decoder& d, std::uint64_t now_ms, Sink& sink) noexcept;

}  // namespace term_input
