// The espeak-ng library in-process, shared by the engines that speak with it
// (espeak-ng is one synthesizer per process). It synthesizes in retrieval mode
// on its own thread; the samples and the end of each text travel to the main
// thread through a mailbox and a notice on the main queue, and play on a logical
// stream of the program's audio back-end (so --audio, the trace and tests hear
// them) or go into a wave file. A cancel raises the notice generation: samples
// and ends of cancelled texts are dropped, and synthesis of them is aborted.
//
// Main thread only, except where noted. Internal to the engines module.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace engines::espeak {

struct Voice {
  std::string identifier;  // the voice file within espeak-ng-data/voices
  std::string name;
  std::string language;    // the first language the voice is for, e.g. "pt-br"
};

// What the host tells the engine using it, on the main thread.
struct Listener {
  void (*text_started)(void* ctx) = nullptr;
  void (*text_done)(void* ctx) = nullptr;
  void (*audio_start)(void* ctx) = nullptr;
  void (*audio_stop)(void* ctx) = nullptr;
  void* ctx = nullptr;
};

// Loads the library (the first time it can) and initialises it (once per
// program); false, with the reason in OpenError(), when the library is not
// installed, lacks an entry point, or finds no voice data.
bool Open();
// Why the last Open failed, in Portuguese (UTF-8); empty after one that succeeded.
const std::string& OpenError();
// Tests: the library file to load instead of the installed one (empty: the
// installed one). Only takes effect before the library has been loaded.
void UseLibraryForTests(const std::string& name);
// The voices, Brazilian Portuguese first, then other Portuguese, then the rest in
// the library's order. Listed once.
const std::vector<Voice>& Voices();
bool SetVoice(const Voice& voice);
// Words per minute (80..450) and base pitch (0..100, 50 normal).
bool SetRate(int words_per_minute);
bool SetPitch(int pitch);
int DefaultRate();  // espeakRATE_NORMAL

// Where speech goes: a new stream on the audio back-end, or a wave file created
// for writing (a symbolic link or a directory is refused).
bool UseSpeakers();
bool UseFile(const std::string& path);
// Stops speech and closes the stream or finishes the file.
void CloseOutput();

void SetListener(const Listener& listener);
void ClearListener();

// Hands a text over; text_started is told at the next pump, text_done once its
// synthesis has ended. False when the library refuses it.
bool Speak(const std::string& cp1252_text);
// The same for a UTF-8 text, handed over as it is.
bool SpeakUtf8(const std::string& utf8_text);
// Stops at once: synthesis aborted, audio stream reset, texts forgotten.
void Cancel();

// Texts handed over and not done; audio blocks written and not yet played.
int TextsOutstanding();
int BlocksOutstanding();
bool Playing();
std::uint32_t SampleRate();

}  // namespace engines::espeak
