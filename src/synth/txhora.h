// txHora: the time and the date spoken from recorded words.
//
// TimeRecordings and DateRecordings choose what is heard (pure); SpeakTimeParts
// and SpeakDateParts play it: a word list through txlenum::SpeakWordRecordings,
// a prompt through the prompt seam the front end sets.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace txhora {

// One thing to hear: a word list spoken from word recordings, or a prompt by name.
struct Piece {
  enum Kind { kWords, kPrompt } kind;
  std::string text;          // words (CP1252) or the prompt name
  std::uint8_t feminine = 0;  // for kWords
  bool operator==(const Piece&) const = default;
};

// 0 (Sunday) to 6 (Saturday), Gregorian calendar.
int WeekdayOf(int day, int month, int year);

std::vector<Piece> TimeRecordings(int hour, int minute);
std::vector<Piece> DateRecordings(int day, int month, int year);
// The recording names the pieces are heard from, in order (word recordings and prompts).
std::vector<std::string> RecordingNames(const std::vector<Piece>& pieces);

// The prompt player (the front end's PlayPrompt); until it is set prompts are silent.
using PromptPlayer = void (*)(std::string_view name);
void SetPromptPlayer(PromptPlayer player);

void SpeakTimeParts(std::uint16_t hour, std::uint16_t minute);
void SpeakDateParts(std::uint16_t day, std::uint16_t month, std::uint16_t year);
// On the console's clock.
void SpeakTime();
void SpeakDate();

}  // namespace txhora
