// txinter: the built-in synthesizer's sound. Speaks a phonetic string (from
// txtradut::TranslateToPhonemes) by joining recorded units of a diphone set: an
// index (<set>.IND, 15-byte records, held in memory, searched by halving) and a
// sample file (<set>.DIF, raw 8-bit unsigned mono at 11025 Hz, read unit by unit).
// Spelled characters come from LettersDir + "_" + code + ".wav". Samples collect in
// one 64000-byte buffer (44 bytes of header room) played when full and at the end.
//
// The choice of units (ReadToken, SpeakUnit, PlayUnitChain, PlayDiphoneString) runs
// over a UnitSink: the sound sink reads and appends samples; PlanPhonemes runs it
// over a sink that only looks units up, so a caller can ask what a text needs.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace txinter {

constexpr std::size_t kOutputBufferSize = 64000;
constexpr std::size_t kHeaderSize = 44;
constexpr std::size_t kIndexRecordSize = 15;
constexpr std::size_t kMaxTokenLength = 40;
constexpr std::size_t kMaxUnitName = 12;
constexpr std::size_t kNoiseLength = 300;

// One record of the index; a stored name length over 8 is read as 8.
struct IndexRecord {
  std::string name;
  std::uint16_t length = 0;   // bytes = samples
  std::uint32_t offset = 0;   // of the first sample in the sample file
};

// Unit start (set name "DIFONES2", timing 400/0/100, nothing loaded) and a reset
// to it for tests (releases everything).
void StartSynthesizerUnit();
void ResetSynthesizerForTests();

// Directories ("dirLetras", "DIRDIFONES" of section "TRADUTOR" of TALIXA.INI,
// defaults <data>/som/letras and <data>/som/difones), the index and the sample file.
bool ReadSynthesizerSettings();
// 0 ready; 1 settings, directories or set files missing; 2 rules or exceptions missing.
int InitSynthesizer();
void DoneSynthesizer();
void SetDiphoneTiming(std::int32_t cut, std::int32_t minimum, std::int32_t gap);

void SetDiphoneSetName(std::string_view name);  // cut to 8
const std::string& DiphoneSetName();
const std::string& LettersDir();   // with a trailing "/" once read
const std::string& DiphoneDir();
std::int32_t UnitCut();
std::int32_t UnitMinimum();
std::int32_t TokenGap();

// Index records from the bytes of an .IND file (size / 15 records, rest dropped).
std::vector<IndexRecord> ParseIndex(std::string_view bytes);
// Position of the record named `key` (already upper case) by halving; -1 when absent.
long FindIndexRecord(const std::vector<IndexRecord>& index, std::string_view key);
// Tests: use this index and sample file without the settings.
bool LoadDiphoneSetForTests(const std::string& index_path, const std::string& sample_path);
void SetLettersDirForTests(std::string dir);

// Speaks a phonetic string; mode 0: "_," "_." "_;" "_:" are pauses. Returns when
// its sound has been played.
void SpeakPhonemes(std::string_view text, std::uint8_t mode);

// What a phonetic string needs, without sound.
struct UnitEvent {
  enum Kind {
    kUnit,     // an index unit found: `samples` appended
    kLetter,   // a character recording found
    kSplit,    // `name` not found, played by a fallback (the events that follow)
    kMissing,  // `name` not found and skipped in silence
    kNoise,    // noise for a missing name of one or two characters (`name`)
    kSilence,  // `samples` of silence
  } kind;
  std::string name;
  int state = 0;
  double factor = 1.0;
  std::int64_t samples = 0;
};
std::vector<UnitEvent> PlanPhonemes(std::string_view text, std::uint8_t mode);

// The steps, over the sound sink (internal, exposed for tests).
std::string ReadToken();
void SpeakUnit(std::string_view s, double f);
void PlayUnitChain(std::string_view s, double f);
void PlayDiphoneString(std::string_view name, int state, double f);
bool PlayIndexedUnit(std::string_view name, int state, double f);
bool PlayLetterFile(std::string_view name);
void ReserveOutput(std::size_t n);
void FlushOutput();
void AppendSilence(std::int32_t n);
void AppendNoise();

// A data file of a directory (ending in "/" or empty): the exact name first, else
// a name matching it ignoring case; the plain join when neither exists.
std::string DataFilePath(const std::string& dir, std::string_view name);

// The 44-byte RIFF/WAVE header of an in-memory image.
void BuildWaveHeader(std::uint8_t* image, std::uint32_t data_length, std::uint32_t rate,
                     std::uint16_t bits, std::uint16_t channels);

// The playing seam: the front end's PlayBufferAndWait and SpeechBusy. The defaults
// play through txwav::PlayWaveBuffer and wait on txwav::WaveBusy, pumping messages.
using PlayBufferFn = void (*)(std::uint8_t* image);
using BusyFn = bool (*)();
void SetPlayer(PlayBufferFn play, BusyFn busy);
void PlayBufferAndWait(std::uint8_t* image);
void WaitWhileBusy();

}  // namespace txinter
