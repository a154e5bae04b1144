// Six-key Braille input: the keys F D S J K L and the space bar are pressed together
// as the dots of a Braille cell, and the cell is entered as a CP1252 character when
// its last key is released. Mode 2 adds the capital and number signs. Switching the
// mode is announced by square-wave tones played through the looping-sound service.
//
// Tones: mode 1 is 800 Hz then 1600 Hz, mode 2 is 800 Hz then 400 Hz, off is
// 100 Hz, each for 200 ms. Where the back-end cannot report key releases the
// keyboard goes on as in mode 0 and switching a mode on plays one 200 Hz tone for
// 400 ms instead, with a notice saying why.
#include <cstring>

#include "console/txcrt_internal.h"

namespace TxCrt {
using namespace detail;

namespace {

// The Braille cells, indexed by the dot bits (dot n is bit n-1); CP1252 codes.
// Each row of eight takes dots 4-6, each column dots 1-3.
constexpr std::uint8_t kCells[64] = {
    32,  97,  44,  98,  39,  107, 59,  108,  // no dot of 4-6
    94,  99,  105, 102, 237, 109, 115, 112,  // 4
    126, 101, 58,  104, 42,  111, 33,  114,  // 5
    172, 100, 106, 103, 227, 110, 116, 113,  // 4,5
    253, 226, 63,  234, 45,  117, 34,  118,  // 6
    123, 238, 245, 224, 243, 120, 232, 231,  // 4,6
    36,  251, 255, 252, 125, 122, 61,  225,  // 5,6
    95,  244, 119, 239, 35,  121, 250, 233,  // 4,5,6
};
constexpr std::uint8_t kCapitalSign = 123;  // dots 4,6
constexpr std::uint8_t kNumberSign = 35;    // dots 3,4,5,6
constexpr std::uint8_t kNoChar = 254;
constexpr std::uint8_t kSpaceBit = 64;

constexpr char kNoReleasesNotice[] =
    "Este terminal não informa teclas soltas; a entrada braille não funciona nele.";
constexpr std::uint32_t kNoReleasesHz = 200;
constexpr std::uint16_t kNoReleasesMs = 400;

constexpr std::uint32_t kToneRate = 11025;
constexpr std::size_t kHeaderSize = 44;

void ClearSigns(BrailleState& b) { b.capital_pending = b.capitals_locked = b.number_mode = false; }

// Mode 2: the number and capital signs act on the cell just entered; kNoChar when
// the cell was a sign.
std::uint8_t ApplySigns(BrailleState& b, std::uint8_t ch) {
  if (b.number_mode) {
    if (ch == '\'')
      ch = '.';
    else if (ch >= 'a' && ch <= 'i')
      ch = static_cast<std::uint8_t>('1' + (ch - 'a'));
    else if (ch == 'j')
      ch = '0';
    else if (ch == '~')
      b.number_mode = false;
  }
  if ((b.capital_pending || b.capitals_locked) && ch >= 'a' && ch <= 'z') ch -= 32;
  if (ch == kNumberSign) {
    b.number_mode = true;
    return kNoChar;
  }
  if (ch == kCapitalSign) {
    if (b.capital_pending) b.capitals_locked = true;
    b.capital_pending = true;
    return kNoChar;
  }
  b.capital_pending = false;
  return ch;
}

// Asks the back-end for key releases; before the console exists the answer is
// left to the creation, which sets the mode again.
bool KeyReleases(bool on) {
  ConsoleState& s = S();
  return s.created ? s.backend->SetKeyReleases(on) : on;
}

void PutLe(std::uint8_t* p, std::uint32_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) p[i] = static_cast<std::uint8_t>(v >> (8 * i));
}

// A square wave of the frequency in 8-bit mono PCM at 11025 samples per second:
// period k starts at sample k * 11025 / f and holds (11025 / f) / 2 samples at 96,
// then 160 up to the next period's start. Periods are added while their start,
// counted from the image's beginning (header included), is at most 11025 less one
// period; the data ends where the next period would start, with a last sample of
// 128: a little under one second, played looping. Returns the image's length
// (at most kToneImageMax); 0 for a frequency that cannot be played.
std::size_t BuildToneImage(std::uint32_t frequency, std::uint8_t* image) {
  if (frequency == 0 || frequency > kToneRate / 2) return 0;
  const std::uint32_t period = kToneRate / frequency;
  std::uint8_t* data = image + kHeaderSize;
  std::uint32_t start = 0;
  for (std::uint32_t k = 0; kHeaderSize + start <= kToneRate - period; ++k) {
    const std::uint32_t next = (k + 1) * kToneRate / frequency;
    std::memset(data + start, 96, period / 2);
    std::memset(data + start + period / 2, 160, next - start - period / 2);
    start = next;
  }
  const std::uint32_t data_length = start;
  if (data_length == 0) return 0;
  data[data_length - 1] = 128;
  std::memcpy(image, "RIFF", 4);
  PutLe(image + 4, 36 + data_length, 4);
  std::memcpy(image + 8, "WAVEfmt ", 8);
  PutLe(image + 16, 16, 4);         // format chunk size
  PutLe(image + 20, 1, 2);          // PCM
  PutLe(image + 22, 1, 2);          // mono
  PutLe(image + 24, kToneRate, 4);  // samples per second
  PutLe(image + 28, kToneRate, 4);  // bytes per second
  PutLe(image + 32, 1, 2);          // bytes per sample
  PutLe(image + 34, 8, 2);          // bits per sample
  std::memcpy(image + 36, "data", 4);
  PutLe(image + 40, data_length, 4);
  return kHeaderSize + data_length;
}

// Stops the tone playing, if any, and lets its image go.
void StopTone() {
  ConsoleState& s = S();
  if (s.tone_length == 0) return;
  s.tone_length = 0;
  if (s.sound_player) s.sound_player(nullptr, 0);
}

// Stops any tone still playing and plays this one, looping, until StopTone.
void PlayTone(std::uint32_t frequency) {
  ConsoleState& s = S();
  StopTone();
  s.tone_length = BuildToneImage(frequency, s.tone);
  // A tone that cannot be played is silent.
  if (s.tone_length != 0 && s.sound_player) s.sound_player(s.tone, s.tone_length);
}

void Tone(std::uint32_t frequency, std::uint16_t milliseconds) {
  PlayTone(frequency);
  SleepAndPump(milliseconds);
  StopTone();
}

}  // namespace

namespace detail {

std::uint8_t ChordBit(std::uint16_t vk) {
  switch (vk) {
    case 'F': return 1;
    case 'D': return 2;
    case 'S': return 4;
    case 'J': return 8;
    case 'K': return 16;
    case 'L': return 32;
    case console::VK_SPACE: return kSpaceBit;
    default: return 0;
  }
}

bool HandleKeyUp(std::uint16_t vk, std::uint8_t mods) {
  ConsoleState& s = S();
  BrailleState& b = s.braille;
  if (!BrailleInputOn()) return false;
  const bool letter = vk >= 'A' && vk <= 'Z';
  if ((mods & console::ModCtrl) || (vk != console::VK_SPACE && !letter)) {
    ClearSigns(b);
    return false;
  }
  b.held &= static_cast<std::uint8_t>(~ChordBit(vk));
  if (b.held != 0) return true;  // the chord is entered when its last key is released
  std::uint8_t ch;
  if (b.chord >= kSpaceBit) {
    // Space with dots: the control code of the letter (space + "a" is 1).
    ClearSigns(b);
    ch = b.chord == kSpaceBit ? ' ' : static_cast<std::uint8_t>(kCells[b.chord & 63] & 31);
  } else {
    ch = kCells[b.chord];
    if (b.mode == 2) ch = ApplySigns(b, ch);
  }
  if (ch != kNoChar && s.count <= kQueueSize - 1) QueueAppend(ch, mods);
  b.chord = 0;
  return true;
}

}  // namespace detail

void SetBrailleMode(std::int32_t mode) {
  ConsoleState& s = S();
  BrailleState& b = s.braille;
  if (mode > 2) mode = 1;
  if (mode < 0) mode = 0;
  if (mode == 0) {
    b.chord = b.held = 0;
    ClearSigns(b);
    b.releases = KeyReleases(false);  // keys typed during the tone are plain keys
    if (b.notice) {
      s.backend->Notice("");
      b.notice = false;
    }
    if (b.mode != 0) Tone(100, 200);
  } else if (KeyReleases(true)) {
    Tone(800, 200);
    Tone(mode == 1 ? 1600 : 400, 200);
  } else {
    if (s.created && !b.notice) {
      s.backend->Notice(kNoReleasesNotice);
      b.notice = true;
    }
    Tone(kNoReleasesHz, kNoReleasesMs);
  }
  b.mode = static_cast<std::uint8_t>(mode);
  // Asked again: a switch made while the tones played may have changed it.
  b.releases = KeyReleases(mode != 0);
}

std::uint8_t BrailleMode() { return S().braille.mode; }
bool BrailleInputActive() { return BrailleInputOn(); }

void SetLoopingSoundPlayer(LoopingSoundPlayer player) { S().sound_player = player; }

}  // namespace TxCrt
