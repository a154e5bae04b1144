// The espeak-ng library in-process (loaded at the first start, see
// espeak_library.h): retrieval-mode synthesis on espeak-ng's thread,
// samples handed to the main thread through a mailbox, played on a logical audio
// stream or written into a wave file.
#include "engines/espeak_host.h"

#include <espeak-ng/speak_lib.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <iterator>
#include <memory>
#include <deque>
#include <mutex>

#include "engines/engine_notices.h"
#include "engines/espeak_library.h"
#include "engines/wave_file_writer.h"
#include "platform/cp1252.h"
#include "sound/audio_device.h"

namespace engines::espeak {
namespace {

// Length of the sample buffers the library hands over, in milliseconds: short,
// so that the first sound starts soon after a text is handed over.
constexpr int kBufferMs = 40;

enum NoticeCode : std::uint32_t { kMail = 1 };

constexpr const char kNoDataReason[] = "a biblioteca do espeak-ng não encontrou seus dados";

struct Mail {
  enum Kind { kStarted, kSamples, kDone } kind;
  std::uint32_t generation;
  std::vector<std::int16_t> samples;
};

struct Block {
  std::intptr_t token;
  std::vector<std::int16_t> samples;
};

struct HostState {
  const espeak_library::Functions* api = nullptr;  // set once the library is loaded
  bool initialised = false;
  bool failed = false;  // the library was loaded but would not start (no data)
  std::string error;    // why the last Open failed (UTF-8)
  std::uint32_t rate = 22050;
  bool voices_listed = false;
  std::vector<Voice> voices;
  NoticeChannel channel{kEspeakNotice};
  std::mutex mail_mutex;
  std::deque<Mail> mail;  // filled by both threads, drained by the main thread
  Listener listener;
  sound::WaveStream* stream = nullptr;
  std::unique_ptr<sound::WavWriter> file;
  std::deque<Block> blocks;  // written to the stream, not yet played
  std::intptr_t next_token = 1;
  int texts = 0;
  bool playing = false;
};

HostState& S() {
  static HostState s;
  return s;
}

void Tell(void (*fn)(void*)) {
  if (fn) fn(S().listener.ctx);
}

void SetPlaying(bool playing) {
  HostState& s = S();
  if (s.playing == playing) return;
  s.playing = playing;
  Tell(playing ? s.listener.audio_start : s.listener.audio_stop);
}

// Audio has stopped when nothing is left to play and no text is still being
// synthesized (a gap between two buffers is not the end).
void CheckAudioStop() {
  HostState& s = S();
  if (s.playing && s.blocks.empty() && s.texts == 0) SetPlaying(false);
}

void PlaySamples(std::vector<std::int16_t>&& samples) {
  HostState& s = S();
  if (samples.empty()) return;
  if (s.file) {
    s.file->Append(samples.data(), samples.size());
    SetPlaying(true);
    return;
  }
  if (!s.stream) return;
  s.blocks.push_back({s.next_token++, std::move(samples)});
  const Block& b = s.blocks.back();
  if (s.stream->Write(reinterpret_cast<const std::uint8_t*>(b.samples.data()),
                      static_cast<std::uint32_t>(b.samples.size() * 2), b.token) != 0) {
    s.blocks.pop_back();
    return;
  }
  SetPlaying(true);
}

void DrainMail() {
  HostState& s = S();
  for (;;) {
    Mail m;
    {
      std::lock_guard<std::mutex> lock(s.mail_mutex);
      if (s.mail.empty()) break;
      m = std::move(s.mail.front());
      s.mail.pop_front();
    }
    if (m.generation != s.channel.Generation()) continue;  // a cancelled text
    switch (m.kind) {
      case Mail::kStarted:
        Tell(s.listener.text_started);
        break;
      case Mail::kSamples:
        PlaySamples(std::move(m.samples));
        break;
      case Mail::kDone:
        if (s.texts > 0) --s.texts;
        Tell(s.listener.text_done);
        CheckAudioStop();
        break;
    }
  }
}

void OnNotice(std::uint32_t, std::uintptr_t, void*) { DrainMail(); }

void OnBlockDone(const platform::Message& msg, void*) {
  HostState& s = S();
  if (!s.stream || msg.wParam != s.stream->Id()) return;
  auto it = std::find_if(s.blocks.begin(), s.blocks.end(), [&](const Block& b) { return b.token == msg.lParam; });
  if (it == s.blocks.end()) return;  // reported by a reset
  s.stream->Unprepare(msg.lParam);
  s.blocks.erase(it);
  CheckAudioStop();
}

// espeak-ng's thread: the samples and the end of the text, tagged with the
// generation the text was handed over in. Returns 1 to abort a cancelled text.
int SynthCallback(short* wav, int count, espeak_EVENT* events) {
  HostState& s = S();
  const auto generation = static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(events->user_data));
  if (generation != s.channel.Generation()) return 1;
  bool done = false;
  for (espeak_EVENT* e = events; e->type != espeakEVENT_LIST_TERMINATED; ++e)
    if (e->type == espeakEVENT_MSG_TERMINATED) done = true;
  {
    std::lock_guard<std::mutex> lock(s.mail_mutex);
    if (wav && count > 0) s.mail.push_back({Mail::kSamples, generation, std::vector<std::int16_t>(wav, wav + count)});
    if (done) s.mail.push_back({Mail::kDone, generation, {}});
  }
  if ((wav && count > 0) || done) s.channel.Post(kMail, 0, generation);
  return 0;
}

std::string FirstLanguage(const char* languages) {
  if (!languages || !languages[0]) return {};
  return std::string(languages + 1);  // after the priority byte
}

int PortugueseRank(const std::string& language) {
  std::string l = language;
  for (char& c : l) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (l == "pt-br") return 0;
  if (l.rfind("pt", 0) == 0) return 1;
  return 2;
}

// The sound back-end is going away and its streams with it: close ours now and
// forget it, so that nothing is left pointing at a destroyed stream.
void ForgetStream() {
  HostState& s = S();
  if (s.stream) s.stream->Close();
  s.stream = nullptr;
  s.blocks.clear();
}

}  // namespace

bool Open() {
  HostState& s = S();
  if (!s.api) {
    s.api = espeak_library::Load();
    if (!s.api) {
      s.error = espeak_library::LoadError();
      return false;
    }
  }
  if (!s.initialised && !s.failed) {
    const int rate = s.api->initialize(AUDIO_OUTPUT_RETRIEVAL, kBufferMs, nullptr, espeakINITIALIZE_DONT_EXIT);
    if (rate <= 0) {
      s.failed = true;
      s.error = kNoDataReason;
    } else {
      s.rate = static_cast<std::uint32_t>(rate);
      s.api->set_synth_callback(&SynthCallback);
      s.initialised = true;
      s.error.clear();
    }
  }
  if (s.initialised) {
    s.channel.Attach(&OnNotice, nullptr);
    platform::msgq::SetThreadMessageHandler(platform::MM_WOM_DONE, &OnBlockDone, nullptr);
  }
  return s.initialised;
}

const std::vector<Voice>& Voices() {
  HostState& s = S();
  if (!s.voices_listed && s.initialised) {
    s.voices_listed = true;
    for (const espeak_VOICE** v = s.api->list_voices(nullptr); v && *v; ++v) {
      if (!(*v)->identifier || !(*v)->name) continue;
      s.voices.push_back({(*v)->identifier, (*v)->name, FirstLanguage((*v)->languages)});
    }
    std::stable_sort(s.voices.begin(), s.voices.end(), [](const Voice& a, const Voice& b) {
      return PortugueseRank(a.language) < PortugueseRank(b.language);
    });
  }
  return s.voices;
}

bool SetVoice(const Voice& voice) {
  if (!S().initialised) return false;
  if (S().api->set_voice_by_name(voice.identifier.c_str()) == EE_OK) return true;
  return S().api->set_voice_by_name(voice.name.c_str()) == EE_OK;
}

bool SetRate(int words_per_minute) {
  if (!S().initialised) return false;
  words_per_minute = std::clamp(words_per_minute, espeakRATE_MINIMUM, espeakRATE_MAXIMUM);
  return S().api->set_parameter(espeakRATE, words_per_minute, 0) == EE_OK;
}

bool SetPitch(int pitch) {
  if (!S().initialised) return false;
  return S().api->set_parameter(espeakPITCH, std::clamp(pitch, 0, 100), 0) == EE_OK;
}

int DefaultRate() { return espeakRATE_NORMAL; }

bool UseSpeakers() {
  HostState& s = S();
  CloseOutput();
  s.stream = sound::Audio().NewStream();
  if (!s.stream) return false;
  sound::OnAudioEnd(ForgetStream);
  if (s.stream->Open({s.rate, 16, 1}, 0) != sound::kDeviceOk) {
    s.stream = nullptr;
    return false;
  }
  return true;
}

bool UseFile(const std::string& path) {
  HostState& s = S();
  CloseOutput();
  s.file = CreateEngineWaveFile(path, s.rate);
  return s.file != nullptr;
}

void CloseOutput() {
  HostState& s = S();
  Cancel();
  if (s.stream) {
    s.stream->Close();
    s.stream = nullptr;
  }
  if (s.file) {
    s.file.reset();
  }
}

void SetListener(const Listener& listener) { S().listener = listener; }
void ClearListener() { S().listener = Listener{}; }

bool Speak(const std::string& cp1252_text) { return SpeakUtf8(platform::Cp1252ToUtf8(cp1252_text)); }

bool SpeakUtf8(const std::string& utf8) {
  HostState& s = S();
  if (!s.initialised) return false;
  const std::uint32_t generation = s.channel.Generation();
  {
    std::lock_guard<std::mutex> lock(s.mail_mutex);
    s.mail.push_back({Mail::kStarted, generation, {}});
  }
  s.channel.Post(kMail, 0, generation);
  ++s.texts;
  unsigned int id = 0;
  const espeak_ERROR r = s.api->synth(utf8.c_str(), utf8.size() + 1, 0, POS_CHARACTER, 0, espeakCHARS_UTF8, &id,
                                      reinterpret_cast<void*>(static_cast<std::uintptr_t>(generation)));
  if (r != EE_OK) {
    // Neither its start nor its end will be told.
    --s.texts;
    std::lock_guard<std::mutex> lock(s.mail_mutex);
    for (auto it = s.mail.rbegin(); it != s.mail.rend(); ++it) {
      if (it->kind == Mail::kStarted) {  // only this thread posts starts: the last is this one
        s.mail.erase(std::next(it).base());
        break;
      }
    }
    return false;
  }
  return true;
}

void Cancel() {
  HostState& s = S();
  s.channel.Raise();  // the synthesis thread aborts at its next buffer
  if (s.initialised) s.api->cancel();
  {
    std::lock_guard<std::mutex> lock(s.mail_mutex);
    s.mail.clear();
  }
  if (s.stream) s.stream->Reset();
  s.blocks.clear();
  s.texts = 0;
  s.playing = false;
}

const std::string& OpenError() { return S().error; }
void UseLibraryForTests(const std::string& name) { espeak_library::UseLibraryForTests(name); }

int TextsOutstanding() { return S().texts; }
int BlocksOutstanding() { return static_cast<int>(S().blocks.size()); }
bool Playing() { return S().playing; }
std::uint32_t SampleRate() { return S().rate; }

}  // namespace engines::espeak
