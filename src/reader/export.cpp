// The export run: the units started for a file instead of a listener, the show
// moved step by step once each step has been read, the time the reader sleeps
// written as silence, and the three files put in place only when all went well.
#include "reader/export.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "automation/error.h"
#include "automation/late_bound.h"
#include "console/txcrt.h"
#include "engines/txsapglb.h"
#include "platform/cp1252.h"
#include "platform/profile.h"
#include "platform/program.h"
#include "platform/trace.h"
#include "sound/audio_device.h"
#include "sound/txwav.h"
#include "speech/txwin.h"

namespace kelbris {

namespace {

using automation::Call;
using automation::Get;
using automation::Variant;

// Steps the export takes at most: a show longer than this is ended there.
constexpr std::uint64_t kMaxSteps = 1000000;
constexpr std::uint32_t kHeaderBytes = 44;

struct ExportState {
  std::string output;  // SAIDA.wav as given
  std::string temp_wav, temp_srt, temp_txt;
  int wav_fd = -1;          // the temporary WAV, to read its header
  bool finished = false;    // the files are in place
  bool reported = false;    // a failure was told
  std::uint32_t rate = 0;   // frames per second of the file
  std::uint32_t frame_bytes = 2;
  sound::WaveStream* silence = nullptr;
  std::uint64_t silence_rest = 0;  // thousandths of a frame not yet written
  std::vector<std::uint8_t> zeros;
  std::vector<TranscriptCue> cues;
};

ExportState& E() {
  static ExportState e;
  return e;
}

void SayNow(const std::string& utf8_line) {
  const std::string line = "kelbris: " + utf8_line + "\n";
  if (write(2, line.data(), line.size()) < 0) {
    // Nothing more can be done about a closed standard error.
  }
}

void RemoveTemporaries() {
  ExportState& e = E();
  for (const std::string* path : {&e.temp_wav, &e.temp_srt, &e.temp_txt})
    if (!path->empty()) unlink(path->c_str());
}

// Unit end: an export that did not finish leaves nothing behind.
void EndExport() {
  ExportState& e = E();
  if (e.finished) return;
  RemoveTemporaries();
  if (!e.reported) platform::HoldForStandardError("kelbris: a exportação não terminou; nenhum arquivo foi gravado.");
  if (platform::ExitCode() == 0) platform::SetExitCode(kExportUnfinished);
}

[[noreturn]] void Fail(int status, const std::string& utf8_why) {
  ExportState& e = E();
  e.reported = true;
  platform::HoldForStandardError("kelbris: " + utf8_why);
  RemoveTemporaries();
  platform::SetExitCode(status);
  TxCrt::CloseConsole();
}

// The header of the WAV being written: its rate, frame size and data length.
bool ReadHeader(std::uint32_t* rate, std::uint32_t* frame_bytes, std::uint32_t* data_bytes) {
  std::uint8_t h[kHeaderBytes];
  if (pread(E().wav_fd, h, sizeof h, 0) != static_cast<ssize_t>(sizeof h)) return false;
  auto u32 = [&h](int at) {
    return static_cast<std::uint32_t>(h[at] | h[at + 1] << 8 | h[at + 2] << 16) |
           static_cast<std::uint32_t>(h[at + 3]) << 24;
  };
  *rate = u32(24);
  *frame_bytes = static_cast<std::uint32_t>(h[32] | h[33] << 8);
  *data_bytes = u32(40);
  return *rate != 0 && *frame_bytes != 0;
}

// Where the sound written so far ends, in frames.
std::uint64_t Position() {
  std::uint32_t rate = 0, frame_bytes = 0, data_bytes = 0;
  if (!ReadHeader(&rate, &frame_bytes, &data_bytes)) return 0;
  return data_bytes / frame_bytes;
}

void ForgetSilenceStream() { E().silence = nullptr; }

// Stands in for SleepAndPump's sleep: the time becomes silence in the file. A
// wait while sound is still playing (the wave output's blocks, an engine's
// speech) overlaps that sound and adds nothing of its own.
void WriteSilence(std::uint16_t milliseconds) {
  ExportState& e = E();
  if (txwav::QueuedBlocks() > 0 || e.rate == 0) return;
  // An engine speaking on its own stream is sound still playing too.
  if (txwin::EngineActive() && txsapglb::EngineBusy(0)) return;
  if (!e.silence) {
    sound::WaveStream* stream = sound::Audio().NewStream();
    if (stream->Open({e.rate, 16, 1}, TxCrt::ConsoleWindow()) != sound::kDeviceOk) return;
    e.silence = stream;
    sound::OnAudioEnd(ForgetSilenceStream);
  }
  e.silence_rest += static_cast<std::uint64_t>(milliseconds) * e.rate;
  const std::uint64_t frames = e.silence_rest / 1000;
  e.silence_rest %= 1000;
  if (frames == 0) return;
  e.zeros.assign(frames * 2, 0);
  // Token 0 is no block of the wave output's: its completion is ignored.
  e.silence->Write(e.zeros.data(), static_cast<std::uint32_t>(e.zeros.size()), 0);
}

std::string AbsolutePath(const std::string& path) {
  if (!path.empty() && path[0] == '/') return path;
  char* cwd = getcwd(nullptr, 0);
  const std::string dir = cwd ? cwd : ".";
  free(cwd);
  return dir + "/" + path;
}

// A new, empty file to be renamed to `final_path` at the end.
std::string NewTemporary(const std::string& final_path, int* fd_out) {
  std::string pattern = final_path + ".XXXXXX";
  const int fd = mkstemp(pattern.data());
  if (fd < 0) Fail(kExportOutputFailed, "não foi possível gravar \"" + final_path + "\": " + std::strerror(errno));
  // The file gets the permissions a new file gets, not the private ones of a
  // temporary file.
  const mode_t mask = umask(0);
  umask(mask);
  if (fchmod(fd, 0666 & ~mask) != 0) {
    // Kept private: the export is no less whole.
  }
  if (fd_out)
    *fd_out = fd;
  else
    close(fd);
  return pattern;
}

void WriteWhole(const std::string& path, const std::string& text) {
  const int fd = open(path.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
  std::size_t done = 0;
  while (fd >= 0 && done < text.size()) {
    const ssize_t w = write(fd, text.data() + done, text.size() - done);
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) break;
    done += static_cast<std::size_t>(w);
  }
  const int saved = errno;
  const bool ok = fd >= 0 && done == text.size() && close(fd) == 0;
  if (!ok) Fail(kExportOutputFailed, "não foi possível gravar \"" + path + "\": " + std::strerror(saved ? saved : EIO));
}

// The notices heard before the first slide (a file read in part, damaged, with
// no visible slide), as one line; empty when there were none.
std::string NoticesHeard() {
  ReaderState& s = State();
  std::string text;
  auto add = [&text](std::string_view name) {
    if (!text.empty()) text += ". ";
    text += platform::Cp1252ToUtf8(AnnouncementText(name));
  };
  try {
    const Variant presentation = Get(s.PowerPointApp, "ActivePresentation");
    if (Get(presentation, "Truncated").AsBool()) add("PPGRANDE");
    if (s.Options.notices && Get(presentation, "Damaged").AsBool()) add("PPDANIF");
  } catch (const automation::AutomationError&) {
  }
  if (s.Options.notices && s.EndOfShow && !s.SlideShown) add("PPSEMSLD");
  return text;
}

void AddCue(std::string text) {
  if (text.empty()) return;
  std::vector<TranscriptCue>& cues = E().cues;
  // The first line starts the file; whatever was heard before it is its own.
  cues.push_back({cues.empty() ? 0 : Position(), std::move(text)});
}

// Moves the show one step, as the next key would. A looping show back at its
// first slide has been read whole: it is ended instead.
void NextStep(std::uint64_t step) {
  ReaderState& s = State();
  try {
    const Variant view = Get(Get(Get(s.PowerPointApp, "ActivePresentation"), "SlideShowWindow"), "View");
    if (step >= kMaxSteps) {
      Call(view, "Exit");
      return;
    }
    Call(view, "Next");
    if (!s.EndOfShow && Get(view, "Restarted").AsBool()) {
      s.ItemQueue.clear();
      Call(view, "Exit");
    }
  } catch (const automation::AutomationError& e) {
    platform::Trace("export-ended", e.what());
  }
  if (!s.EndOfShow && s.ItemQueue.empty()) {
    // The show is gone without telling its end: the end is still heard.
    s.ItemQueue.emplace_back("FIM:");
    s.EndOfShow = true;
  }
}

[[noreturn]] void SoundLost() {
  Fail(platform::ExitCode(), "o som não pôde ser gravado inteiro em \"" + E().output + "\"");
}

void PresentWholeShow() {
  ReaderState& s = State();
  for (std::uint64_t step = 0;; ++step) {
    while (!s.ItemQueue.empty()) {
      // The sound of the item before has all been written: this one starts here.
      txwin::WaitWhileSpeechBusy();
      if (s.ItemQueue.empty()) break;
      // A write that failed was told by the sound device, with the exit
      // status: the rest would be read for nothing.
      if (platform::ExitCode() != 0) SoundLost();
      AddCue(TranscriptText(s.ItemQueue.front(), s.Options));
      ProcessNextItem();
    }
    txwin::WaitWhileSpeechBusy();
    if (s.EndOfShow && s.ItemQueue.empty()) return;
    if (s.ItemQueue.empty()) NextStep(step);
  }
}

// The engine of the settings when it is Speech Dispatcher's, which plays on its
// own and cannot be recorded.
bool SettingsNameSpeechDispatcher() {
  const std::string sapi = txwin::ReadSuiteSetting("TRADUTOR", "SAPI");
  if (sapi.empty() || sapi[0] == 'N' || sapi[0] == 'n') return false;
  const std::int32_t type = platform::ProfileStringToInt(txwin::ReadSuiteSetting("SERVFALA", "TIPOSAPI"), 0);
  return txsapglb::KindOfType(type) == txsapglb::EngineKind::Sapi5;
}

// Reads the show into the files and puts them in place.
void ExportShow(const std::string& deck) {
  ExportState& e = E();
  ReaderState& s = State();
  std::uint32_t data_bytes = 0;
  if (!ReadHeader(&e.rate, &e.frame_bytes, &data_bytes))
    Fail(kExportOutputFailed, "não foi possível gravar \"" + e.output + "\"");
  txwin::InitSpeech(0, txwin::ReadSuiteSetting("KELBRIS", "DIRKELBRIS"));
  s.Options = ReadReadingOptions();
  // The show moves only when the export moves it: a slide's own time is held
  // until its reading ends, which the export never reports.
  s.Options.wait_for_reading = true;
  s.PresentationFile = deck;
  try {
    StartPowerPoint();
  } catch (const automation::AutomationError& error) {
    Fail(kExportUnreadableDeck, "não foi possível ler a apresentação \"" + deck + "\": " +
                                    platform::Cp1252ToUtf8(error.what()));
  }
  AddCue(NoticesHeard());
  PresentWholeShow();
  QuitPowerPoint();
  TxCrt::SleepAndPump(1000);
  Announce("PPFIMAPR", 1);
  txwin::EndSpeech();
  if (platform::ExitCode() != 0) SoundLost();
  if (!ReadHeader(&e.rate, &e.frame_bytes, &data_bytes))
    Fail(kExportOutputFailed, "não foi possível gravar \"" + e.output + "\"");
  const std::uint64_t frames = data_bytes / e.frame_bytes;
  WriteWhole(e.temp_srt, SubRipText(e.cues, frames, e.rate));
  WriteWhole(e.temp_txt, TranscriptLines(e.cues));
  const std::string srt = BesideName(e.output, ".srt");
  const std::string txt = BesideName(e.output, ".txt");
  // The WAV goes last: a WAV in place always has its transcripts beside it. A
  // move that fails takes back the ones made before it.
  const std::pair<std::string*, const std::string*> moves[] = {
      {&e.temp_srt, &srt}, {&e.temp_txt, &txt}, {&e.temp_wav, &e.output}};
  std::vector<const std::string*> moved;
  for (const auto& [from, to] : moves) {
    if (rename(from->c_str(), to->c_str()) != 0) {
      const int error = errno;
      for (const std::string* done : moved) unlink(done->c_str());
      Fail(kExportOutputFailed, "não foi possível gravar \"" + *to + "\": " + std::strerror(error));
    }
    from->clear();
    moved.push_back(to);
  }
  e.finished = true;
  const std::uint64_t seconds = e.rate ? frames / e.rate : 0;
  char summary[64];
  std::snprintf(summary, sizeof summary, "%llu:%02llu", static_cast<unsigned long long>(seconds / 60),
                static_cast<unsigned long long>(seconds % 60));
  const std::string line = std::to_string(e.cues.size()) + " itens, " + summary + " de som: " + e.output + ", " +
                           srt + ", " + txt + "\n";
  if (write(1, line.data(), line.size()) < 0) {
    // The files are in place; a closed standard output changes nothing.
  }
}

}  // namespace

void RunExport(const platform::ProgramSpec& program, const platform::CommandLine& line,
               void (*register_application)()) {
  ExportState& e = E();
  e.output = line.Value("--exportar");
  if (e.output.empty()) platform::ExitWithUsageError(program, "--exportar precisa do nome do arquivo WAV");
  if (line.arguments.empty()) platform::ExitWithUsageError(program, "--exportar precisa do arquivo da apresentação");
  if (line.Has("--audio")) platform::ExitWithUsageError(program, "--exportar grava o som no arquivo; não use --audio");
  const std::string deck = AbsolutePath(line.arguments[0]);
  struct stat st {};
  const int deck_fd = open(deck.c_str(), O_RDONLY | O_CLOEXEC);
  const int deck_errno = errno;
  const bool regular = deck_fd >= 0 && fstat(deck_fd, &st) == 0 && S_ISREG(st.st_mode);
  if (deck_fd >= 0) close(deck_fd);
  if (!regular)
    Fail(kExportUnreadableDeck, "não foi possível ler a apresentação \"" + line.arguments[0] +
                                    "\": " + std::strerror(deck_fd < 0 ? deck_errno : EISDIR));
  // The files written must not take the presentation's place.
  for (const std::string& name : {e.output, BesideName(e.output, ".srt"), BesideName(e.output, ".txt")}) {
    struct stat out {};
    if (stat(name.c_str(), &out) == 0 && out.st_dev == st.st_dev && out.st_ino == st.st_ino)
      platform::ExitWithUsageError(program, "\"" + name + "\" é a própria apresentação");
  }
  if (stat(e.output.c_str(), &st) == 0 && S_ISDIR(st.st_mode))
    Fail(kExportOutputFailed, "\"" + e.output + "\" é uma pasta, não um arquivo WAV");
  // No terminal is needed: the console shows nothing and takes no keys. From
  // here on a signal ends the program through the units' ends, which remove
  // the unfinished files.
  TxCrt::StartConsoleUnit("headless");
  // Registered before the sound: it runs after the file has been closed.
  platform::RegisterUnitEnd("export", EndExport);
  e.temp_wav = NewTemporary(e.output, &e.wav_fd);
  e.temp_srt = NewTemporary(BesideName(e.output, ".srt"), nullptr);
  e.temp_txt = NewTemporary(BesideName(e.output, ".txt"), nullptr);
  txwav::StartSoundUnits(("file:" + e.temp_wav + ",fast").c_str());
  if (!sound::AudioStartProblem().empty())
    Fail(kExportOutputFailed, "não foi possível gravar \"" + e.output + "\"");
  txwin::StartFrontEndUnit();
  register_application();
  if (SettingsNameSpeechDispatcher()) {
    SayNow("o Speech Dispatcher (TIPOSAPI=5) não grava arquivos; a exportação usa a voz própria do KELBRIS.");
    txwin::UseBuiltInVoiceOnly(true);
  }
  TxCrt::SetSleepStandIn(WriteSilence);
  ExportShow(deck);
  TxCrt::CloseConsole();
}

}  // namespace kelbris
