// txHora: the time and the date in recorded words.
#include "synth/txhora.h"

#include "console/txcrt.h"
#include "synth/txlenum.h"

namespace txhora {
namespace {

// Speaks a time or date by first building a list of pieces and then playing it. TimeRecordings and
// DateRecordings choose the pieces without making a sound, and Play sends word lists to txlenum
// and prompts to the player set from outside. SpeakTime and SpeakDate take their numbers from the
// console's clock and go through the same path.
constexpr const char* kWeekdays[7] = {"Domingo", "Segunda", "Terca", "Quarta",
                                      "Quinta", "Sexta", "Sabado"};
// The empty first entry lets a month number from 1 to 12 be used as the index.
constexpr const char* kMonths[13] = {"", "Janeiro", "Fevereiro", "Marco", "Abril",
                                     "Maio", "Junho", "Julho", "Agosto", "Setembro",
                                     "Outubro", "Novembro", "Dezembro"};

PromptPlayer g_prompt_player = nullptr;

Piece Words(std::uint32_t n, std::uint8_t feminine) {
  return {Piece::kWords, txlenum::NumberToWords(n), feminine};
}
Piece Prompt(std::string name) { return {Piece::kPrompt, std::move(name), 0}; }

void Play(const std::vector<Piece>& pieces) {
  for (const Piece& p : pieces) {
    if (p.kind == Piece::kWords) {
      txlenum::SpeakWordRecordings(p.text, p.feminine);
    } else if (g_prompt_player) {
      g_prompt_player(p.text);
    }
  }
}

}  // namespace

int WeekdayOf(int day, int month, int year) {
  // Sakamoto's method over the Gregorian calendar.
  static constexpr int kOffsets[12] = {0, 3, 2, 5, 0, 3, 5, 1, 4, 6, 2, 4};
  // January and February count with the year before, which puts the leap day at the end of the
  // counted year.
  if (month < 3) year -= 1;
  // For 1 January 2000 the year becomes 1999: 1999 + 499 - 19 + 4 + 0 + 1 = 2484, and 2484 % 7 =
  // 6, a Saturday.
  const int w = (year + year / 4 - year / 100 + year / 400 + kOffsets[(month + 11) % 12] + day) % 7;
  // The remainder of a negative sum is negative in C++; this brings it back to 0 to 6, as the
  // weekday table needs.
  return w < 0 ? w + 7 : w;
}

std::vector<Piece> TimeRecordings(int hour, int minute) {
  std::vector<Piece> out;
  out.push_back(Words(static_cast<std::uint32_t>(hour), 1));
  // Hours 0 and 1 take the singular. The hour is asked for in the feminine, the minutes are not.
  out.push_back(Prompt(hour == 0 || hour == 1 ? "_hora" : "_horas"));
  // A full hour is spoken without minutes.
  if (minute != 0) {
    out.push_back(Words(static_cast<std::uint32_t>(minute), 0));
    out.push_back(Prompt(minute == 1 ? "_minuto" : "_minutos"));
  }
  return out;
}

std::vector<Piece> DateRecordings(int day, int month, int year) {
  std::vector<Piece> out;
  out.push_back(Prompt(std::string("_") + kWeekdays[WeekdayOf(day, month, year)]));
  if (day == 1) {
    out.push_back(Prompt("_primeir"));
  } else {
    out.push_back(Words(static_cast<std::uint32_t>(day), 0));
  }
  out.push_back(Prompt("_de"));
  // A month out of range gives the bare prompt "_" instead of reading past the table.
  const char* month_name = month >= 1 && month <= 12 ? kMonths[month] : "";
  // Prompt names keep seven letters of the month: "Setembro" becomes "_Setembr".
  out.push_back(Prompt("_" + std::string(month_name).substr(0, 7)));
  out.push_back(Prompt("_de"));
  // The year keeps its own rule: "dois mil", "e", then only the last two digits.
  if (year >= 2000) out.push_back(Words(2000, 0));
  if (year > 2000) out.push_back(Prompt("_e"));
  // 2024 gives 2000, "_e" and 24; 1999 gives just 99; 2000 adds nothing more.
  if (year % 100 != 0) out.push_back(Words(static_cast<std::uint32_t>(year % 100), 0));
  return out;
}

std::vector<std::string> RecordingNames(const std::vector<Piece>& pieces) {
  std::vector<std::string> names;
  for (const Piece& p : pieces) {
    if (p.kind == Piece::kPrompt) {
      names.push_back(p.text);
    } else {
      for (std::string& n : txlenum::WordRecordingNames(p.text, p.feminine)) names.push_back(std::move(n));
    }
  }
  return names;
}

void SetPromptPlayer(PromptPlayer player) { g_prompt_player = player; }

void SpeakTimeParts(std::uint16_t hour, std::uint16_t minute) { Play(TimeRecordings(hour, minute)); }

void SpeakDateParts(std::uint16_t day, std::uint16_t month, std::uint16_t year) {
  Play(DateRecordings(day, month, year));
}

void SpeakTime() {
  std::uint16_t hour, minute, second, hundredths;
  TxCrt::CurrentTime(hour, minute, second, hundredths);
  SpeakTimeParts(hour, minute);
}

void SpeakDate() {
  std::uint16_t year, month, day, day_of_week;
  // The clock fills in year, month, day, while SpeakDateParts takes day, month, year; all are the
  // same type, so a swap would compile.
  TxCrt::CurrentDate(year, month, day, day_of_week);
  SpeakDateParts(day, month, year);
}

}  // namespace txhora
