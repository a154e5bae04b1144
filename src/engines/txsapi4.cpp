// The SAPI 4 engine's logic: start with voice numbering, speaking with trimming
// and the single-digit rule, the busy test's two modes, silence and close, and the
// two notification sinks that keep the counters.
#include "engines/txsapi4.h"

#include <unistd.h>

#include <climits>
#include <memory>
#include <string_view>

#include "console/txcrt.h"
#include "sound/txwav.h"

namespace txsapi4 {
namespace {

class TTSNotifySink;
class TTSBufNotifySink;

struct Sapi4State {
  TtsPlatform* platform = nullptr;  // nullptr: the espeak-ng platform
  std::string output_file;
  bool file_mode = false;
  bool audio_dest = false;
  bool enumerator = false;
  bool central = false;
  TtsModeInfo mode;
  std::unique_ptr<TTSBufNotifySink> buf_sink;
  std::unique_ptr<TTSNotifySink> notify_sink;
  std::uint32_t notify_key = 0;
  std::int32_t speaker_pending = 0;
  bool audio_playing = false;
  std::string buffer;  // the work buffer: one piece plus its terminator
};

Sapi4State& S() {
  static Sapi4State s;
  return s;
}

class TTSNotifySink final : public ITTSNotifySink {
 public:
  std::int32_t AttribChanged() override { return 0; }
  std::int32_t AudioStart() override {
    S().audio_playing = true;
    return 0;
  }
  std::int32_t AudioStop() override {
    S().audio_playing = false;
    return 0;
  }
  std::int32_t Visual() override { return 0; }
};

class TTSBufNotifySink final : public ITTSBufNotifySink {
 public:
  std::int32_t TextDataDone() override {
    if (S().speaker_pending > 0) S().speaker_pending -= 1;
    return 0;
  }
  std::int32_t TextDataStarted() override {
    if (S().speaker_pending < INT32_MAX) S().speaker_pending += 1;
    return 0;
  }
  std::int32_t BookMark() override { return 0; }
  std::int32_t WordPosition() override { return 0; }
};

// Restores the process's current directory on every way out of a start: some
// engines change it while they load.
class CurrentDirectoryKeeper {
 public:
  CurrentDirectoryKeeper() {
    char buf[4096];
    if (getcwd(buf, sizeof buf)) saved_ = buf;
  }
  ~CurrentDirectoryKeeper() {
    if (!saved_.empty() && chdir(saved_.c_str()) != 0) {
      // Nothing better to do: the directory is gone.
    }
  }

 private:
  std::string saved_;
};

bool IsTrimmed(unsigned char c) { return c <= ' '; }

// Drops everything a start obtained, in the reverse order of obtaining it.
void DropStartObjects() {
  Sapi4State& s = S();
  TtsPlatform& p = Platform();
  if (s.notify_sink) {
    p.UnRegister(s.notify_key);
    s.notify_sink.reset();
  }
  s.buf_sink.reset();
  if (s.central) p.DropCentral();
  s.central = false;
  if (s.enumerator) p.DropEnumerator();
  s.enumerator = false;
  if (s.audio_dest) p.DropAudioDest();
  s.audio_dest = false;
  s.mode = TtsModeInfo{};
}

// The next piece of at most kTextBufferSize bytes, cut after the last blank in
// it when the rest does not fit (a text without a blank is cut where it must:
// in UTF-8, before the character that does not fit).
std::string_view NextPiece(std::string_view& rest, engines::TextEncoding encoding) {
  if (rest.size() <= kTextBufferSize) {
    std::string_view piece = rest;
    rest = {};
    return piece;
  }
  std::size_t cut = kTextBufferSize;
  for (std::size_t i = kTextBufferSize; i > 0; --i) {
    if (rest[i - 1] == ' ') {
      cut = i;
      break;
    }
  }
  if (encoding == engines::TextEncoding::kUtf8 && rest[cut - 1] != ' ') {
    // Continuation bytes (10xxxxxx) belong to the character before them.
    while (cut > 1 && (static_cast<unsigned char>(rest[cut]) & 0xC0) == 0x80) --cut;
  }
  std::string_view piece = rest.substr(0, cut);
  rest.remove_prefix(cut);
  return piece;
}

}  // namespace

TtsPlatform& Platform() { return S().platform ? *S().platform : EspeakTtsPlatform(); }

void UsePlatformForTests(TtsPlatform* platform) {
  S() = Sapi4State{};
  S().platform = platform;
}

std::int32_t SpeakerPending() { return S().speaker_pending; }
bool AudioPlaying() { return S().audio_playing; }

bool Sapi4Start(std::int32_t voice, std::int32_t rate, std::int32_t pitch, const std::string& output_file) {
  Sapi4State& s = S();
  TtsPlatform& p = Platform();
  s.output_file = output_file;
  s.file_mode = !output_file.empty();
  if (voice < 1) voice = 1;  // 0 by design, negative numbers by choice
  s.speaker_pending = 0;
  s.audio_playing = false;
  CurrentDirectoryKeeper keep_directory;

  if (!p.CreateAudioDest(s.file_mode ? s.output_file : std::string())) return false;
  s.audio_dest = true;
  if (!p.CreateEnumerator()) {
    DropStartObjects();
    return false;
  }
  s.enumerator = true;
  bool found = p.EnumReset();
  for (std::int32_t i = 0; found && i < voice; ++i) found = p.EnumNext(s.mode);
  if (!found || !p.Select(s.mode.mode_id)) {
    DropStartObjects();
    return false;
  }
  s.central = true;

  s.buf_sink = std::make_unique<TTSBufNotifySink>();
  s.notify_sink = std::make_unique<TTSNotifySink>();
  if (!p.Register(s.notify_sink.get(), s.notify_key)) {
    // Without audio notifications the busy test could not see speech playing.
    s.notify_sink.reset();
    DropStartObjects();
    return false;
  }
  // An engine without attributes speaks at its own rate and pitch; errors setting
  // them are ignored.
  if (p.HasAttributes()) {
    if (rate != 0) p.SpeedSet(rate);
    if (pitch != 0) p.PitchSet(static_cast<std::int16_t>(pitch));
  }
  return true;
}

namespace {

void SpeakIn(const std::string& whole, engines::TextEncoding encoding) {
  Sapi4State& s = S();
  std::string_view text = whole;
  while (!text.empty() && IsTrimmed(static_cast<unsigned char>(text.front()))) text.remove_prefix(1);
  while (!text.empty() && IsTrimmed(static_cast<unsigned char>(text.back()))) text.remove_suffix(1);
  if (text.empty()) return;
  std::string digit;
  if (text.size() == 1 && text[0] >= '0' && text[0] <= '9') {
    // A lone digit is read as a number, not as the name of a key.
    digit = std::string(text) + ".";
    text = digit;
  }
  if (!s.central) return;
  if (txwav::StopOnKey() && TxCrt::KeyWaiting()) return;
  while (!text.empty()) {
    const std::string_view piece = NextPiece(text, encoding);
    s.buffer.assign(piece);
    if (s.speaker_pending > 0) TxCrt::SleepAndPump(20);
    if (!s.central) return;  // closed while pumping
    if (!Platform().TextData(s.buffer.c_str(), s.buffer.size() + 1, encoding, s.buf_sink.get())) {
      Sapi4Silence();
      return;
    }
  }
}

}  // namespace

void Sapi4Speak(const std::string& cp1252_text) { SpeakIn(cp1252_text, engines::TextEncoding::kCp1252); }

void Sapi4SpeakUnicode(const std::string& utf8_text) { SpeakIn(utf8_text, engines::TextEncoding::kUtf8); }

bool Sapi4Busy(std::uint8_t mode) {
  const Sapi4State& s = S();
  if (mode == 1) return s.speaker_pending > 0;
  return s.speaker_pending > 0 || s.audio_playing;
}

void Sapi4Silence() {
  Sapi4State& s = S();
  // Text handed over but not audible yet is stopped too, not only audio playing.
  if ((s.audio_playing || s.speaker_pending > 0) && s.central) {
    TxCrt::SleepAndPump(50);
    if (s.central) Platform().AudioReset();
    TxCrt::SleepAndPump(150);
  }
  s.audio_playing = false;
  s.speaker_pending = 0;
}

void Sapi4Close() {
  Sapi4State& s = S();
  TtsPlatform& p = Platform();
  if (s.audio_dest) p.DropAudioDest();  // a file destination is flushed first
  s.audio_dest = false;
  if (s.enumerator) p.DropEnumerator();
  s.enumerator = false;
  s.buf_sink.reset();
  if (s.notify_sink) {
    p.UnRegister(s.notify_key);
    s.notify_sink.reset();
  }
  if (s.central) p.DropCentral();
  s.central = false;
  s.mode = TtsModeInfo{};
  s.speaker_pending = 0;
  s.audio_playing = false;
}

}  // namespace txsapi4
