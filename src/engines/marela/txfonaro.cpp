// txfonaro: the engine selector's operations for the Marela voice.
#include "engines/marela/txfonaro.h"

#include "console/txcrt.h"
#include "engines/marela/minireg.h"
#include "engines/marela/uttsEtapas.h"
#include "engines/marela/uttsMarela.h"
#include "engines/marela/uttsProsodia.h"
#include "platform/message_queue.h"
#include "platform/paths.h"

namespace txfonaro {
namespace {

// Fits the Marela synthesizer into the function table that the engine selector calls.
// StartMarelaUnit stores the settings in one shared record and registers the table; MarelaStart
// works from that record, so the settings must be read first. Speaking passes text to uttsMarela,
// while polling and silencing act on its audio output and leave file output alone. Speaking,
// polling and silencing each end by posting a wake message to the console window, if there is one.
constexpr std::uint16_t kCloseWaitMs = 500;

MarelaSettings& Current() {
  static MarelaSettings s;
  return s;
}

void Wake() {
  if (TxCrt::ConsoleWindow()) platform::msgq::PostMessage(TxCrt::ConsoleWindow(), platform::WakeMessage, 0, 0);
}

bool BusyForSelector(std::uint8_t) { return MarelaBusy(); }
const std::string& ReasonForSelector() { return MarelaError(); }

}  // namespace

const txsapglb::Engine kMarelaEngine = {MarelaStart, MarelaClose, MarelaSpeak,       BusyForSelector,
                                        MarelaSilence, nullptr,   nullptr,           ReasonForSelector,
                                        MarelaSpeakAsWritten};

MarelaSettings ReadMarelaSettings(SettingReader read) {
  MarelaSettings s;
  s.database = read("MARELATTS", "MBROLA_DB");
  s.directory = read("MARELATTS", "DIR");
  s.stem = read("MARELATTS", "BASE");
  s.library = read("MARELATTS", "BIBLIOTECA");
  // Text normalisation is the speech front end's setting, shared by both voices.
  const std::string normalize = read("TRADUTOR", "NORMALIZAR");
  // An empty setting or "Sim" leaves normalisation on; "Nao" or "n" turns it off.
  s.normalize = normalize.empty() || (normalize[0] != 'N' && normalize[0] != 'n');
  if (s.database.empty()) s.database = "br4";
  if (s.directory.empty()) {
    // The registry names the database file; its folder holds the data files. Only
    // what the registry file holds counts here: an MBROLA voice installed by the
    // system brings no data files of ours.
    std::string file;
    // The trailing backslash asks for the key's default value. If that is "/opt/v/br4", the last
    // slash is at position 7 and the directory becomes "/opt/v/"; a value without a slash falls
    // back to the data folder.
    const std::size_t slash = minireg::RegReadStoredString(minireg::RootKey::LocalMachine,
                                                           "SOFTWARE\\TCTS\\Mbrola\\databases\\BR4\\", file)
                                  ? minireg::LastCharPos('/', file)
                                  : 0;
    s.directory = slash > 0 ? file.substr(0, slash) : platform::DataRoot() + "/marelatts/";
  }
  if (s.stem.empty()) s.stem = "portug";
  // Calling back() needs a non-empty directory, which the default above guarantees.
  if (s.directory.back() != '/') s.directory += '/';
  return s;
}

void StartMarelaUnit(SettingReader read) {
  Current() = ReadMarelaSettings(read);
  txsapglb::RegisterEngine(txsapglb::EngineKind::Marela, &kMarelaEngine);
  uttsProsodia::SetMessageBox(TxCrt::ShowMessageBox);
}

const MarelaSettings& Settings() { return Current(); }

// The output file and library setting go in before MarelaInit, which reads both. The voice number
// is ignored, as there is one database.
bool MarelaStart(std::int32_t, std::int32_t rate, std::int32_t pitch, const std::string& output_file) {
  const MarelaSettings& s = Current();
  uttsMarela::SetOutputFile(output_file);
  uttsMarela::SetLibrarySetting(s.library);
  const uttsEtapas::DataFiles files = uttsEtapas::DataFilesIn(s.directory, s.stem);
  const bool started = uttsMarela::MarelaInit(s.database, files.rules, files.exceptions, files.abbreviations,
                                              files.prosody, files.diphones);
  // The front end closes only an engine that started: a failed start lets go of
  // the library and the data files here.
  if (!started) uttsMarela::MarelaDone();
  uttsMarela::SetPitchFactor(uttsEtapas::PitchFactor(pitch));
  uttsMarela::SetDurationFactor(uttsEtapas::DurationFactor(rate));
  uttsMarela::SetNormalizing(s.normalize);
  return started;
}

void MarelaSpeak(const std::string& cp1252_text) {
  uttsMarela::MarelaSynthesize(cp1252_text);
  Wake();
}

// The switch is put back afterwards, so the next MarelaSpeak normalises as the settings ask.
void MarelaSpeakAsWritten(const std::string& cp1252_text) {
  const bool normalizing = uttsMarela::Normalizing();
  uttsMarela::SetNormalizing(false);
  uttsMarela::MarelaSynthesize(cp1252_text);
  uttsMarela::SetNormalizing(normalizing);
  Wake();
}

// Polling also acts: a waiting key silences the output and makes the answer false at once. In file
// mode the answer is false, since the text is completely written before the speaking call returns.
bool MarelaBusy() {
  bool busy = !uttsMarela::FileMode() && uttsMarela::Output().busy();
  if (TxCrt::KeyWaiting()) {
    MarelaSilence();
    busy = false;
  }
  Wake();
  return busy;
}

void MarelaSilence() {
  if (!uttsMarela::FileMode()) uttsMarela::Output().stop();
  Wake();
}

// Waits for playback to end, or for a key to cut it short, before the library and data files are
// released.
void MarelaClose() {
  while (MarelaBusy()) TxCrt::SleepAndPump(kCloseWaitMs);
  MarelaSilence();
  uttsMarela::MarelaDone();
}

// This is a real start: it replaces the shared settings, clears the output file name and resets
// the speech factors, and an engine already running is closed by it. Callers must start again
// before speaking.
bool ListMarelaVoices(SettingReader read, std::vector<txsapglb::VoiceChoice>& voices, std::string& reason) {
  voices.clear();
  Current() = ReadMarelaSettings(read);
  if (!MarelaStart(0, 0, 0, "")) {
    reason = MarelaError();
    return false;
  }
  uttsMarela::MarelaDone();
  const std::string& db = Current().database;
  const std::size_t slash = db.find_last_of('/');
  // A database given as a path is listed by its last part: "/voices/br4" appears as "br4".
  voices.push_back({1, slash == std::string::npos ? db : db.substr(slash + 1), "pt-BR"});
  return true;
}

const std::string& MarelaError() { return uttsMarela::MarelaError(); }

}  // namespace txfonaro
