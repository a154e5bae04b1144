// The wave output's ring of four blocks on the sound device: format changes,
// opening with retries, queueing, completions, stopping.
#include <algorithm>
#include <cstring>

#include "console/txcrt.h"
#include "platform/program.h"
#include "sound/txwav_internal.h"

namespace txwav {
using namespace detail;

namespace detail {
WaveState& S() {
  static WaveState s;
  return s;
}
}  // namespace detail

namespace {

constexpr int kOpenTries = 100;
constexpr std::uint16_t kOpenRetryMs = 100;
constexpr int kFreeBlockTries = 40;
constexpr std::int32_t kBadFormat = sound::kDeviceBadFormat;

bool KeyStopsPlayback() { return S().stop_on_key && TxCrt::KeyWaiting(); }

void UnitEnd() { EndWaveUnit(); }

// The back-end is going: its stream goes with it (closed without a reset, as at
// the unit's end); the next open takes a stream of whatever back-end is current.
void ForgetDevice() {
  WaveState& s = S();
  if (s.device_open && s.device) s.device->Close();
  s.device_open = false;
  s.device = nullptr;
  s.queued_blocks = 0;
}

}  // namespace

void StartWaveUnit() {
  WaveState& s = S();
  if (s.started) return;
  s.stop_on_key = true;
  s.fast_playback = s.cut_speech = false;
  s.last_block = s.queued_blocks = 0;
  s.rate = 0;
  s.bits = s.channels = 0;
  s.device = nullptr;
  s.device_open = false;
  for (int k = 0; k < kBlockCount; ++k) {
    s.blocks[k].reset(new std::uint8_t[kBlockSize]);
    s.headers[k] = WaveHeader{};
  }
  s.file_buffer.reset(new std::uint8_t[kBlockSize]);
  s.started = true;
  sound::OnAudioEnd(ForgetDevice);
  platform::RegisterUnitEnd("txwav", UnitEnd);
}

void StartSoundUnits(const char* audio_option) {
  sound::StartAudio(audio_option);
  StartWaveUnit();
}

void EndWaveUnit() {
  WaveState& s = S();
  if (!s.started) return;
  ForgetDevice();  // no reset at the end
  for (auto& b : s.blocks) b.reset();
  s.file_buffer.reset();
  s.queued_blocks = s.last_block = 0;
  s.started = false;
}

bool StopOnKey() { return S().stop_on_key; }
void SetStopOnKey(bool on) { S().stop_on_key = on; }
bool FastPlayback() { return S().fast_playback; }
void SetFastPlayback(bool on) { S().fast_playback = on; }
bool CutSpeech() { return S().cut_speech; }
void SetCutSpeech(bool on) { S().cut_speech = on; }
std::int32_t QueuedBlocks() { return S().queued_blocks; }
std::int32_t LastBlock() { return S().last_block; }
bool DeviceOpen() { return S().device_open; }
std::uint32_t CurrentRate() { return S().rate; }
std::uint16_t CurrentBits() { return S().bits; }
std::uint16_t CurrentChannels() { return S().channels; }

std::int32_t PlaySamples(std::uint8_t* data, std::uint32_t length, std::uint32_t rate, std::uint16_t bits,
                         std::uint16_t channels) {
  WaveState& s = S();
  if (!s.started) StartWaveUnit();
  // A format the device cannot take is refused before the device is touched.
  if (rate == 0 || channels == 0 || (bits != 8 && bits != 16)) return kBadFormat;
  if (s.fast_playback) rate = static_cast<std::uint32_t>(rate * 1.5);
  const bool cut = s.cut_speech && channels == 1;
  const std::int32_t r = SelectWaveFormat(rate, cut && bits == 16 ? 8 : bits, channels);
  if ((r & 0xFFFF) != 0) return r;
  while (length > 0) {
    while (s.queued_blocks >= kBlockCount) {
      if (KeyStopsPlayback()) {
        StopWave();
        return 0;
      }
      TxCrt::SleepAndPump(10);
    }
    if (KeyStopsPlayback()) {
      StopWave();
      return 0;
    }
    const std::uint32_t n = std::min(length, kBlockSize);
    const std::uint32_t m = cut ? ShortenSpeech(data, n, bits, rate) : n;
    QueueWaveBlock(data, m);
    data += n;
    length -= n;
  }
  return 0;
}

std::int32_t SelectWaveFormat(std::uint32_t rate, std::uint32_t bits, std::uint32_t channels) {
  WaveState& s = S();
  if (rate != s.rate || bits != s.bits || channels != s.channels) {
    // Drain the ring; WaveBusy closes the device once it is empty.
    while (WaveBusy()) platform::msgq::WaitMessage();
  }
  s.rate = rate;
  s.bits = static_cast<std::uint16_t>(bits);
  s.channels = static_cast<std::uint16_t>(channels);
  return OpenWaveOut();
}

std::int32_t OpenWaveOut() {
  WaveState& s = S();
  if (s.device_open) return 0;
  if (!s.device) s.device = sound::Audio().NewStream();
  TxCrt::SetWaveDoneHook(WaveDoneCallback);
  TxCrt::ArmWaveDoneHook(true);
  TxCrt::EnsureConsole();
  const sound::WaveFormat format{s.rate, s.bits, s.channels};
  std::int32_t result = 0;
  for (int attempt = 0; attempt < kOpenTries; ++attempt) {
    result = s.device->Open(format, TxCrt::ConsoleWindow());
    if ((result & 0xFFFF) != sound::kDeviceAllocated) break;
    TxCrt::SleepAndPump(kOpenRetryMs);
  }
  s.device_open = result == 0;
  return result;
}

bool QueueWaveBlock(const std::uint8_t* data, std::uint32_t n) {
  WaveState& s = S();
  for (int i = 0; i < kFreeBlockTries && s.queued_blocks >= kBlockCount; ++i) {
    TxCrt::PumpMessages();
    TxCrt::SleepAndPump(50);
  }
  if (s.queued_blocks >= kBlockCount || !s.device_open) return false;
  n = std::min(n, kBlockSize);
  const std::int32_t previous_last = s.last_block;
  s.queued_blocks += 1;
  s.last_block = s.last_block % kBlockCount + 1;
  const std::int32_t k = s.last_block;
  std::uint8_t* buffer = s.blocks[k - 1].get();
  const std::uint32_t play_length = std::max(n, kMinimumPlayLength);
  const bool eight_bit_mono = s.channels == 1 && s.bits == 8;
  if (n < kMinimumPlayLength) {
    // Only 8-bit mono has a known silence level; other formats are padded with
    // zero, which is silence for 16-bit samples.
    std::memset(buffer + n, eight_bit_mono ? 128 : 0, kMinimumPlayLength - n);
  }
  std::memcpy(buffer, data, n);
  // Every 8-bit mono block shorter than a full one ends on the silence level.
  if (eight_bit_mono && n != kBlockSize && n > 0) buffer[n - 1] = 128;
  WaveHeader& h = s.headers[k - 1];
  h = WaveHeader{};
  h.lpData = buffer;
  h.dwBufferLength = play_length;
  h.dwUser = static_cast<std::uintptr_t>(k);
  if (s.device->Write(buffer, play_length, reinterpret_cast<std::intptr_t>(&h)) != 0) {
    // The device refused the block: give it back to the ring, so that nobody waits
    // for a completion that never comes and the next block reuses this one.
    s.queued_blocks -= 1;
    s.last_block = previous_last;
    return false;
  }
  return true;
}

void WaveDoneCallback(platform::HWND window, std::uintptr_t device, std::intptr_t header) {
  (void)window;
  (void)device;
  WaveState& s = S();
  const WaveHeader* h = reinterpret_cast<const WaveHeader*>(header);
  if (!h || h < &s.headers[0] || h >= &s.headers[kBlockCount]) return;  // not one of ours
  const std::int32_t code = s.device ? s.device->Unprepare(header) : 0;
  if (code != 0) {
    const char* text = nullptr;
    switch (code) {
      case 5: text = "Specified device handle is invalid."; break;
      case 6: text = "No device driver is present."; break;
      case 7: text = "Unable to allocate or lock memory."; break;
      case 33: text = "The data block pointed to by the pwh parameter is still in queue"; break;
      default: break;
    }
    if (text) TxCrt::WriteToConsole(text);
    char line[128];
    TxCrt::ReadConsoleLine(line, sizeof line);  // wait for Enter
  }
  if (s.queued_blocks > 0) s.queued_blocks -= 1;
}

bool WaveBusy() {
  WaveState& s = S();
  TxCrt::PumpMessages();
  if (KeyStopsPlayback() || s.queued_blocks == 0) StopWave();
  return s.queued_blocks != 0;
}

void StopWave() {
  WaveState& s = S();
  if (!s.device_open) return;
  if (s.queued_blocks > 0) s.device->Reset();  // every queued block is reported done
  TxCrt::PumpMessages();
  s.device->Close();
  TxCrt::PumpMessages();
  s.device_open = false;
  // A closed device reports nothing more: what it still held is released.
  s.queued_blocks = 0;
}

}  // namespace txwav
