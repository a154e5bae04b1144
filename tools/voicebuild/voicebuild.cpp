// voicebuild: makes the built-in synthesizer's voice from the authored tables of
// data/voice/ with espeak-ng as the speaker. Run at build time:
//
//   voicebuild DATA_VOICE_DIR OUT_DATA_DIR
//
// writes into OUT_DATA_DIR
//   som/difones/DIFONES1..5.IND/.DIF  one unit set a speed, spoken at its own rate
//   som/letras/_<code>.wav            character names
//   som/letras/_<word>.wav            number, time and date words, shared prompts
//   som/letras/dtmf_<key>.wav         telephone-key tones ("X" for "*")
// Every recording is 8-bit unsigned mono at 11025 Hz. The same inputs give the
// same bytes: the speaker and every step after it are deterministic.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "dtmf.h"
#include "inventory.h"
#include "signal.h"
#include "speaker.h"
#include "unit_index.h"
#include "wavefile.h"

namespace fs = std::filesystem;
using namespace voicebuild;

namespace {

// One set a speed: the slower speeds are spoken more slowly, not stretched.
struct SpeedSet {
  const char* name;
  int words_per_minute;
};
constexpr SpeedSet kSets[] = {
    {"DIFONES1", 130}, {"DIFONES2", 165}, {"DIFONES3", 200}, {"DIFONES4", 250}, {"DIFONES5", 320},
};
constexpr int kRecordingRate = 170;  // words, prompts and character names

constexpr float kTargetRms = 0.2f;  // loudest 20 ms of a unit or recording
constexpr float kPeakLimit = 0.97f;
constexpr std::size_t kClosure = 330;   // 30 ms of silence before a stop's release
constexpr std::size_t kFadeIn = 22;     // 2 ms
constexpr std::size_t kFadeOut = 110;   // 10 ms
constexpr std::size_t kWordTail = 165;  // 15 ms of silence after a recorded word

// The speaker's output at 11025 Hz, cut to its sound, faded, not yet scaled.
Samples Prepare(Speaker& speaker, const std::string& text, std::size_t lead) {
  const Samples s = Decimate2(FromPcm16(speaker.Say(text)));
  return CutAndFade(s, FindSound(s), lead, kFadeIn, kFadeOut);
}

float GainFor(const Samples& s) {
  const float rms = PeakFrameRms(s);
  const float peak = Peak(s);
  if (rms <= 0 || peak <= 0) return 1.0f;
  return std::min(kTargetRms / rms, kPeakLimit / peak);
}

bool WriteSet(Speaker& speaker, const SpeedSet& set, const std::vector<UnitSource>& sources, const fs::path& dir) {
  speaker.SetRate(set.words_per_minute);
  speaker.SetFlatPitch(true);
  std::vector<Samples> cut;
  std::vector<float> voiced_gains;
  for (const UnitSource& u : sources) {
    cut.push_back(Prepare(speaker, "[[" + u.phonemes + "]]", u.stop ? kClosure : 0));
    if (u.voiced && !cut.back().empty()) voiced_gains.push_back(GainFor(cut.back()));
  }
  // Consonants alone keep their loudness relative to the vowels: they take the
  // median gain of the voiced units (limited only by their own peak).
  std::vector<float> sorted = voiced_gains;
  std::sort(sorted.begin(), sorted.end());
  const float median = sorted.empty() ? 1.0f : sorted[sorted.size() / 2];
  std::vector<Unit> units;
  for (std::size_t i = 0; i < sources.size(); ++i) {
    Samples& s = cut[i];
    if (s.empty()) {
      std::fprintf(stderr, "voicebuild: %s: unit %s is silent\n", set.name, sources[i].name.c_str());
      return false;
    }
    const float peak = Peak(s);
    // A consonant alone keeps at least a quarter of a vowel's loudness: a quiet
    // fricative or release would otherwise fall below the 8-bit steps.
    const float floor_gain = kTargetRms / 4 / std::max(PeakFrameRms(s), 1e-6f);
    Scale(s, sources[i].voiced ? GainFor(s) : std::min(std::max(median, floor_gain), kPeakLimit / peak));
    units.push_back({sources[i].name, ToUnsigned8(s)});
  }
  std::vector<std::uint8_t> index, samples;
  std::string why;
  if (!BuildDiphoneSet(units, index, samples, why)) {
    std::fprintf(stderr, "voicebuild: %s: %s\n", set.name, why.c_str());
    return false;
  }
  const std::string stem = (dir / set.name).string();
  if (!WriteFileBytes(stem + ".IND", index) || !WriteFileBytes(stem + ".DIF", samples)) {
    std::fprintf(stderr, "voicebuild: cannot write %s\n", stem.c_str());
    return false;
  }
  std::printf("%s: %zu units, %zu bytes, %d words a minute\n", set.name, units.size(), samples.size(),
              set.words_per_minute);
  return true;
}

bool WriteRecordings(Speaker& speaker, const std::vector<RecordingSource>& sources, const fs::path& dir) {
  speaker.SetRate(kRecordingRate);
  speaker.SetFlatPitch(false);
  for (const RecordingSource& r : sources) {
    Samples s = Prepare(speaker, r.text, 0);
    if (s.empty()) {
      std::fprintf(stderr, "voicebuild: recording %s (\"%s\") is silent\n", r.name.c_str(), r.text.c_str());
      return false;
    }
    Scale(s, GainFor(s));
    s.insert(s.end(), kWordTail, 0.0f);
    if (!WriteFileBytes((dir / (r.name + ".wav")).string(), WaveImage(ToUnsigned8(s)))) {
      std::fprintf(stderr, "voicebuild: cannot write %s\n", r.name.c_str());
      return false;
    }
  }
  return true;
}

bool WriteTones(const fs::path& dir) {
  for (char key : std::string("0123456789#*")) {
    const std::string name = std::string("dtmf_") + (key == '*' ? 'X' : key) + ".wav";
    if (!WriteFileBytes((dir / name).string(), WaveImage(DtmfTone(key)))) return false;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: voicebuild DATA_VOICE_DIR OUT_DATA_DIR\n");
    return 2;
  }
  const auto started = std::chrono::steady_clock::now();
  const fs::path data = argv[1];
  const fs::path out = argv[2];
  std::vector<UnitSource> units;
  std::vector<RecordingSource> recordings;
  std::string why;
  if (!ReadUnitTable((data / "phonemes.tsv").string(), units, why) ||
      !ReadRecordingTable((data / "characters.tsv").string(), true, recordings, why) ||
      !ReadRecordingTable((data / "words.tsv").string(), false, recordings, why) ||
      !ReadRecordingTable((data / "prompts.tsv").string(), false, recordings, why)) {
    std::fprintf(stderr, "voicebuild: %s\n", why.c_str());
    return 1;
  }
  Speaker speaker;
  if (!speaker.ok()) {
    std::fprintf(stderr, "voicebuild: espeak-ng with the pt-br voice could not be started\n");
    return 1;
  }
  const fs::path difones = out / "som" / "difones";
  const fs::path letras = out / "som" / "letras";
  std::error_code ec;
  fs::create_directories(difones, ec);
  fs::create_directories(letras, ec);
  for (const SpeedSet& set : kSets)
    if (!WriteSet(speaker, set, units, difones)) return 1;
  if (!WriteRecordings(speaker, recordings, letras) || !WriteTones(letras)) return 1;
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  std::printf("voicebuild: %zu recordings and 12 tones; %.1f s\n", recordings.size(), seconds);
  return 0;
}
