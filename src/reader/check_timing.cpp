// The check before presenting: how long the built-in voice takes to say a line.
//
// The line is cut into runs the way the front end cuts it when it speaks (zeros
// and numbers from word recordings, word runs through the translator and the
// diphone units, other characters by their recordings and pauses), and each run
// is measured without sound: word runs by the unit plan of the synthesizer (the
// unit lengths of the diphone set, cut as the speed's timing says), recordings by
// their length. The wave output's speed switches are applied at the end.
#include <cstdint>
#include <filesystem>
#include <string>
#include <unordered_map>

#include "platform/profile.h"
#include "reader/check.h"
#include "sound/txwav.h"
#include "speech/txwin.h"
#include "synth/txinter.h"
#include "synth/txlenum.h"
#include "synth/txtradut.h"

namespace kelbris::check {

namespace {

constexpr double kRate = 11025.0;
constexpr std::int64_t kLeadSilence = 512;  // before every item
constexpr std::int64_t kItemSound = 256;    // the click or tone that comes with an item
constexpr std::size_t kWordPiece = 999;     // the front end translates word runs in such pieces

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

bool IsDigit(std::uint8_t c) { return c >= '0' && c <= '9'; }
bool IsLetterChar(std::uint8_t c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c >= 128; }
bool IsWordChar(std::uint8_t c) { return c == ' ' || IsLetterChar(c); }

std::int64_t PlanSamples(std::string_view phonemes) {
  std::int64_t samples = 0;
  for (const txinter::UnitEvent& e : txinter::PlanPhonemes(phonemes, 0)) samples += e.samples;
  return samples;
}

std::int64_t WordRunSamples(std::string_view run) {
  std::int64_t samples = 0;
  std::string phonemes;
  while (!run.empty()) {
    std::size_t n = run.size();
    if (n > kWordPiece) {
      const std::size_t blank = run.rfind(' ', kWordPiece - 1);
      n = (blank != std::string_view::npos && blank > 0) ? blank + 1 : kWordPiece;
    }
    txTradut::TranslateToPhonemes(run.substr(0, n), phonemes);
    samples += PlanSamples(phonemes);
    run.remove_prefix(n);
  }
  return samples;
}

struct Measure {
  std::int64_t speech = 0;  // samples of synthesized speech and recordings
  std::int64_t pause_ms = 0;
};

void Punctuation(std::string_view rest, Measure& m) {
  const char c = rest[0];
  m.speech += CharSamples(static_cast<std::uint8_t>(c));
  const bool blank_after = rest.size() > 1 && rest[1] == ' ';
  if (c == '(' || c == ')' || c == ':' || c == ';')
    m.pause_ms += txwin::ColonPause();
  else if ((c == ',' || c == '-') && blank_after)
    m.pause_ms += txwin::CommaPause();
  else if (c == '.' && blank_after)
    m.pause_ms += txwin::PeriodPause();
}

}  // namespace

bool StartVoiceForEstimates() {
  std::int32_t speed = platform::ProfileStringToInt(txwin::ReadSuiteSetting("TRADUTOR", "VELOCIDADE"), 0);
  if (speed < 1 || speed > 5) speed = 3;
  txwin::ApplySynthesizerSettings(speed);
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
  Measure m;
  const std::string text = std::string(line) + ' ';
  std::size_t pos = 0;
  std::uint8_t last = ' ';
  int repeats = 0;
  auto at = [&](std::size_t i) -> std::uint8_t {
    return pos + i < text.size() ? static_cast<std::uint8_t>(text[pos + i]) : 0;
  };
  while (pos < text.size()) {
    while (pos < text.size() && text[pos] == '0') {
      m.speech += RecordingSamples("_zero");
      ++pos;
    }
    if (pos >= text.size()) break;
    const std::uint8_t first = at(0);
    if (first >= '1' && first <= '9') {
      std::size_t end = pos;
      bool hyphen = false;
      while (end < text.size() && (IsDigit(static_cast<std::uint8_t>(text[end])) || text[end] == '-')) {
        hyphen |= text[end] == '-';
        ++end;
      }
      const std::string run = text.substr(pos, end - pos);
      pos = end;
      if (hyphen || run.size() >= 7) {
        for (const char c : run) m.speech += CharSamples(static_cast<std::uint8_t>(c));
      } else {
        for (const std::string& name :
             txlenum::WordRecordingNames(txlenum::NumberToWords(static_cast<std::uint32_t>(std::stoul(run))), 0))
          m.speech += RecordingSamples(name);
      }
      continue;
    }
    if (IsWordChar(first)) {
      std::size_t end = pos;
      while (end < text.size() && IsWordChar(static_cast<std::uint8_t>(text[end]))) ++end;
      const std::string_view run(text.data() + pos, end - pos);
      pos = end;
      if (run.size() == 3 && txwin::UpperText(run) == "WWW") {
        for (const char c : run) m.speech += CharSamples(static_cast<std::uint8_t>(c));
      } else {
        m.speech += WordRunSamples(run);
      }
      if (at(0) == '-' && IsLetterChar(at(1))) ++pos;
      continue;
    }
    std::uint8_t c = first;
    if (c == last) {
      if (++repeats > 3) {
        m.speech += kItemSound;  // a click stands for a long row of one sign
        c = ' ';
      }
    } else {
      repeats = 0;
      last = c;
    }
    const std::string_view rest(text.data() + pos, text.size() - pos);
    if (first == '-') {
      const std::uint8_t next = rest.size() > 2 ? static_cast<std::uint8_t>(rest[1]) : ' ';
      if (next == ' ' || next == '-')
        Punctuation(rest, m);
      else if (IsDigit(next))
        m.speech += RecordingSamples("_MENOS");
      else
        m.speech += CharSamples('-');
    } else if (rest.substr(0, 3) == "://") {
      m.speech += CharSamples(':');
    } else if (c == '\t' || c == ' ') {
      // silent
    } else if (c == '(' || c == ')' || c == ',' || c == '.' || c == ':' || c == ';') {
      Punctuation(rest, m);
    } else {
      m.speech += CharSamples(c);
    }
    ++pos;
  }
  double speech = static_cast<double>(m.speech + kLeadSilence + kItemSound);
  // The speed switches of the wave output: 1.5 times the rate, every other pitch period dropped.
  if (txwav::FastPlayback()) speech /= 1.5;
  if (txwav::CutSpeech()) speech /= 2.0;
  return speech / kRate + static_cast<double>(m.pause_ms) / 1000.0;
}

}  // namespace kelbris::check
