// txwin: the speech front end through which every program of the suite speaks.
// This file grows with the front end; for now it holds how the suite's shared
// settings are found and read.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace txwin {

// The value of a key of TALIXA.INI, with "@" standing for the suite's base
// directory. The file is the Windows directory's copy when there is one (the
// user's file over the installed one), else the one in StartDir. An empty section
// means "TALIXA". The base directory is "PGMTALIXA" of "TALIXA" in the same file,
// or StartDir when that is empty or itself begins with "@". A leading "@" and
// every "@" followed by "/" are replaced by the base; nothing else is touched.
// Values are not cut: they are often directories, and Linux paths are long.
std::string ReadSuiteSetting(std::string_view section, std::string_view key);

// Replaces the "@" of a value by the base directory, as ReadSuiteSetting does.
std::string ExpandBaseDirectory(std::string_view value, std::string_view base);

// Reads the "SINTETIZADOR" keys for a speed (1 to 5; its digit ends every key)
// and hands them on: the diphone set name and timing to the synthesizer, the two
// speed switches to the wave output, the three pauses to the front end.
void ApplySynthesizerSettings(std::int32_t speed);

// The front end's state, through accessors named after it.
std::int32_t SpeechSpeed();
std::int32_t PeriodPause();
std::int32_t CommaPause();
std::int32_t ColonPause();

// Tests: the front end's state back to its start values.
void ResetFrontEndForTests();

// ---- Start and end ----------------------------------------------------------------
// Unit start: the Click sound, StartDir, the synthesizer's playing seams.
void StartFrontEndUnit();
// Starts speech: the speed (below 1: from the settings), the built-in synthesizer
// (a failure is fatal: the reason on the console, a wait for Enter, exit status 1),
// the prompt directories, and the outside engine when the settings ask for one.
void InitSpeech(std::int32_t speed, std::string_view prompt_dir);
void EndSpeech();
bool EngineActive();
const std::string& PromptDir();
const std::string& SharedPromptDir();

// ---- Speaking text ------------------------------------------------------------------
void SpeakText(std::string_view cp1252_text);
bool SpeechBusy();
void StopSpeech();
void SpellText(std::string_view text);
void WriteAndSpeak(std::string_view text);
void WriteLineAndSpeak(std::string_view text);
void SpeakPunctuation(std::string_view text);
void PauseUnlessKey(std::int32_t milliseconds);
std::string UpperText(std::string_view text);
// Waits while SpeechBusy, sleeping until the next message between tests.
void WaitWhileSpeechBusy();

// ---- Sounds, prompts and tones --------------------------------------------------------
void BuildWaveHeader(std::uint8_t* image, std::uint32_t data_length, std::uint32_t rate, std::uint16_t bits,
                     std::uint16_t channels);
void WaitSpeech();
void PlayBufferAndWait(std::uint8_t* image);
void PlayCharSound(std::uint8_t code);
void PlayPrompt(std::string_view name);
bool PromptExists(std::string_view name);
std::string PromptFile(std::string_view name);
void Click();
void Beep();

// ---- Talking line editor --------------------------------------------------------------
// Edits one line of CP1252 text in a field at column x, row y (1-based), speaking
// as the user works. On return text holds the edited line without trailing blanks;
// the result is the key that ended the editing: 9, 10, 13, 27, or an extended code.
std::uint8_t ReadLineSpoken(std::string& text, std::int32_t x, std::int32_t y, std::int32_t max_len,
                            std::int32_t width, bool editable);
// As ReadLineSpoken, with the field reaching the right edge of the write area.
std::uint8_t ReadLineToEdge(std::string& text, std::int32_t x, std::int32_t y, std::int32_t max_len,
                            bool editable);
// Whether typed characters are sounded; kept between calls.
bool EchoTyped();
void SetEchoTyped(bool on);

}  // namespace txwin
