// Recorded prompts and characters, in-memory wave images, and the two built-in
// sounds: the Click tick and the Beep tone.
#include <cstring>

#include "console/txcrt.h"
#include "platform/fileops.h"
#include "platform/trace.h"
#include "sound/txwav.h"
#include "speech/txwin.h"
#include "speech/txwin_internal.h"
#include "synth/txinter.h"

namespace txwin {
using namespace detail;

namespace {

// Reads the data size as a little-endian number at offset 40, so the image must begin with a plain
// 44-byte header. Size bytes 0, 1, 0, 0 mean 256, and the image is 300 bytes long.
std::uint32_t ImageLength(const std::uint8_t* image) {
  const std::uint32_t data = image[40] | (image[41] << 8) | (image[42] << 16) | (static_cast<std::uint32_t>(image[43]) << 24);
  return 44 + data;
}

}  // namespace

void BuildWaveHeader(std::uint8_t* image, std::uint32_t data_length, std::uint32_t rate, std::uint16_t bits,
                     std::uint16_t channels) {
  txinter::BuildWaveHeader(image, data_length, rate, bits, channels);
}

// Waits once for each arming: later calls return at once until text handed to the outside engine
// sets wait_armed again.
void WaitSpeech() {
  FrontEndState& s = S();
  if (!s.wait_armed) return;
  WaitWhileSpeechBusy();
  s.wait_armed = false;
}

// Returns when the sound ends or a key stops it.
void PlayBufferAndWait(std::uint8_t* image) {
  WaitSpeech();
  txwav::PlayWaveBuffer(image, ImageLength(image));
  WaitWhileSpeechBusy();
}

// The file is named by the decimal code: "A" is "_65.wav".
void PlayCharSound(std::uint8_t code) {
  WaitSpeech();
  platform::Trace("char", std::to_string(code));
  txwav::PlayWaveFile(txinter::DataFilePath(txinter::LettersDir(), "_" + std::to_string(code) + ".wav"));
}

std::string PromptFile(std::string_view name) {
  const FrontEndState& s = S();
  // A leading underscore picks the shared directory, as for "_zero"; the empty test guards
  // name[0].
  const std::string& dir = !name.empty() && name[0] == '_' ? s.shared_prompt_dir : s.prompt_dir;
  return txinter::DataFilePath(dir, std::string(name) + ".wav");
}

void PlayPrompt(std::string_view name) {
  WaitSpeech();
  platform::Trace("prompt", name);
  txwav::PlayWaveFile(PromptFile(name));
}

bool PromptExists(std::string_view name) { return platform::IsRegularFile(PromptFile(name)); }

void Click() {
  WaitSpeech();
  platform::Trace("click");
  FrontEndState& s = S();
  const bool cut = txwav::CutSpeech();
  // Cutting stays off until the tick has ended; the caller's setting is put back only after the
  // wait.
  txwav::SetCutSpeech(false);
  BuildWaveHeader(s.click, 256, 11025, 8, 1);
  txwav::PlayWaveBuffer(s.click, sizeof s.click);
  WaitWhileSpeechBusy();
  txwav::SetCutSpeech(cut);
}

void Beep() {
  // Keys already waiting are dropped, or the busy test would stop the tone at once.
  WaitSpeech();
  while (TxCrt::KeyWaiting()) TxCrt::TakeKey();
  platform::Trace("beep");
  static const std::uint8_t kPattern[8] = {128, 112, 96, 80, 64, 80, 96, 112};
  std::uint8_t image[44 + 512];
  for (int i = 0; i < 512; ++i) image[44 + i] = kPattern[i % 8];
  // Ends the tone on 128, the silent level of 8-bit sound, where the pattern would leave 112.
  image[44 + 511] = 128;
  BuildWaveHeader(image, 512, 11025, 8, 1);
  txwav::PlayWaveBuffer(image, sizeof image);
  WaitWhileSpeechBusy();
}

}  // namespace txwin
