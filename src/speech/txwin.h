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
// Makes InitSpeech keep to the built-in voice whatever engine the settings name
// (an export to a file cannot record an engine that plays on its own).
void UseBuiltInVoiceOnly(bool on);
void EndSpeech();
bool EngineActive();
const std::string& PromptDir();
const std::string& SharedPromptDir();

// ---- Speaking text ------------------------------------------------------------------
// How the built-in voice reads a text. Running text (a slide's lines, the
// program's announcements) follows the settings: with [TRADUTOR] PONTUACAO=PAUSA
// the marks ( ) , . : ; that part it give their pause alone, and with NORMALIZAR=SIM
// numbers, money, dates, units and abbreviations are read in words. AsWritten is
// for tools that read a text character-true (the line editor, the screen review):
// every mark says its name and nothing is rewritten, whatever the settings.
// An outside engine always gets the text unchanged (the Marela voice normalises
// what it gets itself when NORMALIZAR is on: it cannot tell the two readings apart).
enum class Reading { kRunningText, kAsWritten };

void SpeakText(std::string_view cp1252_text, Reading reading = Reading::kRunningText);
// Whether running text gives the pause marks their pause alone, and whether it
// is normalised (the settings as InitSpeech read them).
bool MarksAsPauses();
bool Normalizing();
// Reads those settings as InitSpeech does, for a tool that measures what the
// built-in voice would say without starting speech.
void LoadReadingSettings();
bool SpeechBusy();
void StopSpeech();
void SpellText(std::string_view text);
void WriteAndSpeak(std::string_view text);
void WriteLineAndSpeak(std::string_view text);
// A line that holds other alphabets (a presentation's own text): an outside
// engine that takes Unicode gets `utf8_text` as it is; the built-in voice, and an
// engine that takes CP1252 only, speak `cp1252_text`, the line as they can say
// it (also what the built-in voice says when the engine gives up on it).
void SpeakUnicode(std::string_view cp1252_text, std::string_view utf8_text);
// WriteLineAndSpeak of such a line: the console shows `cp1252_text`.
void WriteLineAndSpeakUnicode(std::string_view cp1252_text, std::string_view utf8_text);
// A mark's recording and pause, as in text read as written.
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
// maxLen is at most 2048; when editable is false the keys that change the text do
// nothing.
std::uint8_t ReadLineSpoken(std::string& text, std::int32_t x, std::int32_t y, std::int32_t max_len,
                            std::int32_t width, bool editable);
// As ReadLineSpoken, with the field reaching the right edge of the write area
// (at least one column wide).
std::uint8_t ReadLineToEdge(std::string& text, std::int32_t x, std::int32_t y, std::int32_t max_len,
                            bool editable);
// Whether typed characters are sounded; kept between calls.
bool EchoTyped();
void SetEchoTyped(bool on);

// The line being edited: one per ReadLineSpoken call.
struct LineEdit {
  std::string text;                   // exactly max_len characters, padded with blanks
  std::string offered;                // the padded text at entry (Ctrl+U restores it)
  std::int32_t cursor = 1;            // 1 to max_len + 1
  std::int32_t first_visible = 1;     // position shown in the field's first column
  std::int32_t selection_start = 0;   // 0: not set; the stretch runs from the smaller
  std::int32_t selection_end = 0;     // end to the larger, the larger excluded
  bool first_key = true;
  std::int32_t x = 1, y = 1, width = 1, max_len = 0;
  bool editable = true;
};

// The character at a 1-based position; a blank outside the text.
std::uint8_t LineCharAt(const LineEdit& line, std::int32_t pos);
// Draws the field (the selection on background colour 8) and places the cursor,
// scrolling the field first so that the cursor is in view.
void DrawLineField(LineEdit& line);
// Inserts a typed character at the cursor; the last character drops off the end.
void InsertTypedChar(LineEdit& line, std::uint8_t c);
// Removes the character under the cursor, sounding it (after "_DEL" when asked).
void DeleteAtCursor(LineEdit& line, bool with_prompt);
// Word moves: Click when they land on a word, Beep at an edge.
void NextWordStart(LineEdit& line);
void PrevWordStart(LineEdit& line);
// Reads the next word: a number, a word (spelled when all consonants) or a sign.
void SpeakNextWord(LineEdit& line);
// Removes the word at the cursor and the blanks after it.
void DeleteWord(LineEdit& line);
// The selection, or the whole line with CR LF, to the clipboard.
void CopyLine(const LineEdit& line);
// The clipboard's first line replaces the selection or goes in at the cursor, and
// becomes the selection.
void PasteIntoLine(LineEdit& line);
// Asks for a new speech speed with one key and restarts speech with it.
void ChangeSpeechSpeed();
// The telephone-key tones of the digits, "#" and "*" of t; a comma pauses 1 s.
void PlayDialTones(std::string_view t);
// Opens a web address, a document by its extension's program, or a program.
void OpenWithShell(std::string_view name);
// Opens the word under the cursor (opening signs trimmed); Beep when there is none.
void OpenWordAtCursor(const LineEdit& line);

// Tests: replace the screen review and the editor's timed pauses (nullptr: the real ones).
void SetLineEditorSeamsForTests(void (*screen_review)(), void (*sleep_and_pump)(std::uint16_t milliseconds));

}  // namespace txwin
