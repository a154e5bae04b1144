// Shared by the speaking benchmarks: a device wrapper that notes when the first
// block with sound is handed over (and when a stream is stopped), and speech
// started on a device with the installed voice.
#pragma once

#include <stdlib.h>

#include <chrono>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

#include "bench_console.h"
#include "platform/paths.h"
#include "platform/profile.h"
#include "sound/audio_device.h"
#include "sound/txwav.h"
#include "speech/txwin.h"
#include "synth/txinter.h"

namespace bench {

inline double CpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

inline std::chrono::steady_clock::time_point g_first_sound;
inline std::chrono::steady_clock::time_point g_stopped;
inline bool g_heard = false;
inline std::uint64_t g_samples = 0;
// Called once when the first block with sound is handed over (may be unset).
inline void (*g_on_first_sound)() = nullptr;

// Passes everything to the real device and notes what is handed over.
class TimedStream : public sound::WaveStream {
 public:
  explicit TimedStream(sound::WaveStream* inner) : inner_(inner) {}
  int Open(const sound::WaveFormat& format, platform::HWND window) override {
    bytes_per_sample_ = format.bits / 8 * format.channels;
    silence_ = format.bits == 8 ? 128 : 0;
    return inner_->Open(format, window);
  }
  int Write(const std::uint8_t* data, std::uint32_t length, std::intptr_t token) override {
    g_samples += bytes_per_sample_ ? length / bytes_per_sample_ : 0;
    if (!g_heard) {
      for (std::uint32_t i = 0; i < length; ++i) {
        if (data[i] != silence_) {
          g_heard = true;
          g_first_sound = std::chrono::steady_clock::now();
          if (g_on_first_sound != nullptr) g_on_first_sound();
          break;
        }
      }
    }
    return inner_->Write(data, length, token);
  }
  int Unprepare(std::intptr_t token) override { return inner_->Unprepare(token); }
  void Reset() override {
    g_stopped = std::chrono::steady_clock::now();
    inner_->Reset();
  }
  void Close() override { inner_->Close(); }
  bool IsOpen() const override { return inner_->IsOpen(); }
  std::uintptr_t Id() const override { return inner_->Id(); }

 private:
  sound::WaveStream* inner_;
  std::uint32_t bytes_per_sample_ = 1;
  std::uint8_t silence_ = 128;
};

class TimedBackend : public sound::AudioBackend {
 public:
  explicit TimedBackend(sound::AudioBackend* inner) : inner_(inner) {}
  const char* Name() const override { return inner_->Name(); }
  sound::WaveStream* NewStream() override {
    streams_.push_back(std::make_unique<TimedStream>(inner_->NewStream()));
    return streams_.back().get();
  }
  bool PlayLooping(const std::uint8_t* image, std::size_t length) override {
    return inner_->PlayLooping(image, length);
  }

 private:
  std::unique_ptr<sound::AudioBackend> inner_;
  std::vector<std::unique_ptr<TimedStream>> streams_;
};

// Starts speech on `device` with the installed voice; false (and the reason)
// when there is no voice or no device.
inline bool StartSpeech(const char* device, std::unique_ptr<TimedBackend>& backend, std::string& why) {
  setenv("SDL_AUDIODRIVER", "disk", 1);
  setenv("SDL_DISKAUDIOFILE", "/dev/null", 1);
  StartQuietConsole();
  unsetenv("TALIXA_WINDIR");  // the installed settings name the voice
  platform::ResetPathsForTests();
  platform::InitPaths();
  platform::ClearProfileCache();
  sound::AudioBackend* inner = sound::CreateAudioBackend(device, &why);
  if (inner == nullptr) return false;
  backend = std::make_unique<TimedBackend>(inner);
  sound::UseAudioForTests(backend.get());
  txwav::EndWaveUnit();
  txwav::StartWaveUnit();
  txwin::ResetFrontEndForTests();
  txwin::StartFrontEndUnit();
  txwin::ApplySynthesizerSettings(
      platform::ProfileStringToInt(txwin::ReadSuiteSetting("TRADUTOR", "VELOCIDADE"), 3));
  if (!txinter::ReadSynthesizerSettings()) {
    why = "no voice installed under " + platform::DataRoot();
    return false;
  }
  txwin::InitSpeech(0, "");
  return true;
}

inline void StopSpeech() {
  txwin::EndSpeech();
  txwav::EndWaveUnit();
  sound::EndAudio();
}

}  // namespace bench
