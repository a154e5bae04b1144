// txsapglb: the engine selector. The speech front end hands text to an outside
// speech engine through five operations that dispatch on the engine-type code:
// 3 Marela, 5 SAPI 5, 54 SAPI 5.4, any other value SAPI 4.
//
// Each kind of engine plugs in through an `Engine` (a table of its five
// operations); at program start SAPI 4, SAPI 5 and SAPI 5.4 are plugged in
// (linux_engines.h), and Marela by its unit's start (marela/txfonaro.h). A kind
// nothing is plugged in for is not available: its start returns false, which
// leaves speech on the built-in synthesizer; its other operations do nothing and
// it is never busy.
#pragma once

#include <cstdint>
#include <string>

namespace txsapglb {

// The kinds of engine, as the selector groups the type codes.
enum class EngineKind : std::uint8_t { Sapi4, Marela, Sapi5, Sapi54 };
EngineKind KindOfType(std::int32_t engine_type);

struct Engine {
  bool (*start)(std::int32_t voice, std::int32_t rate, std::int32_t pitch, const std::string& output_file);
  void (*close)();
  void (*speak)(const std::string& cp1252_text);
  // mode 1: only text still being processed; any other mode: audio still playing too.
  bool (*busy)(std::uint8_t mode);
  void (*silence)();
  // True once a started engine can no longer speak (its service went away or
  // stopped answering), and after a start that failed because its service did not
  // answer in time; nullptr: an engine that cannot fail so.
  bool (*failed)() = nullptr;
  // Speaks a UTF-8 text as it is (a presentation's other alphabets); nullptr: an
  // engine that takes CP1252 only.
  void (*speak_unicode)(const std::string& utf8_text) = nullptr;
  // Why the last start failed, to be told to the user (CP1252); nullptr or an
  // empty text: a failed start falls back to the built-in voice without a word.
  const std::string& (*failure_reason)() = nullptr;
  // Speaks a text as the person typed or reviews it, with none of the engine's
  // own rewriting of numbers, money and abbreviations; nullptr: an engine that
  // rewrites nothing, and `speak` is used.
  void (*speak_as_written)(const std::string& cp1252_text) = nullptr;
};

// Plugs an engine in for a kind (nullptr: not available again).
void RegisterEngine(EngineKind kind, const Engine* engine);

// The code given to the last EngineStart; 4 at program start.
std::int32_t EngineType();

// Sets EngineType, starts the chosen engine and, when it started, waits until it
// has processed any text it had (EngineBusy with mode 1, 50 ms between tests).
bool EngineStart(std::int32_t voice, std::int32_t rate, std::int32_t pitch, std::int32_t engine_type,
                 const std::string& output_file);
void EngineClose();
void EngineSpeak(const std::string& cp1252_text);
// The line editor's and the screen review's text: as typed, not rewritten.
void EngineSpeakAsWritten(const std::string& cp1252_text);
// True when the chosen engine takes UTF-8 text (the SAPI engines; not Marela).
bool EngineTakesUnicode();
// Hands a UTF-8 text to the chosen engine as it is; nothing when it takes CP1252 only.
void EngineSpeakUnicode(const std::string& utf8_text);
// Pumps the console's messages first, then asks the chosen engine.
bool EngineBusy(std::uint8_t mode);
void EngineSilence();
// True once the chosen engine has given up after starting: the front end then
// closes it and goes on with the built-in synthesizer. After a failed start: true
// only when the engine's service did not answer in time, which the front end
// tells the user; any other failed start falls back to the built-in voice silently.
bool EngineFailed();
// The chosen engine's reason for its last failed start; empty when it gives none.
std::string EngineFailureReason();

// Tests: EngineType back to 4 and nothing plugged in.
void ResetSelectorForTests();

}  // namespace txsapglb
