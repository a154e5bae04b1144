// The audio device contract: what the wave output (and later the outside speech
// engines and the Braille mode tones) need from the sound system. Back-ends are
// chosen by name, as SDL does with its drivers:
//   "sdl"                 SDL2 audio: one device for the program's life, our own
//                         mixer of logical streams
//   "file:PATH[,fast]"    records everything played into one WAV file, in real time
//                         or as fast as possible
//   "null[,fast]"         plays nothing, in real time or instantly
//   a fake for tests      (sound/fake_audio.h)
//
// A block written to a stream is reported done once its last frame has played
// (not merely handed over): the stream posts platform::MM_WOM_DONE to the window
// given at Open, with wParam = the stream's Id() and lParam = the block's token.
// The audio thread posts through platform::msgq::PostFromAudio (no lock, no
// allocation); the main thread sees the message while it pumps.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/message_queue.h"

namespace sound {

struct WaveFormat {
  std::uint32_t rate = 0;      // frames per second
  std::uint16_t bits = 0;      // 8 (unsigned) or 16 (signed little-endian)
  std::uint16_t channels = 0;  // 1 or 2
};

// Result codes of Open (the Windows multimedia values the wave output knows).
constexpr int kDeviceOk = 0;
constexpr int kDeviceError = 1;        // any failure but a busy device
constexpr int kDeviceAllocated = 4;    // the device is in use: try again later
constexpr int kDeviceBadFormat = 32;   // the format cannot be played

// One logical output stream. Main thread only.
class WaveStream {
 public:
  virtual ~WaveStream() = default;
  // Opens the stream for a format; completions go to `window`.
  virtual int Open(const WaveFormat& format, platform::HWND window) = 0;
  // Hands one block over; the data stays valid and unchanged until the block is
  // reported done. Returns 0, or non-zero when the block cannot be taken (nothing
  // will be reported for it).
  virtual int Write(const std::uint8_t* data, std::uint32_t length, std::intptr_t token) = 0;
  // Releases a block after its completion was seen: 0, or a device error code.
  virtual int Unprepare(std::intptr_t token) { (void)token; return 0; }
  // Stops at once; every block not yet reported is reported done.
  virtual void Reset() = 0;
  // Closes the stream (blocks still queued are dropped without a report).
  virtual void Close() = 0;
  virtual bool IsOpen() const = 0;
  // The value posted as wParam with completions.
  virtual std::uintptr_t Id() const = 0;
};

class AudioBackend {
 public:
  virtual ~AudioBackend() = default;
  virtual const char* Name() const = 0;
  // A new logical stream, owned by the back-end, mixed with the others.
  virtual WaveStream* NewStream() = 0;
  // Plays an in-memory RIFF/WAVE image over and over, asynchronously, replacing
  // any looping sound already playing; an empty image stops it. The image is
  // copied. False when it cannot be played (it is then silent).
  virtual bool PlayLooping(const std::uint8_t* wave_image, std::size_t length) = 0;
  void StopLooping() { PlayLooping(nullptr, 0); }
};

// A back-end by name (above). Null, with the reason in `error`, when the name is
// unknown or the device cannot be opened.
AudioBackend* CreateAudioBackend(std::string_view spec, std::string* error);

// The program's audio, chosen by the programs' --audio option, else $TALIXA_AUDIO,
// else "sdl"; when that cannot be opened the program goes on with "null" and says
// so once (held for standard error while the terminal is owned).
void StartAudio(const char* audio_option);
// What StartAudio could not do (UTF-8, the line held for standard error), so a
// program can also show it at once; empty when the device asked for was opened.
const std::string& AudioStartProblem();
AudioBackend& Audio();
// Ends the program's audio: the units holding streams of the back-end are told
// first (OnAudioEnd), then the back-end and its streams are destroyed.
void EndAudio();
// Registers a routine that EndAudio (and a restart by StartAudio) calls before the
// back-end goes: a unit that keeps a stream closes it and forgets it there, so that
// nothing is left pointing at a destroyed stream whatever order the units end in.
// A routine registered twice is called once.
void OnAudioEnd(void (*forget_streams)());
// Tests: use this back-end (not owned) until EndAudio.
void UseAudioForTests(AudioBackend* backend);

}  // namespace sound
