// Starting and ending speech: the unit's start, InitSpeech and EndSpeech.
#include <cstdlib>
#include <string>

#include "console/txcrt.h"
#include "engines/marela/txfonaro.h"
#include "engines/txsapglb.h"
#include "platform/cp1252_literal.h"
#include "platform/paths.h"
#include "platform/profile.h"
#include "platform/program.h"
#include "platform/trace.h"
#include "speech/txwin.h"
#include "speech/txwin_internal.h"
#include "synth/txhora.h"
#include "synth/txinter.h"
#include "synth/txtradut.h"

namespace txwin {
using namespace detail;

namespace {

std::string WithSlash(std::string dir) {
  if (!dir.empty() && dir.back() != '/') dir += '/';
  return dir;
}

void PlayPromptByName(std::string_view name) { PlayPrompt(name); }

// InitSpeech leaves the outside engine of the settings unstarted.
bool built_in_voice_only = false;

}  // namespace

void UseBuiltInVoiceOnly(bool on) { built_in_voice_only = on; }

void StartFrontEndUnit() {
  FrontEndState& s = S();
  s.wait_armed = true;
  SetEchoTyped(true);
  s.chosen_engine_type = 4;
  // The tick: 64 pseudo-random samples from 128 to 187, then silence.
  std::uint32_t seed = 12345;
  for (int i = 0; i < 256; ++i) {
    seed = seed * 1103515245u + 12345u;
    s.click[44 + i] = i < 64 ? static_cast<std::uint8_t>(128 + (seed >> 16) % 60) : 128;
  }
  txfonaro::StartMarelaUnit(ReadSuiteSetting);
  txTradut::StartTranslatorUnit();
  txinter::StartSynthesizerUnit();
  txinter::SetPlayer(PlayBufferAndWait, SpeechBusy);
  txhora::SetPromptPlayer(PlayPromptByName);
}

void InitSpeech(std::int32_t speed, std::string_view prompt_dir) {
  FrontEndState& s = S();
  if (speed < 1) speed = platform::ProfileStringToInt(ReadSuiteSetting("TRADUTOR", "VELOCIDADE"), 0);
  if (speed < 1 || speed > 5) speed = 3;
  ApplySynthesizerSettings(speed);
  const int r = txinter::InitSynthesizer();
  if (r != 0) {
    using namespace platform::literals;
    TxCrt::WriteToConsole(std::string("Erro de inicialização: "_cp1252) + std::to_string(r) + "\r\n");
    TxCrt::WriteToConsole(std::string("Banco de dados de voz: "_cp1252) + txinter::DiphoneSetName() + "\r\n");
    txinter::DoneSynthesizer();
    char line[128];
    TxCrt::ReadConsoleLine(line, sizeof line);
    // A failed start is a failure: the program ends with status 1, not 0.
    platform::SetExitCode(1);
    TxCrt::CloseConsole();
  }
  s.prompt_dir = WithSlash(std::string(prompt_dir));
  // The shared prompts' directory is read from the Windows directory's copy only,
  // without "@" expansion.
  s.shared_prompt_dir =
      WithSlash(platform::ProfileString("TRADUTOR", "DIRLETRAS", platform::DataRoot() + "/som/letras/", "TALIXA.INI"));
  ReadReadingSettings();
  s.engine_active = false;
  const std::string sapi = ReadSuiteSetting("TRADUTOR", "SAPI");
  if (!built_in_voice_only && !sapi.empty() && sapi[0] != 'N' && sapi[0] != 'n') {
    const std::int32_t voice = platform::ProfileStringToInt(ReadSuiteSetting("SERVFALA", "VOZ"), 0);
    std::int32_t rate = platform::ProfileStringToInt(ReadSuiteSetting("SERVFALA", "VELOCIDADE"), 0);
    const std::int32_t pitch = platform::ProfileStringToInt(ReadSuiteSetting("SERVFALA", "TOM"), 0);
    const std::int32_t type = platform::ProfileStringToInt(ReadSuiteSetting("SERVFALA", "TIPOSAPI"), 0);
    if (type != 4 && rate > 10) rate = 0;
    platform::Trace("engine-start", std::to_string(type));
    s.engine_active = txsapglb::EngineStart(voice, rate, pitch, type, "");
    s.chosen_engine_type = type;
    s.engine_text.clear();
    // A service that did not answer in time is reported, and so is an engine
    // that tells why it could not start (the Marela voice); an engine that is not
    // there, or has no voice, leaves speech on the built-in voice without a word.
    if (!s.engine_active) {
      using namespace platform::literals;
      if (txsapglb::EngineFailed()) {
        platform::Trace("engine-failed", std::to_string(type));
        ReportEngineFallback("O sintetizador externo não pôde começar"_cp1252);
      } else if (const std::string why = txsapglb::EngineFailureReason(); !why.empty()) {
        platform::Trace("engine-failed", std::to_string(type));
        const bool marela = txsapglb::KindOfType(type) == txsapglb::EngineKind::Marela;
        ReportEngineFallback(std::string(marela ? "A voz Marela não pôde começar: "_cp1252
                                                : "O sintetizador externo não pôde começar: "_cp1252) +
                             why);
      }
    }
  }
}

void EndSpeech() {
  FrontEndState& s = S();
  WaitWhileSpeechBusy();
  StopSpeech();
  if (s.engine_active) {
    txsapglb::EngineClose();
    s.engine_active = false;
  }
  txinter::DoneSynthesizer();
}

bool EngineActive() { return S().engine_active; }
const std::string& PromptDir() { return S().prompt_dir; }
const std::string& SharedPromptDir() { return S().shared_prompt_dir; }

}  // namespace txwin
