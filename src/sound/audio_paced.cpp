// The "null" and "file:" back-ends: blocks play against the monotonic clock, or
// are done at once with ",fast"; the file back-end also records what plays.
//
// Real time: output frames (at kFileRate) run on a timeline that follows the clock
// while anything plays. A stream's blocks follow each other back to back; a stream
// that was idle starts at the present, so sounds that overlap in time are mixed.
// When nothing plays the timeline stops, and the next sound starts where the last
// one ended: the file holds the sounds without the silences between them. A block
// is done when the timeline passes its last frame (a deadline of the message
// queue; the completions are posted from the main thread). What has played is
// written to the file as the timeline passes it; Reset and Close drop what has not.
// The looping sound is recorded for as long as it plays.
//
// Fast: a block is appended to the file and reported done when it is written;
// nothing overlaps. The looping sound is recorded once, when it starts.
//
// A file that cannot be written any further (a full disk) keeps what was written
// before, with a true header; the sound goes on unrecorded, and the loss is told on
// standard error at the end and in the exit status.
//
// Deadlines: one message-queue deadline per back-end. platform::msgq::ResetForTests
// forgets it, so tests make a new back-end after resetting the queue.
#include <algorithm>
#include <cstdio>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "platform/message_queue.h"
#include "platform/program.h"
#include "sound/audio_convert.h"
#include "sound/audio_internal.h"
#include "sound/audio_wav_writer.h"
#include "sound/audio_wave_image.h"
#include "sound/sample_queue.h"

namespace sound {
namespace {

// While only the looping sound plays, the file is brought up to date this often.
constexpr std::uint64_t kLoopCommitMs = 250;
// Frames mixed at a time when writing to the file.
constexpr std::size_t kCommitChunk = 4096;

class PacedBackend;

class PacedStream final : public WaveStream {
 public:
  PacedStream(PacedBackend* owner, std::uintptr_t id) : owner_(owner), id_(id) {}
  int Open(const WaveFormat& format, platform::HWND window) override;
  int Write(const std::uint8_t* data, std::uint32_t length, std::intptr_t token) override;
  void Reset() override;
  void Close() override;
  bool IsOpen() const override { return open_; }
  std::uintptr_t Id() const override { return id_; }

 private:
  friend class PacedBackend;
  struct Pending {
    std::intptr_t token;
    std::uint64_t end;  // timeline frame just past the block
  };

  // Drops what has not played yet; its pending blocks are returned to the caller.
  void Cut();

  PacedBackend* owner_;
  std::uintptr_t id_;
  bool open_ = false;
  platform::HWND window_ = 0;
  FrameConverter converter_;
  std::uint64_t end_ = 0;  // timeline frame just past the last block
  SampleQueue samples_;    // file: the frames of [samples_.start(), end_) not yet written
  std::deque<Pending> pending_;
  std::vector<std::int16_t> block_;  // fast: the block being converted
};

class PacedBackend final : public AudioBackend {
 public:
  PacedBackend(bool fast, std::unique_ptr<WavWriter> file, std::string path)
      : fast_(fast), file_(std::move(file)), path_(std::move(path)) {}

  ~PacedBackend() override {
    if (deadline_ >= 0) platform::msgq::CancelDeadline(deadline_);
    if (!fast_) Commit(Now(platform::MonotonicMs()));
  }

  const char* Name() const override { return file_ ? "file" : "null"; }

  WaveStream* NewStream() override {
    streams_.push_back(std::make_unique<PacedStream>(this, NextStreamId()));
    return streams_.back().get();
  }

  bool PlayLooping(const std::uint8_t* image, std::size_t length) override {
    const std::uint64_t ms = platform::MonotonicMs();
    if (!fast_) Sync(ms);
    looping_ = false;
    loop_.clear();
    bool ok = true;
    if (image && length) {
      WaveImage wave;
      ok = ParseWaveImage(image, length, &wave, nullptr);
      if (ok && file_) {
        FrameConverter c;
        c.Reset(wave.format, kFileRate, 1);
        c.Convert(wave.samples, wave.length, loop_);
        if (fast_) {
          Append(loop_.data(), loop_.size());
          loop_.clear();
        } else {
          loop_start_ = StartPosition(ms);
          looping_ = true;
        }
      }
    }
    if (!fast_) ArmDeadline(ms);
    return ok;
  }

 private:
  friend class PacedStream;

  // The timeline frame at clock time `ms`.
  std::uint64_t Now(std::uint64_t ms) const {
    return anchor_frame_ + (ms > anchor_ms_ ? (ms - anchor_ms_) * kFileRate / 1000 : 0);
  }

  // The clock time at which the timeline reaches `frame`.
  std::uint64_t DueMs(std::uint64_t frame) const {
    if (frame <= anchor_frame_) return anchor_ms_;
    return anchor_ms_ + ((frame - anchor_frame_) * 1000 + kFileRate - 1) / kFileRate;
  }

  // The furthest frame that holds a sound: the end of the last block queued, or
  // `frame` itself while the looping sound plays.
  std::uint64_t Horizon(std::uint64_t frame) const {
    if (looping_) return frame;
    std::uint64_t h = committed_;
    for (const auto& s : streams_) h = std::max(h, s->end_);
    return h;
  }

  // Where a sound starting at `ms` begins: the present, or, when nothing plays,
  // where the last sound ended (the timeline is moved there).
  std::uint64_t StartPosition(std::uint64_t ms) {
    const std::uint64_t now = Now(ms);
    if (looping_ || Horizon(now) > now) return now;
    Commit(now);
    anchor_ms_ = ms;
    anchor_frame_ = committed_;
    return committed_;
  }

  // Brings everything up to clock time `ms`: what has played is written, the
  // blocks it finished are reported.
  void Sync(std::uint64_t ms) {
    const std::uint64_t now = Now(ms);
    Commit(now);
    for (auto& s : streams_) {
      while (!s->pending_.empty() && s->pending_.front().end <= now) {
        platform::msgq::PostMessage(s->window_, platform::MM_WOM_DONE, s->id_, s->pending_.front().token);
        s->pending_.pop_front();
      }
    }
  }

  // Writes the frames before `frame` (no further than any sound reaches) to the
  // file, mixed and clipped, and forgets them.
  void Commit(std::uint64_t frame) {
    const std::uint64_t to = std::min(frame, Horizon(frame));
    if ((!file_ || told_) && committed_ < to) committed_ = to;  // nothing (more) to write
    while (committed_ < to) {
      const std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(to - committed_, kCommitChunk));
      MixInto(n);
      committed_ += n;
    }
    for (auto& s : streams_) s->samples_.DropBefore(std::min(committed_, s->end_));
  }

  void MixInto(std::size_t n) {
    mix_.assign(n, 0);
    const std::uint64_t from = committed_;
    for (const auto& s : streams_) {
      const std::uint64_t a = std::max(from, s->samples_.start());
      const std::uint64_t b = std::min(from + n, s->samples_.end());
      for (std::uint64_t f = a; f < b; ++f) mix_[f - from] += s->samples_.At(f);
    }
    if (looping_ && !loop_.empty()) {
      for (std::size_t i = 0; i < n; ++i) {
        const std::uint64_t f = from + i;
        if (f >= loop_start_) mix_[i] += loop_[(f - loop_start_) % loop_.size()];
      }
    }
    out_.resize(n);
    for (std::size_t i = 0; i < n; ++i)
      out_[i] = static_cast<std::int16_t>(std::clamp<std::int32_t>(mix_[i], -32768, 32767));
    Append(out_.data(), n);
  }

  // Writes to the file; the first failure is told once.
  void Append(const std::int16_t* samples, std::size_t count) {
    if (file_->Append(samples, count) || told_) return;
    told_ = true;
    char seconds[32];
    std::snprintf(seconds, sizeof seconds, "%.1f", static_cast<double>(file_->frames()) / kFileRate);
    std::string kept = seconds;
    for (char& c : kept)
      if (c == '.') c = ',';
    platform::HoldForStandardError("Não foi possível gravar o som em \"" + path_ + "\": " + file_->failure() +
                                   ". O arquivo guarda só os primeiros " + kept + " segundos.");
    if (platform::ExitCode() == 0) platform::SetExitCode(kExitSoundFileFailed);
  }

  // One deadline: the next block end, or the next file update while looping.
  void ArmDeadline(std::uint64_t ms) {
    if (deadline_ >= 0) platform::msgq::CancelDeadline(deadline_);
    deadline_ = -1;
    bool any = false;
    std::uint64_t at = 0;
    for (const auto& s : streams_) {
      if (s->pending_.empty()) continue;
      const std::uint64_t due = DueMs(s->pending_.front().end);
      if (!any || due < at) at = due;
      any = true;
    }
    if (looping_ && file_) {
      if (!any || ms + kLoopCommitMs < at) at = ms + kLoopCommitMs;
      any = true;
    }
    if (!any) return;
    deadline_ = platform::msgq::SetDeadline(at, OnDeadline, this);
    if (deadline_ < 0) {
      // Every deadline slot is taken: report at once rather than never.
      for (auto& s : streams_) {
        for (const auto& p : s->pending_)
          platform::msgq::PostMessage(s->window_, platform::MM_WOM_DONE, s->id_, p.token);
        s->pending_.clear();
      }
    }
  }

  static void OnDeadline(void* ctx) {
    auto* self = static_cast<PacedBackend*>(ctx);
    self->deadline_ = -1;  // the queue freed the slot
    const std::uint64_t ms = platform::MonotonicMs();
    self->Sync(ms);
    self->ArmDeadline(ms);
  }

  const bool fast_;
  std::unique_ptr<WavWriter> file_;
  const std::string path_;
  bool told_ = false;  // a write failure was told
  std::vector<std::unique_ptr<PacedStream>> streams_;
  int deadline_ = -1;
  std::uint64_t anchor_ms_ = 0;     // clock time of anchor_frame_
  std::uint64_t anchor_frame_ = 0;  // the timeline restarts here when nothing plays
  std::uint64_t committed_ = 0;     // frames before this one are written (or dropped)
  bool looping_ = false;
  std::uint64_t loop_start_ = 0;
  std::vector<std::int16_t> loop_;  // the looping sound, converted
  std::vector<std::int32_t> mix_;
  std::vector<std::int16_t> out_;
};

int PacedStream::Open(const WaveFormat& format, platform::HWND window) {
  if (open_) Close();
  if (!FormatSupported(format)) return kDeviceBadFormat;
  converter_.Reset(format, kFileRate, 1);
  window_ = window;
  open_ = true;
  return kDeviceOk;
}

int PacedStream::Write(const std::uint8_t* data, std::uint32_t length, std::intptr_t token) {
  if (!open_ || (!data && length)) return kDeviceError;
  PacedBackend& b = *owner_;
  if (b.fast_) {
    if (b.file_ && !b.told_) {
      block_.clear();
      converter_.Convert(data, length, block_);
      b.Append(block_.data(), block_.size());
    }
    platform::msgq::PostMessage(window_, platform::MM_WOM_DONE, id_, token);
    return kDeviceOk;
  }
  const std::uint64_t ms = platform::MonotonicMs();
  b.Sync(ms);
  const std::uint64_t at = std::max(b.StartPosition(ms), end_);
  if (at > end_) {  // idle: what it played is written already
    samples_.Restart(at);
    end_ = at;
  }
  end_ += b.file_ ? converter_.Convert(data, length, samples_.Tail()) : converter_.Skip(length);
  pending_.push_back({token, end_});
  b.ArmDeadline(ms);
  return kDeviceOk;
}

void PacedStream::Cut() {
  PacedBackend& b = *owner_;
  const std::uint64_t ms = platform::MonotonicMs();
  b.Sync(ms);
  if (end_ > b.committed_) end_ = b.committed_;
  samples_.Restart(end_);
}

void PacedStream::Reset() {
  if (!open_) return;
  if (!owner_->fast_) Cut();
  for (const Pending& p : pending_) platform::msgq::PostMessage(window_, platform::MM_WOM_DONE, id_, p.token);
  pending_.clear();
  if (!owner_->fast_) owner_->ArmDeadline(platform::MonotonicMs());
}

void PacedStream::Close() {
  if (!open_) return;
  if (!owner_->fast_) Cut();
  pending_.clear();
  open_ = false;
  if (!owner_->fast_) owner_->ArmDeadline(platform::MonotonicMs());
}

}  // namespace

AudioBackend* CreatePacedBackend(bool fast, const std::string& path, std::string* error) {
  std::unique_ptr<WavWriter> file;
  if (!path.empty()) {
    file = WavWriter::Create(path, kFileRate, error);
    if (!file) return nullptr;
  }
  return new PacedBackend(fast, std::move(file), path);
}

}  // namespace sound
