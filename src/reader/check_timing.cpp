// The check before presenting: how long the built-in voice takes to say a line.
//
// The line's plan is the one the front end plays when it speaks (the same
// cutting into runs, under the same reading settings), and each step is measured
// without sound: word runs by the unit plan of the synthesizer (the unit lengths
// of the diphone set, cut as the speed's timing says), recordings by their
// length, pauses by their milliseconds. The wave output's speed switches are
// applied at the end.
#include <cstdint>
#include <filesystem>
#include <string>
#include <unordered_map>

#include "platform/profile.h"
#include "reader/check.h"
#include "sound/txwav.h"
#include "speech/txwin.h"
#include "speech/txwin_plan.h"
#include "synth/txinter.h"
#include "synth/txlenum.h"
#include "synth/txtradut.h"

namespace kelbris::check {

namespace {

constexpr double kRate = 11025.0;
constexpr std::int64_t kLeadSilence = 512;  // before every item
constexpr std::int64_t kItemSound = 256;    // the click or tone that comes with an item

// Recording lengths in samples, by name (8-bit mono with a 44-byte header).
std::unordered_map<std::string, std::int64_t> recording_samples;

std::int64_t RecordingSamples(const std::string& name) {
  const auto found = recording_samples.find(name);
  if (found != recording_samples.end()) return found->second;
  std::error_code error;
  const std::string path = txinter::DataFilePath(txinter::LettersDir(), name + ".wav");
  const std::uintmax_t size = std::filesystem::file_size(path, error);
  const std::int64_t samples =
      error || size < txinter::kHeaderSize ? 0 : static_cast<std::int64_t>(size - txinter::kHeaderSize);
  recording_samples.emplace(name, samples);
  return samples;
}

std::int64_t CharSamples(std::uint8_t c) { return RecordingSamples("_" + std::to_string(c)); }

std::int64_t WordsSamples(std::string_view piece) {
  std::string phonemes;
  txTradut::TranslateToPhonemes(piece, phonemes);
  std::int64_t samples = 0;
  for (const txinter::UnitEvent& e : txinter::PlanPhonemes(phonemes, 0)) samples += e.samples;
  return samples;
}

}  // namespace

bool StartVoiceForEstimates() {
  std::int32_t speed = platform::ProfileStringToInt(txwin::ReadSuiteSetting("TRADUTOR", "VELOCIDADE"), 0);
  if (speed < 1 || speed > 5) speed = 3;
  txwin::ApplySynthesizerSettings(speed);
  txwin::LoadReadingSettings();
  recording_samples.clear();
  if (txinter::InitSynthesizer() == 0) return true;
  txinter::DoneSynthesizer();
  return false;
}

void StopVoiceForEstimates() {
  txinter::DoneSynthesizer();
  recording_samples.clear();
}

double SpokenSeconds(std::string_view line) {
  std::int64_t samples = 0;  // of synthesized speech and recordings
  std::int64_t pause_ms = 0;
  for (const txwin::SpeechStep& step : txwin::PlanBuiltInSpeech(line, txwin::Reading::kRunningText)) {
    switch (step.kind) {
      case txwin::StepKind::kWords:
        samples += WordsSamples(step.text);
        break;
      case txwin::StepKind::kNumber:
        for (const std::string& name : txlenum::WordRecordingNames(step.text, 0)) samples += RecordingSamples(name);
        break;
      case txwin::StepKind::kPrompt:
        samples += RecordingSamples(step.text);
        break;
      case txwin::StepKind::kChar:
        samples += CharSamples(step.code);
        break;
      case txwin::StepKind::kPause:
        pause_ms += step.ms;
        break;
      case txwin::StepKind::kClick:
        samples += kItemSound;  // a click stands for a long row of one sign
        break;
      case txwin::StepKind::kKeyCheck:
        break;
    }
  }
  double speech = static_cast<double>(samples + kLeadSilence + kItemSound);
  // The speed switches of the wave output: 1.5 times the rate, every other pitch period dropped.
  if (txwav::FastPlayback()) speech /= 1.5;
  if (txwav::CutSpeech()) speech /= 2.0;
  return speech / kRate + static_cast<double>(pause_ms) / 1000.0;
}

}  // namespace kelbris::check
