// libFuzzer harness for the wave output's readers: the input is parsed as an
// in-memory RIFF/WAVE image, then played as a file on the fake device (blocks are
// finished as soon as they are written), with and without the speed switches.
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "console/txcrt.h"
#include "platform/clock.h"
#include "platform/message_queue.h"
#include "sound/fake_audio.h"
#include "sound/txwav.h"

namespace {

sound::FakeAudio* g_fake = nullptr;
std::string g_path;

// Finishes every written block at each look at the queue, as a device would.
void FinishBlocks(void*) {
  g_fake->FinishAll();
  platform::msgq::SetDeadline(platform::MonotonicMs(), FinishBlocks, nullptr);
}

void Setup() {
  setenv("TALIXA_WINDIR", "/nonexistent", 1);
  TxCrt::StartConsoleUnit("headless");
  TxCrt::EnsureConsole();
  g_fake = new sound::FakeAudio();
  sound::UseAudioForTests(g_fake);
  txwav::StartWaveUnit();
  char tmpl[] = "/tmp/kelbris-wave-fuzz-XXXXXX";
  const int fd = mkstemp(tmpl);
  close(fd);
  g_path = tmpl;
  platform::msgq::SetDeadline(platform::MonotonicMs(), FinishBlocks, nullptr);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static bool ready = (Setup(), true);
  (void)ready;
  // The parser sees exactly the input's bytes: a read past them is caught.
  std::vector<std::uint8_t> image(data, data + size);
  std::uint32_t total = 0, data_length = 0;
  txwav::WaveFormatRecord format{};
  const std::uint8_t* start = nullptr;
  if (txwav::ParseWaveHeader(image.data(), image.size(), total, format, data_length, start)) {
    if (start < image.data() || start + data_length > image.data() + image.size() || total > image.size())
      __builtin_trap();
  }
  const bool switches = size > 0 && (data[0] & 1);
  txwav::SetCutSpeech(switches);
  txwav::SetFastPlayback(switches);
  txwav::PlayWaveBuffer(image.data(), image.size());
  while (txwav::WaveBusy()) platform::msgq::WaitMessage();

  const int fd = open(g_path.c_str(), O_WRONLY | O_TRUNC);
  if (fd >= 0) {
    if (write(fd, data, size) != static_cast<ssize_t>(size)) __builtin_trap();
    close(fd);
  }
  const std::int32_t r = txwav::PlayWaveFile(g_path);
  if (r != 0 && r != -1 && r != sound::kDeviceBadFormat) __builtin_trap();
  if (txwav::QueuedBlocks() != 0) __builtin_trap();
  return 0;
}
