// uttsMarela: start-up, speaking and shutdown of the Marela voice.
#include "engines/marela/uttsMarela.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>

#include "console/txcrt.h"
#include "engines/marela/mbrola.h"
#include "engines/marela/minireg.h"
#include "engines/marela/uttsEtapas.h"
#include "engines/marela/uttsTexto.h"
#include "platform/cp1252.h"
#include "platform/cp1252_literal.h"
#include "platform/fileops.h"
#include "platform/paths.h"
#include "sound/txwav.h"

namespace uttsMarela {
namespace {

using namespace platform::literals;

// Turns text into audio with a bound MBROLA library and either plays it in pieces or writes it to
// a WAVE file. MarelaInit finds a library that opens the database, loads the text data and opens
// the output file if one is named. MarelaSynthesize then feeds the phoneme lines one by one and
// drains the samples after each into a Sink, watching for a key during playback. MarelaDone
// completes the file's header and releases everything. All of it shares one MarelaState, whose
// open file handle decides between the two outputs.
constexpr std::uint32_t kHeaderBytes = 44;
constexpr char kDatabasesKey[] = "SOFTWARE\\TCTS\\Mbrola\\databases\\";
// A library that never stops giving samples for one line is cut off here (a
// minute of audio per phoneme line is far beyond any real one).
constexpr std::uint64_t kMaxSamplesPerLine = 60ull * kSampleRate;

// Lives as long as the process. The names and factors are set from outside and outlast MarelaDone;
// a null output stands for kWaveOutput.
struct MarelaState {
  std::string library_setting;
  std::string output_file;
  std::FILE* file = nullptr;  // open only in file mode
  double pitch_factor = 1.0;
  double duration_factor = 1.0;
  bool normalizing = false;
  std::string error;
  // Allocated once, at the first start.
  std::unique_ptr<std::int16_t[]> read_buffer;
  std::unique_ptr<std::uint8_t[]> image;  // 44-byte header, then the data area
  const WaveOutput* output = nullptr;
};

MarelaState& S() {
  static MarelaState s;
  return s;
}

void PlayOnWaveOutput(std::uint8_t* image, std::size_t length) { txwav::PlayWaveBuffer(image, length); }
bool KeyStopsSpeech() { return txwav::StopOnKey() && TxCrt::KeyWaiting(); }
const WaveOutput kWaveOutput = {PlayOnWaveOutput, txwav::WaveBusy, txwav::StopWave, KeyStopsSpeech};

// Stores the low byte first whatever the machine's own order, as WAVE needs: 0x1234 becomes 34 12.
void Put16(std::uint8_t* p, std::uint16_t v) {
  p[0] = static_cast<std::uint8_t>(v);
  p[1] = static_cast<std::uint8_t>(v >> 8);
}

void Put32(std::uint8_t* p, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<std::uint8_t>(v >> (8 * i));
}

std::string OrDefault(const std::string& value, const char* fallback) { return value.empty() ? fallback : value; }

// Binds the first library that opens one of the database's paths. A database
// refusal is a better reason to give than a library that is not installed.
bool BindAndOpen(const std::string& database) {
  const std::vector<std::string> paths = DatabasePaths(database);
  std::string reason;
  bool refused = false;
  // Every path is tried with one library before the next library is bound.
  for (const std::string& library : mbrola::LibraryCandidates(S().library_setting)) {
    if (!mbrola::BindMbrola(library)) {
      // Once some library has refused a database, later loading failures no longer replace that
      // reason.
      if (!refused) reason = std::string("Biblioteca MBROLA não pode ser usada: "_cp1252) +
                             platform::Utf8ToCp1252(mbrola::BindError());
      continue;
    }
    for (const std::string& path : paths) {
      // Returns with the library still bound, because all later synthesizer calls go through it.
      if (mbrola::InitMbr(path) >= 0) return true;
      const std::string why = mbrola::LastErrorStrMbr();
      reason = std::string("Base de dados da Marela não pode ser usada: "_cp1252) + platform::Utf8ToCp1252(path);
      if (!why.empty()) reason += " (" + platform::Utf8ToCp1252(why) + ")";
      refused = true;
    }
    mbrola::UnbindMbrola();
  }
  SetMarelaError(reason);
  return false;
}

bool OpenOutputFile() {
  MarelaState& s = S();
  s.file = std::fopen(s.output_file.c_str(), "wb");
  if (!s.file) {
    SetMarelaError(std::string("Arquivo de saída não pode ser criado: "_cp1252) +
                   platform::Utf8ToCp1252(s.output_file));
    return false;
  }
  std::uint8_t header[kHeaderBytes];
  // A header with a data length of zero holds the place, so samples start at byte 44;
  // FinishOutputFile writes the true length over it.
  WriteWaveHeader(header, kSampleRate, 16, 0, 1);
  // Flushing here brings a write failure out at start-up, before any text is spoken.
  if (std::fwrite(header, 1, kHeaderBytes, s.file) != kHeaderBytes || std::fflush(s.file) != 0) {
    SetMarelaError("Arquivo de saída não pode ser criado"_cp1252);
    std::fclose(s.file);
    s.file = nullptr;
    return false;
  }
  return true;
}

// The header of the output file, from the file's size.
void FinishOutputFile() {
  MarelaState& s = S();
  // Without an open file there is nothing to finish, which lets MarelaDone run after a failed
  // start or twice in a row.
  if (!s.file) return;
  std::fclose(s.file);
  s.file = nullptr;
  // "r+b" opens the file for changes in place; "wb" would erase the audio.
  std::FILE* f = std::fopen(s.output_file.c_str(), "r+b");
  if (!f) return;
  if (std::fseek(f, 0, SEEK_END) == 0) {
    const long size = std::ftell(f);
    // The length comes from what actually reached the disk: a file of 32044 bytes holds 32000
    // bytes of audio.
    const std::uint64_t data = size > static_cast<long>(kHeaderBytes) ? static_cast<std::uint64_t>(size) - kHeaderBytes : 0;
    std::uint8_t header[kHeaderBytes];
    // The cap leaves room for the 36 that WriteWaveHeader adds, so the 32-bit size cannot wrap
    // round.
    WriteWaveHeader(header, kSampleRate, 16, static_cast<std::uint32_t>(std::min<std::uint64_t>(data, 0xFFFFFFFFu - 36)),
                    1);
    if (std::fseek(f, 0, SEEK_SET) == 0) std::fwrite(header, 1, kHeaderBytes, f);
  }
  std::fclose(f);
}

// The audio of a text on its way out: held in the playback image until a piece
// is full, or written to the output file.
struct Sink {
  std::uint32_t position = 0;  // bytes held in the data area
  bool ok = true;

  // The header goes in last, when the length of the piece is known. The same image is filled again
  // from the start after play returns.
  void PlayHeld() {
    MarelaState& s = S();
    WriteWaveHeader(s.image.get(), kSampleRate, 16, position, 1);
    Output().play(s.image.get(), kHeaderBytes + position);
    position = 0;
  }

  void Take(const std::uint8_t* bytes, std::uint32_t n) {
    MarelaState& s = S();
    if (s.file) {
      if (std::fwrite(bytes, 1, n, s.file) != n) ok = false;
      return;
    }
    // Plays what is held before a block that would bring it to the piece size, so blocks are not
    // split. The test for position avoids playing an empty piece when one block is that large by
    // itself.
    if (position + n >= kPieceBytes && position > 0) PlayHeld();
    std::memcpy(s.image.get() + kHeaderBytes + position, bytes, n);
    position += n;
  }

  // Must follow the last Take, or the tail of the text stays unheard. A short tail is filled up
  // with zeros, which are silence in 16-bit samples.
  void Finish() {
    MarelaState& s = S();
    if (s.file || position == 0) return;
    if (position < kMinimumPiece) {
      std::memset(s.image.get() + kHeaderBytes + position, 0, kMinimumPiece - position);
      position = kMinimumPiece;
    }
    PlayHeld();
  }
};

// Keys do not interrupt writing to a file, and an output may leave key_stops null.
bool KeyStops() { return !S().file && Output().key_stops && Output().key_stops(); }

// Reads out what the synthesizer has ready. False when a key stopped speech.
bool ReadOut(Sink& sink, bool& result) {
  // `result` is only ever lowered here, so a failure on an earlier line is not lost.
  MarelaState& s = S();
  std::uint64_t samples = 0;
  for (;;) {
    int n = mbrola::ReadMbr(s.read_buffer.get(), kReadSamples);
    // A negative count with no error set just means that nothing is ready. With an error the
    // synthesizer is reset, and the return value is still true so that the next line gets its
    // turn.
    if (n < 0 && mbrola::LastErrorMbr() != 0) {
      mbrola::ResetMbr();
      result = false;
    }
    if (n <= 0) return true;
    // Keeps a count larger than the one asked for from reading past the buffer.
    n = std::min(n, kReadSamples);
    sink.Take(reinterpret_cast<const std::uint8_t*>(s.read_buffer.get()), static_cast<std::uint32_t>(n) * 2);
    samples += static_cast<std::uint64_t>(n);
    if (KeyStops()) return false;
    // Checked after the samples are taken, so the last block may run past the limit.
    if (samples >= kMaxSamplesPerLine) {
      mbrola::ResetMbr();
      result = false;
      return true;
    }
  }
}

}  // namespace

void SetWaveOutputForTests(const WaveOutput* output) { S().output = output; }
const WaveOutput& Output() { return S().output ? *S().output : kWaveOutput; }

void SetLibrarySetting(std::string library) { S().library_setting = std::move(library); }
void SetOutputFile(std::string name) { S().output_file = std::move(name); }
// Depends on the open handle, not on the name: SetOutputFile changes nothing here until MarelaInit
// opens the file.
bool FileMode() { return S().file != nullptr; }

bool Normalizing() { return S().normalizing; }
void SetNormalizing(bool on) { S().normalizing = on; }

double PitchFactor() { return S().pitch_factor; }
void SetPitchFactor(double factor) { S().pitch_factor = factor; }
double DurationFactor() { return S().duration_factor; }
void SetDurationFactor(double factor) { S().duration_factor = factor; }

const std::string& MarelaError() { return S().error; }
// CP1252 has one byte per character, so the cut cannot leave half a character.
void SetMarelaError(std::string_view reason) { S().error.assign(reason.substr(0, kMaxErrorLength)); }

// Gives the paths in the order BindAndOpen tries them. With no registry entry, "br4" is looked for
// as an installed voice, then as a file relative to the working directory, then in the data
// folder.
std::vector<std::string> DatabasePaths(const std::string& database) {
  const std::string name = OrDefault(database, "br4");
  const std::string key = kDatabasesKey + name + "\\";
  const std::string ours = platform::DataRoot() + "/marelatts/br4";
  std::string value;
  // A stored registry entry is taken alone, with no other place to fall back on; an entry with an
  // empty value means our own database.
  if (minireg::RegReadStoredString(minireg::RootKey::LocalMachine, key, value)) return {value.empty() ? ours : value};
  if (name.find('/') != std::string::npos) return {name};  // a path
  std::vector<std::string> paths;
  // The stored entry was ruled out above, so this can add only an installed voice.
  if (minireg::RegReadString(minireg::RootKey::LocalMachine, key, value)) paths.push_back(value);
  if (platform::IsRegularFile(name)) paths.push_back(name);
  const std::string in_data = platform::FindFileCaseInsensitive(platform::DataRoot() + "/marelatts", name);
  if (!in_data.empty()) paths.push_back(in_data);
  // The list is never empty, so the library gets to state its own reason for refusing the name.
  if (paths.empty()) paths.push_back(name);
  return paths;
}

// On failure the library or part of the data may still be held, and the caller has to call
// MarelaDone, as MarelaStart does. The error text is cleared after closing a previous engine and
// then describes this start alone.
bool MarelaInit(const std::string& database, const std::string& rules, const std::string& exceptions,
                const std::string& abbreviations, const std::string& prosody, const std::string& diphones) {
  MarelaState& s = S();
  if (mbrola::MbrolaBound()) MarelaDone();
  s.error.clear();
  // Both buffers are kept across restarts, as MarelaDone does not free them.
  if (!s.read_buffer) s.read_buffer = std::make_unique<std::int16_t[]>(kReadSamples);
  if (!s.image) s.image = std::make_unique<std::uint8_t[]>(kHeaderBytes + kDataArea);
  if (!BindAndOpen(database)) return false;
  mbrola::SetNoErrorMbr(1);
  const uttsEtapas::DataFiles files{OrDefault(rules, "portug.nrl"), OrDefault(exceptions, "portug.exc"),
                                    OrDefault(abbreviations, "portug.abr"), OrDefault(prosody, "portug.pro"),
                                    OrDefault(diphones, "portug.dfn")};
  if (const std::string why = uttsEtapas::LoadTextData(files); !why.empty()) {
    SetMarelaError(why);
    return false;
  }
  if (s.output_file.empty()) return true;
  return OpenOutputFile();
}

bool MarelaSynthesize(std::string_view text) {
  MarelaState& s = S();
  bool result = true;
  // Blank text counts as success even when no library is bound, so this test comes first.
  if (uttsTexto::Trim(text).empty()) return true;
  if (!mbrola::MbrolaBound()) return false;
  uttsEtapas::Lines lines = uttsEtapas::TextToSynthesizerLines(
      text, s.duration_factor, s.pitch_factor, nullptr,
      s.normalizing ? uttsEtapas::Normalization::kOn : uttsEtapas::Normalization::kOff);
  // The synthesizer's audio is played as it is.
  const bool fast = txwav::FastPlayback();
  // The two playback switches are saved here and restored at the end; a return added in between
  // would leave them off for other users of txwav.
  const bool cut = txwav::CutSpeech();
  txwav::SetFastPlayback(false);
  txwav::SetCutSpeech(false);
  // Drops anything left in the synthesizer from the previous text.
  mbrola::ResetMbr();
  Sink sink;
  bool stopped = false;
  for (std::size_t i = 0; i < lines.size() && !stopped; ++i) {
    const bool last = i + 1 == lines.size();
    // Empty lines are passed over, except the last, which must still reach the flush below.
    if (lines[i].empty() && !last) continue;
    if (KeyStops()) {
      stopped = true;
      break;
    }
    mbrola::WriteMbr(lines[i] + "\r\n");
    // A rejected line costs only itself: the synthesizer is reset, the result becomes false and
    // the next line is tried.
    if (mbrola::LastErrorMbr() != 0) {
      mbrola::ResetMbr();
      result = false;
    }
    // The synthesizer may hold back the end of its input while waiting for more; the flush has to
    // come before the final ReadOut so that this audio is read too.
    if (last) mbrola::FlushMbr();
    stopped = !ReadOut(sink, result);
  }
  if (stopped) {
    // A key: what the synthesizer holds and what is playing go at once.
    mbrola::ResetMbr();
    // Finish is skipped on this branch, so samples still held in the sink are dropped unplayed.
    Output().stop();
  } else {
    sink.Finish();
  }
  // A failed file write does not end the loop; it shows only in the result.
  if (!sink.ok) result = false;
  txwav::SetFastPlayback(fast);
  txwav::SetCutSpeech(cut);
  return result;
}

// The order matters at the end: CloseMbr is called through the address table, which UnbindMbrola
// clears.
void MarelaDone() {
  FinishOutputFile();
  uttsEtapas::FreeTextData();
  if (mbrola::MbrolaBound()) mbrola::CloseMbr();
  mbrola::UnbindMbrola();
}

void WriteWaveHeader(std::uint8_t* out, std::uint32_t rate, std::uint16_t bits, std::uint32_t data_bytes,
                     std::uint16_t channels) {
  // One 16-bit channel gives 1 * (16 / 8) = 2 bytes per sample frame.
  const std::uint16_t block_align = static_cast<std::uint16_t>(channels * (bits / 8));
  std::memcpy(out, "RIFF", 4);
  // The size counts what follows these first eight bytes: 44 - 8 = 36 bytes of header, plus the
  // data.
  Put32(out + 4, data_bytes + 36);
  std::memcpy(out + 8, "WAVEfmt ", 8);
  Put32(out + 16, 16);
  // Format 1 is uncompressed PCM.
  Put16(out + 20, 1);
  Put16(out + 22, channels);
  Put32(out + 24, rate);
  Put32(out + 28, rate * block_align);
  Put16(out + 32, block_align);
  Put16(out + 34, bits);
  std::memcpy(out + 36, "data", 4);
  Put32(out + 40, data_bytes);
}

void ResetMarelaForTests() {
  // Runs before the names are cleared, because finishing an open output file needs its name.
  MarelaDone();
  MarelaState& s = S();
  s.library_setting.clear();
  s.output_file.clear();
  s.pitch_factor = 1.0;
  s.duration_factor = 1.0;
  s.normalizing = false;
  s.error.clear();
  s.output = nullptr;
}

}  // namespace uttsMarela
