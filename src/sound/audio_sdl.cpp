// The "sdl" back-end: one SDL2 device open for the program's life, fed by our own
// mixer of logical streams.
//
// The device runs 16-bit signed mono at 22050 Hz (SDL may change the rate) with a
// buffer of 512 frames, so a stop is heard within one buffer (23 ms). Each stream
// converts its blocks to the device format on the main thread (audio_convert.h)
// and queues the samples; the audio callback sums the streams and the looping
// sound, with clipping.
//
// Locking: the main thread changes what the callback reads only while it holds
// SDL_LockAudioDevice, which SDL holds around the callback; the callback takes no
// lock of ours, allocates nothing and posts through platform::msgq::PostFromAudio.
//
// Completion: each stream keeps a fixed ring of pending blocks with the stream
// frame just past each block's last frame. A callback first reports the blocks
// that earlier callbacks mixed whole: when SDL asks for a buffer, the one before
// it, which held the block's end, has gone to the device and been played (the
// disk driver writes it and waits its length; a sound card may still hold it in
// its own few milliseconds of buffering). A report that finds the audio ring full
// is retried at the next callback. Reset reports the pending blocks from the main thread (PostMessage);
// those reported by the callback before it are collected first, so order is kept.
#include <SDL2/SDL.h>
#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <strings.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <memory>
#include <vector>

#include "platform/message_queue.h"
#include "sound/audio_convert.h"
#include "sound/audio_internal.h"
#include "sound/audio_sdl.h"
#include "sound/audio_wave_image.h"

namespace sound {
namespace {

std::uint64_t SteadyNs() {
  return static_cast<std::uint64_t>(
      std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
          .count());
}

// SDL's drivers (ALSA's library above all) print to standard error while a device
// is probed, opened and closed, over the program's screen; SDL_GetError keeps the
// reason. Standard error goes to /dev/null for that while.
class QuietStderr {
 public:
  QuietStderr() {
    std::fflush(stderr);
    saved_ = dup(2);
    const int null_fd = open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (saved_ >= 0 && null_fd >= 0) dup2(null_fd, 2);
    if (null_fd >= 0) close(null_fd);
  }
  ~QuietStderr() {
    std::fflush(stderr);
    if (saved_ >= 0) {
      dup2(saved_, 2);
      close(saved_);
    }
  }
  QuietStderr(const QuietStderr&) = delete;
  QuietStderr& operator=(const QuietStderr&) = delete;

 private:
  int saved_ = -1;
};

// The threads SDL starts (the audio thread, a sound server's) inherit the signal
// mask of the thread that starts them: with SIGINT, SIGHUP, SIGTERM and SIGWINCH
// blocked they never take the signals the message queue reads from its signalfd,
// whichever unit starts first.
class SignalsForTheMainThread {
 public:
  SignalsForTheMainThread() {
    sigset_t mask;
    sigemptyset(&mask);
    for (int sig : {SIGINT, SIGHUP, SIGTERM, SIGWINCH}) sigaddset(&mask, sig);
    pthread_sigmask(SIG_BLOCK, &mask, &saved_);
  }
  ~SignalsForTheMainThread() { pthread_sigmask(SIG_SETMASK, &saved_, nullptr); }
  SignalsForTheMainThread(const SignalsForTheMainThread&) = delete;
  SignalsForTheMainThread& operator=(const SignalsForTheMainThread&) = delete;

 private:
  sigset_t saved_;
};

class DeviceLock {
 public:
  explicit DeviceLock(SDL_AudioDeviceID dev) : dev_(dev) { SDL_LockAudioDevice(dev_); }
  ~DeviceLock() { SDL_UnlockAudioDevice(dev_); }
  DeviceLock(const DeviceLock&) = delete;
  DeviceLock& operator=(const DeviceLock&) = delete;

 private:
  SDL_AudioDeviceID dev_;
};

class SdlBackend;

class SdlStream final : public WaveStream {
 public:
  SdlStream(SdlBackend* owner, std::uintptr_t id) : owner_(owner), id_(id) {}
  int Open(const WaveFormat& format, platform::HWND window) override;
  int Write(const std::uint8_t* data, std::uint32_t length, std::intptr_t token) override;
  void Reset() override;
  void Close() override;
  bool IsOpen() const override { return open_; }
  std::uintptr_t Id() const override { return id_; }

  std::uint64_t LastCallbackWithSamples() const { return last_with_samples_.load(std::memory_order_relaxed); }

  // Audio thread, device lock held.
  void ReportPlayed();
  void MixInto(std::int32_t* mix, std::size_t frames, std::uint16_t channels, std::uint64_t callback);
  bool mixing() const { return mixing_; }

 private:
  struct Pending {
    std::intptr_t token;
    std::uint64_t end;  // stream frame just past the block's last frame
  };

  // Empties the queue and the pending ring; device lock held. Returns the pending
  // tokens in order into `tokens` (room for kSdlMaxPendingBlocks), and their count.
  std::size_t Drop(std::intptr_t* tokens);

  SdlBackend* owner_;
  const std::uintptr_t id_;
  // Main thread only.
  bool open_ = false;
  WaveFormat format_{};
  FrameConverter converter_;
  std::vector<std::int16_t> scratch_;
  // Shared with the callback: changed under the device lock only.
  bool mixing_ = false;
  platform::HWND window_ = 0;
  std::vector<std::int16_t> queue_;  // device-format samples; those before read_ are mixed
  std::size_t read_ = 0;
  std::uint64_t queued_frames_ = 0;  // since Open or Reset
  std::uint64_t mixed_frames_ = 0;
  std::array<Pending, kSdlMaxPendingBlocks> pending_{};
  std::size_t pending_head_ = 0, pending_count_ = 0;
  std::atomic<std::uint64_t> last_with_samples_{0};
};

class SdlBackend final : public AudioBackend {
 public:
  ~SdlBackend() override {
    QuietStderr quiet;
    if (dev_) SDL_CloseAudioDevice(dev_);  // no callback runs after this
    if (inited_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
  }

  bool Start(std::string* error) {
    QuietStderr quiet;
    SignalsForTheMainThread signals;
    // The name a sound server lists us by.
    SDL_SetHint(SDL_HINT_AUDIO_DEVICE_APP_NAME, "KELBRIS");
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
      if (error) *error = SDL_GetError();
      return false;
    }
    inited_ = true;
    SDL_AudioSpec want{};
    want.freq = kSdlWantedRate;
    want.format = AUDIO_S16SYS;
    want.channels = 1;
    want.samples = kSdlBufferFrames;
    want.callback = Callback;
    want.userdata = this;
    SDL_AudioSpec have{};
    dev_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
    if (!dev_) {
      const char* why = SDL_GetError();
      if (error) *error = strcasestr(why, "busy") ? std::string("dispositivo de som ocupado: ") + why : why;
      return false;
    }
    facts_.rate = static_cast<std::uint32_t>(have.freq);
    facts_.channels = have.channels;
    facts_.buffer_frames = have.samples;
    const char* driver = SDL_GetCurrentAudioDriver();
    facts_.driver = driver ? driver : "";
    mix_.assign(static_cast<std::size_t>(have.samples) * have.channels, 0);
    SDL_PauseAudioDevice(dev_, 0);
    return true;
  }

  const char* Name() const override { return "sdl"; }

  WaveStream* NewStream() override {
    auto stream = std::make_unique<SdlStream>(this, NextStreamId());
    DeviceLock lock(dev_);
    streams_.push_back(std::move(stream));
    return streams_.back().get();
  }

  bool PlayLooping(const std::uint8_t* image, std::size_t length) override {
    std::vector<std::int16_t> samples;
    bool ok = true;
    if (image && length) {
      WaveImage wave;
      ok = ParseWaveImage(image, length, &wave, nullptr);
      if (ok) {
        FrameConverter c;
        c.Reset(wave.format, facts_.rate, facts_.channels);
        c.Convert(wave.samples, wave.length, samples);
      }
    }
    {
      DeviceLock lock(dev_);
      loop_.swap(samples);
      loop_read_ = 0;
    }
    return ok;  // the sound replaced is freed here, outside the lock
  }

  const SdlDeviceFacts& facts() const { return facts_; }
  SDL_AudioDeviceID device() const { return dev_; }
  std::uint64_t callbacks() const { return callbacks_.load(std::memory_order_acquire); }
  std::uint64_t last_callback_ns() const { return last_callback_ns_.load(std::memory_order_acquire); }

 private:
  static void SDLCALL Callback(void* self, Uint8* out, int len) {
    static_cast<SdlBackend*>(self)->Mix(reinterpret_cast<std::int16_t*>(out), static_cast<std::size_t>(len));
  }

  void Mix(std::int16_t* out, std::size_t bytes) {
    const std::uint64_t callback = callbacks_.load(std::memory_order_relaxed) + 1;
    last_callback_ns_.store(SteadyNs(), std::memory_order_release);
    callbacks_.store(callback, std::memory_order_release);
    for (auto& s : streams_)
      if (s->mixing()) s->ReportPlayed();
    const std::uint16_t ch = facts_.channels;
    std::size_t frames = bytes / (2u * ch);
    while (frames > 0) {
      const std::size_t n = std::min<std::size_t>(frames, facts_.buffer_frames);
      std::int32_t* mix = mix_.data();
      std::fill(mix, mix + n * ch, 0);
      for (auto& s : streams_)
        if (s->mixing()) s->MixInto(mix, n, ch, callback);
      if (!loop_.empty()) {
        for (std::size_t i = 0; i < n * ch; ++i) {
          mix[i] += loop_[loop_read_];
          if (++loop_read_ == loop_.size()) loop_read_ = 0;
        }
      }
      for (std::size_t i = 0; i < n * ch; ++i) out[i] = static_cast<std::int16_t>(std::clamp(mix[i], -32768, 32767));
      out += n * ch;
      frames -= n;
    }
  }

  bool inited_ = false;
  SDL_AudioDeviceID dev_ = 0;
  SdlDeviceFacts facts_;
  std::vector<std::unique_ptr<SdlStream>> streams_;  // grown under the device lock
  std::vector<std::int32_t> mix_;                     // one device buffer
  std::vector<std::int16_t> loop_;                    // the looping sound, device format
  std::size_t loop_read_ = 0;
  std::atomic<std::uint64_t> callbacks_{0};
  std::atomic<std::uint64_t> last_callback_ns_{0};
};

void SdlStream::ReportPlayed() {
  while (pending_count_ > 0 && pending_[pending_head_].end <= mixed_frames_) {
    if (!platform::msgq::PostFromAudio(window_, platform::MM_WOM_DONE, id_, pending_[pending_head_].token))
      return;  // the ring is full: the next callback tries again
    pending_head_ = (pending_head_ + 1) % kSdlMaxPendingBlocks;
    --pending_count_;
  }
}

void SdlStream::MixInto(std::int32_t* mix, std::size_t frames, std::uint16_t channels, std::uint64_t callback) {
  const std::size_t available = (queue_.size() - read_) / channels;
  const std::size_t n = std::min(frames, available);
  if (n == 0) return;
  const std::int16_t* src = queue_.data() + read_;
  for (std::size_t i = 0; i < n * channels; ++i) mix[i] += src[i];
  read_ += n * channels;
  mixed_frames_ += n;
  last_with_samples_.store(callback, std::memory_order_relaxed);
}

std::size_t SdlStream::Drop(std::intptr_t* tokens) {
  std::size_t n = 0;
  for (; n < pending_count_; ++n) tokens[n] = pending_[(pending_head_ + n) % kSdlMaxPendingBlocks].token;
  pending_head_ = pending_count_ = 0;
  queue_.clear();
  read_ = 0;
  queued_frames_ = mixed_frames_ = 0;
  return n;
}

int SdlStream::Open(const WaveFormat& format, platform::HWND window) {
  if (open_) Close();
  if (!FormatSupported(format)) return kDeviceBadFormat;
  const SdlDeviceFacts& f = owner_->facts();
  format_ = format;
  converter_.Reset(format, f.rate, f.channels);
  {
    DeviceLock lock(owner_->device());
    window_ = window;
    mixing_ = true;
  }
  open_ = true;
  return kDeviceOk;
}

int SdlStream::Write(const std::uint8_t* data, std::uint32_t length, std::intptr_t token) {
  if (!open_ || (!data && length)) return kDeviceError;
  {
    // Only the callback changes the count meanwhile, and only downwards.
    DeviceLock lock(owner_->device());
    if (pending_count_ == kSdlMaxPendingBlocks) return kDeviceError;
  }
  scratch_.clear();
  const std::size_t frames = converter_.Convert(data, length, scratch_);
  DeviceLock lock(owner_->device());
  if (read_ > 0 && read_ * 2 >= queue_.size()) {
    queue_.erase(queue_.begin(), queue_.begin() + static_cast<std::ptrdiff_t>(read_));
    read_ = 0;
  }
  queue_.insert(queue_.end(), scratch_.begin(), scratch_.end());
  queued_frames_ += frames;
  pending_[(pending_head_ + pending_count_) % kSdlMaxPendingBlocks] = {token, queued_frames_};
  ++pending_count_;
  return kDeviceOk;
}

void SdlStream::Reset() {
  if (!open_) return;
  std::array<std::intptr_t, kSdlMaxPendingBlocks> tokens;
  std::size_t n;
  {
    DeviceLock lock(owner_->device());
    n = Drop(tokens.data());
  }
  // The converter starts afresh: what follows is a new sound.
  converter_.Reset(format_, owner_->facts().rate, owner_->facts().channels);
  for (std::size_t i = 0; i < n; ++i)
    platform::msgq::PostMessage(window_, platform::MM_WOM_DONE, id_, tokens[i]);
}

void SdlStream::Close() {
  if (!open_) return;
  std::array<std::intptr_t, kSdlMaxPendingBlocks> tokens;
  {
    DeviceLock lock(owner_->device());
    Drop(tokens.data());
    mixing_ = false;
  }
  open_ = false;
}

SdlBackend* AsSdl(AudioBackend& backend) { return dynamic_cast<SdlBackend*>(&backend); }

}  // namespace

AudioBackend* CreateSdlBackend(std::string* error) {
  auto backend = std::make_unique<SdlBackend>();
  if (!backend->Start(error)) return nullptr;
  return backend.release();
}

bool GetSdlDeviceFacts(AudioBackend& backend, SdlDeviceFacts* facts) {
  SdlBackend* sdl = AsSdl(backend);
  if (!sdl) return false;
  *facts = sdl->facts();
  return true;
}

std::uint64_t SdlCallbackCount(AudioBackend& backend) {
  SdlBackend* sdl = AsSdl(backend);
  return sdl ? sdl->callbacks() : 0;
}

std::uint64_t SdlLastCallbackStartNs(AudioBackend& backend) {
  SdlBackend* sdl = AsSdl(backend);
  return sdl ? sdl->last_callback_ns() : 0;
}

std::uint64_t SdlLastCallbackWithSamples(WaveStream& stream) {
  auto* s = dynamic_cast<SdlStream*>(&stream);
  return s ? s->LastCallbackWithSamples() : 0;
}

}  // namespace sound
