// uttsNormaliza: Brazilian text normalisation for speech. It rewrites in words
// what a text-to-speech front end would otherwise read symbol by symbol or digit
// by digit: numbers with thousands separators and decimal commas, money, percent,
// ordinals, dates, times, common units and abbreviations. Both voices use it on
// the text they are about to speak: the built-in voice before it cuts the text
// into runs, the Marela voice before its preprocessing. It builds on the Marela
// preprocessor's cardinals, ordinals and abbreviations file, and leaves alone
// what that preprocessor and the built-in voice already read well (plain numbers
// of up to six digits, "1.5", hyphenated digit runs, words).
//
// Texts are CP1252 bytes; any byte sequence is accepted. The output is at most
// a bounded multiple of the input (kMaxGrowth per byte, plus an abbreviation's
// expansion per abbreviation), and the work is linear in the input.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "engines/marela/uttsPreproc.h"

namespace uttsNormaliza {

// No input byte gives more than this many output bytes, except the "." of an
// abbreviation, which gives its expansion (at most uttsPreproc::kMaxExpansion).
inline constexpr std::size_t kMaxGrowth = 64;

// The text as it should be spoken, with `abbreviations` (a table read from an
// ".abr" file) expanding a known word followed by "." and a blank, a line break
// or the end of the text. What is rewritten, where it stands alone (no letter or
// digit glued before it):
//   1.021 -> mil e vinte e um; 12,50 -> doze vírgula cinqüenta; -1.500 -> menos ...
//   R$ 12,50 -> doze reais e cinqüenta centavos; US$ 3 -> três dólares;
//   R$ 2 milhões -> dois milhões de reais; 15% -> quinze por cento;
//   1º, 2ª, 3os. -> primeiro, segunda, terceiros; nº -> número;
//   21/03/2026 -> vinte e um de março de dois mil e vinte e seis; 21/3;
//   15h30, 15:30 -> quinze horas e trinta minutos; 1h -> uma hora;
//   5 km, 2kg, 20 m², 25°C -> cinco quilômetros, dois quilos, vinte metros
//   quadrados, vinte e cinco graus Celsius;
//   a plain run of seven or more digits (a telephone, a code) -> its digits
//   parted by blanks, so that each voice reads it digit by digit.
std::string NormalizeForSpeech(std::string_view text, const uttsPreproc::AbbreviationTable& abbreviations);

}  // namespace uttsNormaliza
