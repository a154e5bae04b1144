// The program's audio: back-ends by name, the one chosen at start-up, and its end.
#include <array>
#include <atomic>
#include <cstdlib>
#include <memory>
#include <string>

#include "console/txcrt.h"
#include "platform/program.h"
#include "sound/audio_device.h"
#include "sound/audio_internal.h"

namespace sound {
namespace {

constexpr std::string_view kFastOption = ",fast";
constexpr char kUsage[] = "use sdl, file:CAMINHO[,fast] ou null[,fast]";

struct AudioState {
  std::unique_ptr<AudioBackend> owned;
  AudioBackend* current = nullptr;
  std::array<void (*)(), 8> end_listeners{};
  std::string start_problem;
};

AudioState& S() {
  static AudioState s;
  return s;
}

// True when a choice asks for ",fast" pacing.
bool AsksFast(std::string_view choice) {
  return choice.size() >= kFastOption.size() && choice.substr(choice.size() - kFastOption.size()) == kFastOption;
}

bool Fail(std::string* error, std::string why) {
  if (error) *error = std::move(why);
  return false;
}

}  // namespace

std::uintptr_t NextStreamId() {
  static std::atomic<std::uintptr_t> next{1};
  return next.fetch_add(1, std::memory_order_relaxed);
}

AudioBackend* CreateAudioBackend(std::string_view choice, std::string* error) {
  std::string ignored;
  if (!error) error = &ignored;
  const bool fast = AsksFast(choice);
  const std::string_view base = fast ? choice.substr(0, choice.size() - kFastOption.size()) : choice;
  if (base == "null") return CreatePacedBackend(fast, std::string(), error);
  if (base.substr(0, 5) == "file:") {
    if (base.size() == 5) {
      Fail(error, "file: sem caminho (file:CAMINHO[,fast])");
      return nullptr;
    }
    return CreatePacedBackend(fast, std::string(base.substr(5)), error);
  }
  if (choice == "sdl") return CreateSdlBackend(error);
  if (base == "sdl") {
    Fail(error, "sdl não aceita opções");
    return nullptr;
  }
  Fail(error, "saída de som desconhecida: \"" + std::string(choice) + "\" (" + kUsage + ")");
  return nullptr;
}

void StartAudio(const char* audio_option) {
  // The queue blocks the program's signals: it comes before any thread a back-end
  // starts, which would otherwise take a terminating signal's default action.
  platform::msgq::Start();
  EndAudio();
  std::string choice = "sdl";
  const char* env = std::getenv("TALIXA_AUDIO");
  if (audio_option && *audio_option)
    choice = audio_option;
  else if (env && *env)
    choice = env;
  std::string error;
  AudioBackend* backend = CreateAudioBackend(choice, &error);
  S().start_problem.clear();
  if (!backend) {
    // Without the device asked for, the pacing asked for still holds.
    backend = CreateAudioBackend(AsksFast(choice) ? "null,fast" : "null", nullptr);
    if (choice == "sdl")
      S().start_problem = "Sem dispositivo de som: o programa continua sem som. (" + error + ")";
    else
      S().start_problem = "Saída de som \"" + choice + "\" indisponível: " + error + ". O programa continua sem som.";
    platform::HoldForStandardError(S().start_problem);
  }
  S().owned.reset(backend);
  S().current = backend;
  platform::RegisterUnitEnd("audio", EndAudio);
  // The console's Braille mode tones loop on this back-end.
  TxCrt::SetLoopingSoundPlayer([](const std::uint8_t* image, std::size_t length) {
    return Audio().PlayLooping(image, length);
  });
}

const std::string& AudioStartProblem() { return S().start_problem; }

AudioBackend& Audio() {
  AudioState& s = S();
  if (!s.current) {
    // Before StartAudio (or after EndAudio) sound goes nowhere, in real time.
    s.owned.reset(CreateAudioBackend("null", nullptr));
    s.current = s.owned.get();
  }
  return *s.current;
}

void OnAudioEnd(void (*forget_streams)()) {
  for (auto& l : S().end_listeners) {
    if (l == forget_streams) return;
    if (!l) {
      l = forget_streams;
      return;
    }
  }
}

void EndAudio() {
  AudioState& s = S();
  if (s.current)
    for (auto l : s.end_listeners)
      if (l) l();
  s.current = nullptr;
  s.owned.reset();  // closes the streams and the device, finishes the file
}

void UseAudioForTests(AudioBackend* backend) {
  EndAudio();
  S().current = backend;
}

}  // namespace sound
