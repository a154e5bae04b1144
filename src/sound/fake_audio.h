// A sound back-end for tests: it records what the code under test asks of the
// device, and the test decides when blocks finish and which calls fail.
//
//   sound::FakeAudio fake;
//   sound::UseAudioForTests(&fake);            // the code under test plays into it
//   ... code under test opens a stream and writes two blocks ...
//   ASSERT_EQ(fake.last_stream().blocks().size(), 2u);
//   fake.last_stream().FinishNext();            // MM_WOM_DONE for the first block
//   ... pump the message queue; the code sees the completion ...
//
// Completions are posted with platform::msgq::PostMessage to the window given at
// Open (wParam = Id(), lParam = the token), as a real device would post them.
// Streams, blocks and the looping image are kept until the fake is destroyed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <vector>

#include "sound/audio_device.h"

namespace sound {

class FakeAudio;

class FakeStream final : public WaveStream {
 public:
  struct OpenCall {
    WaveFormat format;
    platform::HWND window;
    int result;
  };
  struct Block {
    std::vector<std::uint8_t> bytes;  // a copy of what was written
    std::intptr_t token;
    WaveFormat format;                // the stream's format when it was written
  };

  int Open(const WaveFormat& format, platform::HWND window) override;
  int Write(const std::uint8_t* data, std::uint32_t length, std::intptr_t token) override;
  int Unprepare(std::intptr_t token) override;
  void Reset() override;
  void Close() override;
  bool IsOpen() const override { return open_; }
  std::uintptr_t Id() const override { return id_; }

  // Finishing blocks: posts MM_WOM_DONE for the oldest block not yet finished.
  // False when none is pending.
  bool FinishNext();
  // Finishes every pending block, in order; returns how many.
  std::size_t FinishAll();

  // What happened, in order.
  const std::vector<OpenCall>& opens() const { return opens_; }   // every Open, failed ones too
  const std::vector<Block>& blocks() const { return blocks_; }     // every block accepted
  const std::vector<std::intptr_t>& unprepared() const { return unprepared_; }
  std::size_t pending() const { return pending_.size(); }          // accepted, not yet finished
  std::intptr_t next_pending_token() const { return pending_.empty() ? 0 : pending_.front(); }
  const WaveFormat& format() const { return format_; }              // of the last successful Open
  platform::HWND window() const { return window_; }
  int resets() const { return resets_; }
  int closes() const { return closes_; }
  int failed_writes() const { return failed_writes_; }

 private:
  friend class FakeAudio;
  FakeStream(FakeAudio* owner, std::uintptr_t id) : owner_(owner), id_(id) {}

  FakeAudio* owner_;
  std::uintptr_t id_;
  bool open_ = false;
  WaveFormat format_{};
  platform::HWND window_ = 0;
  std::vector<OpenCall> opens_;
  std::vector<Block> blocks_;
  std::deque<std::intptr_t> pending_;
  std::vector<std::intptr_t> unprepared_;
  int resets_ = 0, closes_ = 0, failed_writes_ = 0;
};

class FakeAudio final : public AudioBackend {
 public:
  FakeAudio();
  ~FakeAudio() override;

  const char* Name() const override { return "fake"; }
  WaveStream* NewStream() override;
  // Accepts what a real back-end accepts (a valid 8- or 16-bit PCM image) unless
  // told to fail; records the image accepted.
  bool PlayLooping(const std::uint8_t* wave_image, std::size_t length) override;

  // The streams made so far, in order of creation.
  std::size_t stream_count() const { return streams_.size(); }
  FakeStream& stream(std::size_t index) { return *streams_.at(index); }
  FakeStream& last_stream() { return *streams_.at(streams_.size() - 1); }

  // Scripted failures. The next `times` Opens (of any stream) return `code`; a
  // negative `times` makes every later Open fail. An Open the script fails leaves
  // the stream closed. Formats no real device plays fail with kDeviceBadFormat.
  void FailOpens(int code, int times = 1) {
    open_failure_ = code;
    open_failures_left_ = times;
  }
  // The next Write (of any stream) returns `code` and takes nothing.
  void FailNextWrite(int code = kDeviceError) { write_failure_ = code; }
  // The next Unprepare returns `code`.
  void FailNextUnprepare(int code) { unprepare_failure_ = code; }
  // PlayLooping returns false (and stops any looping sound) while set.
  void FailLooping(bool fail) { fail_looping_ = fail; }

  // Finishes every pending block of every stream (stream by stream); returns how many.
  std::size_t FinishAll();

  // Totals over all streams.
  int opens() const;  // successful ones
  int closes() const;
  int resets() const;

  // The looping sound.
  bool looping() const { return looping_; }
  const std::vector<std::uint8_t>& looping_image() const { return looping_image_; }  // the last accepted
  int looping_calls() const { return looping_calls_; }

 private:
  friend class FakeStream;
  std::vector<std::unique_ptr<FakeStream>> streams_;
  int open_failure_ = 0;
  int open_failures_left_ = 0;
  int write_failure_ = 0;
  int unprepare_failure_ = 0;
  bool fail_looping_ = false;
  bool looping_ = false;
  std::vector<std::uint8_t> looping_image_;
  int looping_calls_ = 0;
};

}  // namespace sound
