// txwav: the wave output. Plays raw sample buffers, in-memory RIFF/WAVE images and
// RIFF/WAVE files on the sound device through a ring of four 65534-byte blocks.
// A key waiting in the console's queue stops playback (the key stays for the
// caller); two speed switches act while feeding: FastPlayback plays at 1.5 times
// the rate, CutSpeech reduces mono speech to 8 bits and drops every other pitch
// period.
//
// Errors are results, as the callers expect: 0 for played (or stopped by a key),
// -1 for a file that is not a readable RIFF/WAVE file, else the device's code.
// Completions arrive as messages on the console window and are handled inside
// whatever wait is pumping (WaveDoneCallback, through the console's hook).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/message_queue.h"

namespace txwav {

constexpr std::uint32_t kBlockSize = 65534;
constexpr int kBlockCount = 4;
constexpr std::uint32_t kMinimumPlayLength = 256;

// The device header of one block: what the device is given and hands back.
struct WaveHeader {
  std::uint8_t* lpData = nullptr;
  std::uint32_t dwBufferLength = 0;
  std::uintptr_t dwUser = 0;  // the block number, 1 to 4
};

// The 16-byte PCM format record read from RIFF/WAVE images and files.
struct WaveFormatRecord {
  std::uint16_t wFormatTag;
  std::uint16_t nChannels;
  std::uint32_t nSamplesPerSec;
  std::uint32_t nAvgBytesPerSec;
  std::uint16_t nBlockAlign;
  std::uint16_t wBitsPerSample;
};

// Unit start and end: the four blocks and the file buffer are allocated once.
void StartWaveUnit();
void EndWaveUnit();

// The program's sound in dependency order: the device back-end first
// (sound::StartAudio with the option), then the wave unit that plays on it, so the
// program's end closes the wave unit before the back-end goes.
void StartSoundUnits(const char* audio_option);

// The switches.
bool StopOnKey();
void SetStopOnKey(bool on);
bool FastPlayback();
void SetFastPlayback(bool on);
bool CutSpeech();
void SetCutSpeech(bool on);

// Queues raw samples; returns once the last block is queued. With CutSpeech on,
// mono samples are changed in place.
std::int32_t PlaySamples(std::uint8_t* data, std::uint32_t length, std::uint32_t rate, std::uint16_t bits,
                         std::uint16_t channels);

// Locates the format record and the samples of an in-memory RIFF/WAVE image of
// `image_length` bytes. False when it is not one, or when a size points outside
// the image, or the format record is shorter than 16 bytes.
bool ParseWaveHeader(const std::uint8_t* image, std::size_t image_length, std::uint32_t& total_length,
                     WaveFormatRecord& format, std::uint32_t& data_length, std::uint8_t const*& data_start);

// Parses and plays an in-memory image; does not wait. The samples may be changed
// in place (CutSpeech).
void PlayWaveBuffer(std::uint8_t* image, std::size_t image_length);

// Plays a wave file in chunks and waits until it has sounded or a key stopped it.
std::int32_t PlayWaveFile(const std::string& name);

bool WaveBusy();
void StopWave();
std::int32_t SelectWaveFormat(std::uint32_t rate, std::uint32_t bits, std::uint32_t channels);
std::int32_t OpenWaveOut();
bool QueueWaveBlock(const std::uint8_t* data, std::uint32_t n);
void WaveDoneCallback(platform::HWND window, std::uintptr_t device, std::intptr_t header);

// Drops every other pitch period of a block of mono speech, in place, turning
// 16-bit samples into 8-bit ones first; returns the new length in bytes.
std::uint32_t ShortenSpeech(std::uint8_t* data, std::uint32_t n, std::uint16_t bits, std::uint32_t rate);

// The ring's state, for callers that wait on it and for tests.
std::int32_t QueuedBlocks();
std::int32_t LastBlock();
bool DeviceOpen();
std::uint32_t CurrentRate();
std::uint16_t CurrentBits();
std::uint16_t CurrentChannels();

}  // namespace txwav
