// uttsPreproc: text preprocessing of the Marela voice (numbers, symbols,
// consonant-only words and abbreviations spelled out in words).
#include "engines/marela/uttsPreproc.h"

#include <iterator>
#include <unordered_map>

#include "engines/marela/uttsTexto.h"
#include "platform/cp1252_literal.h"

using namespace platform::literals;

namespace uttsPreproc {
namespace {

// The names of codes 32-126, 161-191 and 192-220; 224-252 take the name of the
// code 32 lower. The leading blank of " sê" and " dê" and the accents that mark
// open vowels ("zéro", "séte") are part of the names.
constexpr std::string_view kNames32[] = {
    "espaço"_cp1252, "exclamação"_cp1252, "aspas", "sustenido", "cifrão"_cp1252,
    "porcento", "é comercial"_cp1252, "apóstrofo"_cp1252, "abre parênteses"_cp1252,
    "fecha parênteses"_cp1252, "asterisco", "mais", "vírgula"_cp1252, "traço"_cp1252, "ponto",
    "barra", "zéro"_cp1252, "um", "dois", "três"_cp1252, "quatro", "cinco", "seis",
    "séte"_cp1252, "oito", "nóve"_cp1252, "dois pontos", "ponto e vírgula"_cp1252,
    "menor que", "igual", "maior que", "interrogação"_cp1252, "arrôba"_cp1252,
    "a", "bê"_cp1252, " sê"_cp1252, " dê"_cp1252, "é"_cp1252, "éfe"_cp1252, "jê"_cp1252,
    "agá"_cp1252, "i", "jóta"_cp1252, "cá"_cp1252, "éle"_cp1252, "ême"_cp1252, "êne"_cp1252,
    "ó"_cp1252, "pê"_cp1252, "quê"_cp1252, "érre"_cp1252, "ésse"_cp1252, "tê"_cp1252, "u",
    "vê"_cp1252, "dábliu"_cp1252, "xis", "ípsilon"_cp1252, "zê"_cp1252, "abre colchete",
    "barra invertida", "fecha colchete", "circunflexo", "sublinhado", "crase",
    "a", "bê"_cp1252, " sê"_cp1252, " dê"_cp1252, "é"_cp1252, "éfe"_cp1252, "jê"_cp1252,
    "agá"_cp1252, "i", "jota", "cá"_cp1252, "éle"_cp1252, "ême"_cp1252, "ene", "ó"_cp1252,
    "pê"_cp1252, "quê"_cp1252, "érre"_cp1252, "ésse"_cp1252, "tê"_cp1252, "u", "vê"_cp1252,
    "dábliu"_cp1252, "xis", "ípsilon"_cp1252, "zê"_cp1252, "abre chave", "barra vertical",
    "fecha chave", "til"};

constexpr std::string_view kNames161[] = {
    "exclamação reversa"_cp1252, "centavos de dólar"_cp1252, "libras",
    "símbolo de moeda"_cp1252, "iene", "barra interrompida", "parágrafo"_cp1252, "trema",
    "copyright", "ordinal feminino", "Aspas esquerdas", "negação"_cp1252, "hífen"_cp1252,
    "Marca registrada", "mácron"_cp1252, "grau", "mais ou menos", "elevado ao quadrado",
    "elevado ao cubo", "acento agudo", "mi", "pi", "ponto no meio", "cedilha",
    "expoente um", "ordinal masculino", "aspas direitas", "um quarto", "um meio",
    "três quartos"_cp1252, "interrogação reversa"_cp1252};

constexpr std::string_view kNames192[] = {
    "A grave", "A agudo", "A circunflexo", "A com til", "A com trema", "A bola",
    "A É"_cp1252, "Cê cedilha"_cp1252, "É grave"_cp1252, "É agudo"_cp1252,
    "É circunflexo"_cp1252, "É com trema"_cp1252, "I grave", "I agudo", "I circunflexo",
    "I com trema", "Dê cortado"_cp1252, "N com til", "Ó grave"_cp1252, "Ó agudo"_cp1252,
    "Ó circunflexo"_cp1252, "Ó com til"_cp1252, "Ó tremado"_cp1252, "vezes",
    "Ó cortado"_cp1252, "U grave", "U agudo", "U circunflexo", "U com trema"};

// CharacterName indexes these tables by code minus the first code of the range, so the sizes must
// match the ranges it tests: 126 - 32 + 1 = 95, 191 - 161 + 1 = 31 and 220 - 192 + 1 = 29. A name
// added or dropped stops the build here, but two swapped names would not.
static_assert(std::size(kNames32) == 95 && std::size(kNames161) == 31 && std::size(kNames192) == 29);

constexpr unsigned char kDivisionSign = 247;  // ÷, the lower-case slot of ×

// The "zero" entry serves the digit by digit reading in ReadNumber; AppendGroup skips a units
// digit of 0.
constexpr std::string_view kUnits[10] = {"zero", "um", "dois", "três"_cp1252, "quatro",
                                         "cinco", "seis", "sete", "oito", "nove"};
constexpr std::string_view kTeens[10] = {"dez", "onze", "doze", "treze", "quatorze",
                                         "quinze", "dezesseis", "dezessete", "dezoito",
                                         "dezenove"};
// The first two slots are blank because AppendGroup skips a tens digit of 0 and takes 10 to 19
// from kTeens.
constexpr std::string_view kTens[10] = {"", "", "vinte", "trinta", "quarenta",
                                        "cinqüenta"_cp1252, "sessenta", "setenta",
                                        "oitenta", "noventa"};
// "cento" is the form for 101 to 199; AppendGroup handles exactly 100 as "cem" before it reaches
// this table.
constexpr std::string_view kHundreds[10] = {"", "cento", "duzentos", "trezentos",
                                            "quatrocentos", "quinhentos", "seiscentos",
                                            "setecentos", "oitocentos", "novecentos"};
// Scale words of the groups from trillions to thousands, each with its blank.
constexpr std::string_view kScaleSingular[4] = {"trilhão "_cp1252, "bilhão "_cp1252,
                                                "milhão "_cp1252, "mil "};
constexpr std::string_view kScalePlural[4] = {"trilhões "_cp1252, "bilhões "_cp1252,
                                              "milhões "_cp1252, "mil "};

// In the three ordinal tables the empty first entry marks a digit 0, which OrdinalWords passes
// over. The names end in "o", and the feminine is made by replacing that letter.
constexpr std::string_view kOrdinalUnits[10] = {
    "", "primeiro", "segundo", "terceiro", "quarto", "quinto", "sexto", "sétimo"_cp1252,
    "oitavo", "nono"};
constexpr std::string_view kOrdinalTens[10] = {
    "", "décimo"_cp1252, "vigésimo"_cp1252, "trigésimo"_cp1252, "quadragésimo"_cp1252,
    "quinquagésimo"_cp1252, "sexagésimo"_cp1252, "septuagésimo"_cp1252,
    "octogésimo"_cp1252, "nonagésimo"_cp1252};
constexpr std::string_view kOrdinalHundreds[10] = {
    "", "centésimo"_cp1252, "ducentésimo"_cp1252, "tricentésimo"_cp1252,
    "quadringentésimo"_cp1252, "quingentésimo"_cp1252, "seiscentésimo"_cp1252,
    "septingentésimo"_cp1252, "octingentésimo"_cp1252, "nongentésimo"_cp1252};
// One word is enough for the thousands, since OrdinalWords hands values of 2000 or more to
// CardinalWords.
constexpr std::string_view kOrdinalThousand = "milésimo"_cp1252;

// The voice's abbreviations table.
AbbreviationTable& State() {
  static AbbreviationTable state;
  return state;
}

// Abbreviation file lines are cut to this length when read.
constexpr std::size_t kMaxFileLine = 4096;

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

bool IsConsonant(char c) {
  const auto b = static_cast<unsigned char>(c);
  // Setting bit 0x20 folds upper case onto lower case, also for Ç (0xC7 to 0xE7) and Ñ (0xD1 to
  // 0xF1). Accented vowels reach the default and give false, so a word holding one is not spelled
  // out by ReadWord. Y and W count as consonants.
  switch (b | 0x20) {
    case 'a': case 'e': case 'i': case 'o': case 'u': return false;
    case 0xE7: case 0xF1: return true;  // Ç ç Ñ ñ
    default: return (b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z');
  }
}

bool IsKeptPunctuation(char c) {
  switch (c) {
    case ' ': case '!': case '(': case ')': case ',': case '.': case ':': case ';': case '?':
      return true;
    default:
      return false;
  }
}

bool IsLineSpace(char c) { return c == '\t' || c == '\n' || c == '\r'; }

// Words of a group of three digits (0-999); 0 gives nothing.
void AppendGroup(unsigned value, std::string& out) {
  if (value == 0) return;
  if (value == 100) {
    out += "cem";
    return;
  }
  // For 256 the digits are 2, 5 and 6, giving "duzentos e cinqüenta e seis". The " e " is written
  // only once a later digit is known to be nonzero, so 200 stays "duzentos".
  const unsigned h = value / 100, t = value / 10 % 10, u = value % 10;
  if (h != 0) {
    out += kHundreds[h];
    if (t == 0 && u == 0) return;
    out += " e ";
  }
  if (t == 1) {
    out += kTeens[u];
    return;
  }
  if (t != 0) {
    out += kTens[t];
    if (u == 0) return;
    out += " e ";
  }
  if (u != 0) out += kUnits[u];
}

// What may follow the "." of an abbreviation: a blank, a line break, or nothing.
bool EndsAbbreviation(std::string_view text, std::size_t dot) {
  // `dot` is the offset of the "." itself. In "Dr.x" the dot is followed by a letter, so no
  // expansion takes place.
  return dot + 1 >= text.size() || text[dot + 1] == ' ' || IsLineSpace(text[dot + 1]);
}

// ReadNumberText with a memory of where the current run of digits is known to
// hold no "-", so that a long digit run read 15 digits at a time is scanned once.
std::string ReadNumber(std::string_view text, std::size_t& pos, std::size_t& dashless_end) {
  const std::size_t n = text.size();
  std::string out;
  // A later call inside a run already found free of "-" skips this scan; without that memory, a
  // very long run would be rescanned for each 15-digit piece.
  if (pos >= dashless_end) {
    std::size_t end = pos;
    bool dash = false;
    while (end < n && (IsDigit(text[end]) || text[end] == '-')) dash |= text[end++] == '-';
    if (dash) {
      // The whole run is consumed, zeros included: "12-3" becomes " um dois traço três". Grouping
      // and ordinal endings are not looked at in this form.
      for (; pos < end; ++pos) {
        out += ' ';
        out += text[pos] == '-' ? "traço"_cp1252 : kUnits[text[pos] - '0'];
      }
      return out;
    }
    dashless_end = end;
  }
  // The last digit is left for the value, so "007" gives "zero zero " and then 7, and a lone "0"
  // still reads as "zero".
  while (pos + 1 < n && text[pos] == '0' && IsDigit(text[pos + 1])) {
    out += "zero ";
    ++pos;
  }
  std::uint64_t value = 0;
  // Tests value * scale + add <= kMaxNumberValue in divided form, so that the check itself cannot
  // overflow.
  auto fits = [&value](std::uint64_t scale, std::uint64_t add) {
    return value <= (kMaxNumberValue - add) / scale;
  };
  while (pos < n) {
    if (IsDigit(text[pos])) {
      const unsigned d = static_cast<unsigned>(text[pos] - '0');
      // The first digit fits because value is still 0, so a call that starts on a digit moves pos
      // forward and the loop in PreprocessText ends. With 16 digits and no leading zero, the first
      // 15 make one number and the last is read by the next call.
      if (!fits(10, d)) break;  // past 15 digits: the rest is a number of its own
      value = value * 10 + d;
      ++pos;
      continue;
    }
    // "1.234" is 1234, but in "1.2345" a fourth digit follows, so the "." stays unread and
    // PreprocessText says "ponto". The test on pos + 3 keeps the three lookups inside the text.
    const bool separator = text[pos] == '.' && pos + 3 < n && IsDigit(text[pos + 1]) &&
                           IsDigit(text[pos + 2]) && IsDigit(text[pos + 3]) &&
                           (pos + 4 == n || !IsDigit(text[pos + 4]));
    if (!separator) break;
    const std::uint64_t group = static_cast<std::uint64_t>(text[pos + 1] - '0') * 100 +
                                static_cast<std::uint64_t>(text[pos + 2] - '0') * 10 +
                                static_cast<std::uint64_t>(text[pos + 3] - '0');
    // A group that would pass the limit is left together with its ".", which the caller then reads
    // as "ponto".
    if (!fits(1000, group)) break;
    value = value * 1000 + group;
    pos += 4;
  }
  // Gives a NUL past the end, so the ending tests below need no bounds checks of their own.
  const auto at = [&](std::size_t i) { return i < n ? text[i] : '\0'; };
  const char c = at(pos);
  int ordinal = 0;  // 0 cardinal, 1 masculine, 2 feminine
  std::size_t step = 0;
  bool plural = false;
  // The letter forms need their ".", which is consumed with them: "1o." gives "primeiro" and "2a."
  // gives "segunda", while the "a" of "2a" stays in the text as a word.
  if (static_cast<unsigned char>(c) == 186 || static_cast<unsigned char>(c) == 170) {  // º ª
    ordinal = static_cast<unsigned char>(c) == 186 ? 1 : 2;
    step = 1;
  } else if ((c == 'o' || c == 'a') && at(pos + 1) == '.') {
    ordinal = c == 'o' ? 1 : 2;
    step = 2;
  } else if ((c == 'o' || c == 'a') && at(pos + 1) == 's' && at(pos + 2) == '.') {
    ordinal = c == 'o' ? 1 : 2;
    step = 3;
    plural = true;
  }
  // `out` holds the "zero " words collected above. They go in front of a cardinal only; an ordinal
  // returns its own words, so "01º" is "primeiro".
  if (ordinal == 0) return out + CardinalWords(value);
  pos += step;
  std::string words = OrdinalWords(ordinal == 2, value);
  if (plural && value >= 1 && value < 2000) words += 's';  // only ordinal words take it
  return words;
}

}  // namespace

std::string_view CharacterName(unsigned char code) {
  // Must come before the folding below: 247 - 32 is 215, the slot of "vezes".
  if (code == kDivisionSign) return "dividido por";
  // Lower-case accented letters share the upper-case names, so "á" (225) is looked up as 193, "A
  // agudo".
  if (code >= 224 && code <= 252) code = static_cast<unsigned char>(code - 32);
  if (code >= 32 && code <= 126) return kNames32[code - 32];
  if (code >= 161 && code <= 191) return kNames161[code - 161];
  if (code >= 192 && code <= 220) return kNames192[code - 192];
  return {};
}

std::string CardinalWords(std::uint64_t value) {
  // Zero has to leave here, because the search for the last nonzero group below would run past the
  // start of the array.
  if (value == 0) return "zero";
  // Fifteen digits fill exactly five groups of three; the digits above them would be lost in the
  // split.
  if (value > kMaxNumberValue) value = kMaxNumberValue;
  // groups[0] holds the trillions and groups[4] the units, so indexes 0 to 3 match the scale word
  // tables. 1250 splits into 0, 0, 0, 1, 250.
  unsigned groups[5];
  for (int i = 4; i >= 0; --i) {
    groups[i] = static_cast<unsigned>(value % 1000);
    value /= 1000;
  }
  int last = 4;
  while (groups[last] == 0) --last;
  std::string out;
  // Set once a group has been written, so that a number with a single group, such as 5, does not
  // begin with "e".
  bool earlier = false;
  for (int i = 0; i <= last; ++i) {
    if (groups[i] == 0) continue;
    // "e" before the last group only when that group is below one hundred or a
    // whole number of hundreds: "mil e um", "mil e cem", "mil duzentos e cinco".
    if (i == last && earlier && (groups[i] < 100 || groups[i] % 100 == 0)) out += "e ";
    if (i == 3 && groups[i] == 1) {
      out += "mil ";  // one thousand is "mil" wherever it stands
    } else {
      AppendGroup(groups[i], out);
      // The units group takes no scale word. For 1100000 the groups are 1 and 100 with units 0:
      // "um milhão " is followed by "e cem mil ", because the thousands are then the last nonzero
      // group.
      if (i < 4) {
        out += ' ';
        out += groups[i] == 1 ? kScaleSingular[i] : kScalePlural[i];
      }
    }
    earlier = true;
  }
  return out;
}

std::string OrdinalWords(bool feminine, std::uint64_t value) {
  // The `feminine` flag has no effect here; the cardinal words come back unchanged.
  if (value >= 2000) return CardinalWords(value);
  if (value == 0) return "zero";
  // One word per decimal place, highest first, empty where the digit is 0: 123 gives "centésimo
  // vigésimo terceiro", and 103 gives "centésimo terceiro".
  const std::string_view words[4] = {value >= 1000 ? kOrdinalThousand : std::string_view(),
                                     kOrdinalHundreds[value / 100 % 10],
                                     kOrdinalTens[value / 10 % 10], kOrdinalUnits[value % 10]};
  std::string out;
  for (const std::string_view word : words) {
    if (word.empty()) continue;
    if (!out.empty()) out += ' ';
    out += word;
    // Done for each word as it is added, so the whole ordinal agrees: 23 gives "vigésima
    // terceira".
    if (feminine) out.back() = 'a';
  }
  return out;
}

std::string ReadNumberText(std::string_view text, std::size_t& pos) {
  // Starting from 0 makes the scan for "-" run on each call, as nothing is remembered between
  // separate calls.
  std::size_t dashless_end = 0;
  return ReadNumber(text, pos, dashless_end);
}

std::string ReadWord(std::string_view text, std::size_t& pos) {
  const std::size_t start = pos;
  bool consonants = true;
  while (pos < text.size()) {
    const char c = text[pos];
    if (uttsTexto::IsLetter(c)) {
      // A "-" inside the word does not pass through here, so it leaves the consonant test as it
      // was. It must directly follow a letter, so a second "-" in a row ends the word.
      consonants = consonants && IsConsonant(c);
    } else if (!(c == '-' && pos > start && uttsTexto::IsLetter(text[pos - 1]))) {
      break;
    }
    ++pos;
  }
  const std::string_view run = text.substr(start, pos - start);
  // A known abbreviation before a "." must stay as written: PreprocessText looks up the returned
  // text, and a spelled form such as "dê" and "érre" joined would not match the key "DR". An entry
  // with an empty expansion counts as unknown.
  if (!consonants || (pos < text.size() && text[pos] == '.' && !FindAbbreviation(run).empty()))
    return std::string(run);
  std::string spelled;
  for (const char c : run) spelled += CharacterName(static_cast<unsigned char>(c));
  return spelled;
}

std::string PreprocessText(std::string_view text) {
  if (text.size() == 1) return std::string(CharacterName(static_cast<unsigned char>(text[0])));
  const std::size_t n = text.size();
  std::string out;
  out.reserve(n + n / 4);
  // Shared by the ReadNumber calls of this text, and valid for it alone, since it is an offset
  // into it.
  std::size_t dashless_end = 0;
  std::size_t pos = 0;
  while (pos < n) {
    const char c = text[pos];
    const char next = pos + 1 < n ? text[pos + 1] : '\0';
    // Only a "-" with blanks on both sides becomes a comma. The branches are tried in order, so
    // this one comes before the minus sign and before the naming of symbols at the end.
    if (c == '-' && pos > 0 && text[pos - 1] == ' ' && next == ' ') {
      out += ',';
      ++pos;
    } else if (c == '-' && IsDigit(next)) {
      out += "menos ";
      ++pos;
    } else if (IsDigit(c)) {
      out += ReadNumber(text, pos, dashless_end);
      out += ' ';
      // Handles what ReadNumber left behind: "3,14" gives "três vírgula quatorze " and "1.2.3"
      // gives "um ponto dois ponto três ". A "," or "." without a digit after it is left to the
      // main loop as punctuation.
      while (pos + 1 < n && (text[pos] == ',' || text[pos] == '.') && IsDigit(text[pos + 1])) {
        out += text[pos] == ',' ? "vírgula "_cp1252 : "ponto ";
        ++pos;
        out += ReadNumber(text, pos, dashless_end);
        out += ' ';
      }
    } else if (uttsTexto::IsLetter(c)) {
      // Moves pos past the word, so text[pos] below is the character right after it.
      std::string word = ReadWord(text, pos);
      std::string_view expansion;
      if (pos < n && text[pos] == '.' && EndsAbbreviation(text, pos)) expansion = FindAbbreviation(word);
      if (!expansion.empty()) {
        out += expansion;
        // The "." belongs to the abbreviation and is not written out.
        ++pos;
      } else {
        out += word;
      }
    } else if (text.substr(pos, 3) == "...") {
      // Tested before the single dot, whose branch would otherwise turn the first two dots into
      // "ponto".
      out += "... ";
      pos += 3;
    } else if (c == '.' && pos + 1 < n && next != ' ') {
      out += " ponto ";
      ++pos;
    } else if (IsKeptPunctuation(c)) {
      out += c;
      ++pos;
    } else if (IsLineSpace(c)) {
      // A tab or line break between two words still parts them.
      if (!out.empty() && out.back() != ' ' && pos + 1 < n && text[pos + 1] != ' ' &&
          !IsLineSpace(text[pos + 1]))
        out += ' ';
      // Of several breaks in a row, only the last can add the blank: "a\r\nb" becomes "a b".
      ++pos;
    } else {
      // The blanks keep the name apart from its neighbours. A code without a name leaves just the
      // blanks.
      out += ' ';
      out += CharacterName(static_cast<unsigned char>(c));
      out += ' ';
      ++pos;
    }
  }
  return out;
}

bool ReadAbbreviations(const std::string& path, AbbreviationTable& table) {
  // Both are emptied before the read, so a failed read leaves no old entries behind.
  table.entries.clear();
  table.index.clear();
  uttsTexto::Lines lines;
  if (!uttsTexto::ReadDataLines(path, lines, kMaxFileLine)) return false;
  for (const std::string& raw : lines) {
    // Counts stored entries, so blank and comment lines do not use up the limit.
    if (table.entries.size() == kMaxAbbreviations) break;
    const std::string line = uttsTexto::Trim(raw);
    if (line.empty() || line[0] == ';') continue;
    TAbreviatura entry;
    // The first "=" divides the line; later ones are part of the expansion. Without one, the whole
    // line is the expansion and the key stays empty.
    const std::size_t eq = line.find('=');
    const std::string_view value =
        eq == std::string::npos ? std::string_view(line) : std::string_view(line).substr(eq + 1);
    if (eq != std::string::npos) entry.key = uttsTexto::ToUpper(uttsTexto::Trim(line.substr(0, eq)));
    entry.expansion = uttsTexto::Trim(value.substr(0, kMaxExpansion));
    for (char& ch : entry.expansion)
      if (static_cast<unsigned char>(ch) < 32) ch = ' ';
    // Runs before push_back, so the current size is the position this entry is about to take.
    // emplace keeps an existing key, so the first of two equal keys wins, although both stay in
    // entries. Positions, unlike pointers, survive the growth of the vector.
    if (!entry.key.empty()) table.index.emplace(entry.key, table.entries.size());
    table.entries.push_back(std::move(entry));
  }
  return true;
}

bool LoadAbbreviations(const std::string& path) { return ReadAbbreviations(path, State()); }

void ClearAbbreviations() {
  // The two are cleared together because index holds positions in entries, which
  // FindAbbreviationIn uses unchecked.
  State().entries.clear();
  State().index.clear();
}

const std::vector<TAbreviatura>& Abbreviations() { return State().entries; }
const AbbreviationTable& VoiceAbbreviations() { return State(); }

std::string_view FindAbbreviationIn(const AbbreviationTable& table, std::string_view word) {
  if (table.index.empty() || word.empty()) return {};
  const auto it = table.index.find(uttsTexto::ToUpper(word));
  if (it == table.index.end()) return {};
  // The view points into the table, so it must not be used after the table is reloaded or cleared.
  return table.entries[it->second].expansion;
}

std::string_view FindAbbreviation(std::string_view word) { return FindAbbreviationIn(State(), word); }

}  // namespace uttsPreproc
