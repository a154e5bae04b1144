// uttsMarela: the Marela voice's driver. It binds the MBROLA library and opens
// its database, loads the text side's data files, turns each text into phoneme
// lines (uttsEtapas) and feeds them to the synthesizer, playing its audio in
// pieces of less than half a second while synthesis goes on, or writing it into
// a wave file. Audio is 16-bit signed mono PCM at 16,000 samples per second.
//
// Failures are results; the reason of a failed start is kept in MarelaError.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace uttsMarela {

constexpr std::uint32_t kSampleRate = 16000;
constexpr int kReadSamples = 16000;                  // samples asked of each read
constexpr std::uint32_t kDataArea = 32000;           // bytes of the playback image's data area
constexpr std::uint32_t kPieceBytes = 16000;         // a piece is played before reaching this
constexpr std::uint32_t kMinimumPiece = 256;         // the last piece is padded to this
constexpr std::size_t kMaxErrorLength = 255;

// Where the audio goes when it is played: the wave output (txwav) unless a test
// puts its own in.
struct WaveOutput {
  void (*play)(std::uint8_t* image, std::size_t length);
  bool (*busy)();
  void (*stop)();
  // True when a key waiting should stop speech now.
  bool (*key_stops)();
};
void SetWaveOutputForTests(const WaveOutput* output);  // nullptr: the wave output
const WaveOutput& Output();

// The library to bind ([MARELATTS] BIBLIOTECA; empty: the default choice).
void SetLibrarySetting(std::string library);

// The output file (empty: speak aloud), given before MarelaInit.
void SetOutputFile(std::string name);
bool FileMode();

// Whether texts are normalised for speech before preprocessing (off until the
// engine's start sets it from the settings).
bool Normalizing();
void SetNormalizing(bool on);

double PitchFactor();
void SetPitchFactor(double factor);
double DurationFactor();
void SetDurationFactor(double factor);

// The reason of the last failed start (CP1252, at most 255 characters).
const std::string& MarelaError();
void SetMarelaError(std::string_view reason);

// The path handed to the synthesizer for a database name, by the registry, then
// the name as a path; more than one when the name leaves a choice (a bare name
// may be an installed MBROLA voice or one of ours in <data>/marelatts).
std::vector<std::string> DatabasePaths(const std::string& database);

// Empty texts take the defaults: "br4" and "portug.nrl", ".exc", ".abr", ".pro", ".dfn".
bool MarelaInit(const std::string& database, const std::string& rules, const std::string& exceptions,
                const std::string& abbreviations, const std::string& prosody, const std::string& diphones);
// False when the synthesizer rejected a line or reported an error, or a write to
// the output file failed.
bool MarelaSynthesize(std::string_view text);
void MarelaDone();

// The standard 44-byte RIFF/WAVE header of PCM audio.
void WriteWaveHeader(std::uint8_t* out, std::uint32_t rate, std::uint16_t bits, std::uint32_t data_bytes,
                     std::uint16_t channels);

// Tests: everything released and back to the initial state.
void ResetMarelaForTests();

}  // namespace uttsMarela
