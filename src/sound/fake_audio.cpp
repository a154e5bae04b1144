// The fake sound back-end for tests.
#include "sound/fake_audio.h"

#include "platform/message_queue.h"
#include "sound/audio_convert.h"
#include "sound/audio_internal.h"
#include "sound/audio_wave_image.h"

namespace sound {

// Streams log the calls made on them and hold accepted tokens until the test finishes them, oldest
// first, which posts the completion to the window of the last successful open. The failure scripts
// live in the owning back-end, so one is used up by whichever stream calls next. Opening an open
// stream closes it first, dropping its pending tokens even if the new open then fails.
int FakeStream::Open(const WaveFormat& format, platform::HWND window) {
  if (open_) Close();
  int result = kDeviceOk;
  if (owner_->open_failures_left_ != 0) {
    result = owner_->open_failure_;
    if (owner_->open_failures_left_ > 0) --owner_->open_failures_left_;
  } else if (!FormatSupported(format)) {
    result = kDeviceBadFormat;
  }
  opens_.push_back({format, window, result});
  if (result != kDeviceOk) return result;
  open_ = true;
  format_ = format;
  window_ = window;
  return kDeviceOk;
}

int FakeStream::Write(const std::uint8_t* data, std::uint32_t length, std::intptr_t token) {
  // The script is consulted before the stream's own state, so a write on a closed stream uses it
  // up too.
  if (owner_->write_failure_ != 0) {
    const int code = owner_->write_failure_;
    owner_->write_failure_ = 0;
    ++failed_writes_;
    return code;
  }
  if (!open_ || (!data && length)) {
    ++failed_writes_;
    return kDeviceError;
  }
  blocks_.push_back({std::vector<std::uint8_t>(data, data + length), token, format_});
  pending_.push_back(token);
  return kDeviceOk;
}

// The token is recorded even when the scripted code is returned; that code is then cleared, so it
// applies once.
int FakeStream::Unprepare(std::intptr_t token) {
  unprepared_.push_back(token);
  const int code = owner_->unprepare_failure_;
  owner_->unprepare_failure_ = 0;
  return code;
}

bool FakeStream::FinishNext() {
  if (pending_.empty()) return false;
  platform::msgq::PostMessage(window_, platform::MM_WOM_DONE, id_, pending_.front());
  pending_.pop_front();
  return true;
}

std::size_t FakeStream::FinishAll() {
  std::size_t n = 0;
  while (FinishNext()) ++n;
  return n;
}

// Every pending block is reported done here, whereas Close discards them silently, so a caller
// that wants the completions must reset before closing.
void FakeStream::Reset() {
  ++resets_;
  FinishAll();
}

void FakeStream::Close() {
  ++closes_;
  pending_.clear();  // dropped without a report, as a device does
  open_ = false;
}

FakeAudio::FakeAudio() = default;
FakeAudio::~FakeAudio() = default;

WaveStream* FakeAudio::NewStream() {
  // Each stream is a separate allocation, so pointers handed out earlier stay valid when the
  // vector grows.
  streams_.push_back(std::unique_ptr<FakeStream>(new FakeStream(this, NextStreamId())));
  return streams_.back().get();
}

bool FakeAudio::PlayLooping(const std::uint8_t* wave_image, std::size_t length) {
  ++looping_calls_;
  // The old sound stops before the new image is judged, so a refused image leaves nothing looping.
  // A null or empty image just stops it and succeeds, even while failures are scripted.
  looping_ = false;
  if (!wave_image || length == 0) return true;
  WaveImage wave;
  if (fail_looping_ || !ParseWaveImage(wave_image, length, &wave, nullptr)) return false;
  looping_image_.assign(wave_image, wave_image + length);
  looping_ = true;
  return true;
}

std::size_t FakeAudio::FinishAll() {
  std::size_t n = 0;
  for (auto& s : streams_) n += s->FinishAll();
  return n;
}

int FakeAudio::opens() const {
  int n = 0;
  for (const auto& s : streams_)
    for (const auto& o : s->opens_) n += o.result == kDeviceOk;
  return n;
}

int FakeAudio::closes() const {
  int n = 0;
  for (const auto& s : streams_) n += s->closes_;
  return n;
}

int FakeAudio::resets() const {
  int n = 0;
  for (const auto& s : streams_) n += s->resets_;
  return n;
}

}  // namespace sound
