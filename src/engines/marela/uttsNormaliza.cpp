// uttsNormaliza: Brazilian text normalisation for speech.
#include "engines/marela/uttsNormaliza.h"

#include <cstdint>

#include "engines/marela/uttsTexto.h"
#include "platform/cp1252_literal.h"

using namespace platform::literals;

namespace uttsNormaliza {
namespace {

constexpr unsigned char kOrdinalFeminine = 0xAA;  // ª
constexpr unsigned char kDegree = 0xB0;           // °
constexpr unsigned char kOrdinalMasculine = 0xBA; // º
constexpr std::size_t kMaxIntegerDigits = 15;     // the cardinals' reach
constexpr std::size_t kDigitByDigit = 7;          // runs this long are codes

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
// Letters and digits glue to a token: a number inside a word or a code is left.
bool IsWordByte(char c) {
  const auto b = static_cast<unsigned char>(c);
  return IsDigit(c) || uttsTexto::IsLetter(c) || (b >= 0xC0 && b != 0xD7 && b != 0xF7);
}
bool IsLineSpace(char c) { return c == '\t' || c == '\n' || c == '\r'; }

std::string Trimmed(std::string words) {
  while (!words.empty() && words.back() == ' ') words.pop_back();
  return words;
}

std::string Cardinal(std::uint64_t value) { return Trimmed(uttsPreproc::CardinalWords(value)); }

// The feminine of a cardinal below one thousand: "uma", "duas", "vinte e duas".
std::string Feminine(std::string words) {
  if (words == "um" || words.ends_with(" um")) return words + 'a';
  if (words == "dois" || words.ends_with(" dois")) return words.substr(0, words.size() - 4) + "duas";
  return words;
}

// True when the cardinal words end in a scale of a million or more, which takes
// "de" before a noun: "um milhão de reais".
bool EndsInLargeScale(const std::string& raw_words) {
  return raw_words.ends_with("ão "_cp1252) || raw_words.ends_with("ões "_cp1252);
}

std::uint64_t ValueOf(std::string_view digits) {
  std::uint64_t v = 0;
  for (const char c : digits) v = v * 10 + static_cast<unsigned>(c - '0');
  return v;
}

std::string DigitByDigit(std::string_view digits) {
  std::string out;
  out.reserve(2 * digits.size());
  for (const char c : digits) {
    if (!out.empty()) out += ' ';
    out += c;
  }
  return out;
}

// The digits after a decimal comma: leading zeros one by one, then the rest as a
// number ("05" zero cinco, "50" cinqüenta); a long tail digit by digit.
std::string DecimalWords(std::string_view digits) {
  static constexpr std::string_view kDigitNames[10] = {"zero", "um", "dois", "três"_cp1252, "quatro",
                                                  "cinco", "seis", "sete", "oito", "nove"};
  std::string out;
  auto add = [&out](std::string_view w) {
    if (!out.empty()) out += ' ';
    out += w;
  };
  if (digits.size() >= kDigitByDigit) {
    for (const char c : digits) add(kDigitNames[c - '0']);
    return out;
  }
  std::size_t i = 0;
  while (i + 1 < digits.size() && digits[i] == '0') add(kDigitNames[0]), ++i;
  add(Cardinal(ValueOf(digits.substr(i))));
  return out;
}

// A number as written: digits with optional thousands separators (groups of
// three after a "."), and an optional decimal comma.
struct Number {
  std::size_t end = 0;  // just after the number
  std::string digits;   // the integer part without separators
  bool grouped = false;
  bool decimal = false;
  std::string decimals;

  std::uint64_t Value() const { return ValueOf(digits); }
  bool Plain() const { return !grouped && !decimal; }
  bool TooLong() const { return digits.size() > kMaxIntegerDigits; }
  std::string Words() const {
    std::string out = Cardinal(Value());
    if (decimal) {
      out += " vírgula "_cp1252;
      out += DecimalWords(decimals);
    }
    return out;
  }
  // The noun after it takes the singular: exactly one.
  bool One() const { return Value() == 1 && !decimal; }
};

// Scans the number at `pos` (a digit). False when it cannot be read as one
// number: too many digits, or a dotted run that is not a thousands grouping
// ("192.168.0.1", "1.000.00").
bool ScanNumber(std::string_view t, std::size_t pos, Number& num) {
  const std::size_t n = t.size();
  auto at = [&](std::size_t i) { return i < n ? t[i] : '\0'; };
  std::size_t i = pos;
  while (i < n && IsDigit(t[i])) ++i;
  num.digits.assign(t.substr(pos, i - pos));
  if (num.digits.size() <= 3) {
    while (at(i) == '.' && IsDigit(at(i + 1)) && IsDigit(at(i + 2)) && IsDigit(at(i + 3)) && !IsDigit(at(i + 4))) {
      num.digits.append(t.substr(i + 1, 3));
      num.grouped = true;
      i += 4;
    }
    if (num.grouped && at(i) == '.' && IsDigit(at(i + 1))) return false;
  }
  if (num.digits.size() > kMaxIntegerDigits) {
    if (num.grouped) return false;
    num.end = i;  // only a run of digits, read digit by digit
    return true;
  }
  if (at(i) == ',' && IsDigit(at(i + 1))) {
    std::size_t j = i + 1;
    while (j < n && IsDigit(t[j])) ++j;
    // "1,2,3" is a list, not a decimal.
    if (!(at(j) == ',' && IsDigit(at(j + 1)))) {
      num.decimal = true;
      num.decimals.assign(t.substr(i + 1, j - i - 1));
      i = j;
    }
  }
  num.end = i;
  return true;
}

struct Unit {
  std::string_view token;
  std::string_view singular;
  std::string_view plural;
};

// Longer tokens first where one begins another.
constexpr Unit kUnitTable[] = {
    {"km²"_cp1252, "quilômetro quadrado"_cp1252, "quilômetros quadrados"_cp1252},
    {"km/h", "quilômetro por hora"_cp1252, "quilômetros por hora"_cp1252},
    {"km", "quilômetro"_cp1252, "quilômetros"_cp1252},
    {"kg", "quilo", "quilos"},
    {"kWh", "quilowatt-hora", "quilowatts-hora"},
    {"kW", "quilowatt", "quilowatts"},
    {"kB", "quilobyte", "quilobytes"},
    {"KB", "quilobyte", "quilobytes"},
    {"cm²"_cp1252, "centímetro quadrado"_cp1252, "centímetros quadrados"_cp1252},
    {"cm", "centímetro"_cp1252, "centímetros"_cp1252},
    {"mm", "milímetro"_cp1252, "milímetros"_cp1252},
    {"mg", "miligrama", "miligramas"},
    {"ml", "mililitro", "mililitros"},
    {"mL", "mililitro", "mililitros"},
    {"ms", "milissegundo", "milissegundos"},
    {"min", "minuto", "minutos"},
    {"m²"_cp1252, "metro quadrado", "metros quadrados"},
    {"m³"_cp1252, "metro cúbico"_cp1252, "metros cúbicos"_cp1252},
    {"m", "metro", "metros"},
    {"g", "grama", "gramas"},
    {"l", "litro", "litros"},
    {"L", "litro", "litros"},
    {"ha", "hectare", "hectares"},
    {"MHz", "megahertz", "megahertz"},
    {"GHz", "gigahertz", "gigahertz"},
    {"Hz", "hertz", "hertz"},
    {"MB", "megabyte", "megabytes"},
    {"GB", "gigabyte", "gigabytes"},
    {"TB", "terabyte", "terabytes"},
    {"W", "watt", "watts"},
    {"°C"_cp1252, "grau Celsius", "graus Celsius"},
    {"ºC"_cp1252, "grau Celsius", "graus Celsius"},
    {"°F"_cp1252, "grau Fahrenheit", "graus Fahrenheit"},
    {"ºF"_cp1252, "grau Fahrenheit", "graus Fahrenheit"},
    {"°"_cp1252, "grau", "graus"},
    {"%", "por cento", "por cento"},
};

constexpr std::string_view kMonths[13] = {
    "", "janeiro", "fevereiro", "março"_cp1252, "abril", "maio", "junho", "julho", "agosto",
    "setembro", "outubro", "novembro", "dezembro"};

// Scale words that may follow an amount of money: "R$ 2 milhões", "US$ 3 bi".
struct Scale {
  std::string_view word;
  std::string_view singular;
  std::string_view plural;
};
constexpr Scale kScales[] = {
    {"mil", "mil", "mil"},
    {"milhão"_cp1252, "milhão"_cp1252, "milhões"_cp1252},
    {"milhões"_cp1252, "milhão"_cp1252, "milhões"_cp1252},
    {"mi", "milhão"_cp1252, "milhões"_cp1252},
    {"bilhão"_cp1252, "bilhão"_cp1252, "bilhões"_cp1252},
    {"bilhões"_cp1252, "bilhão"_cp1252, "bilhões"_cp1252},
    {"bi", "bilhão"_cp1252, "bilhões"_cp1252},
    {"trilhão"_cp1252, "trilhão"_cp1252, "trilhões"_cp1252},
    {"trilhões"_cp1252, "trilhão"_cp1252, "trilhões"_cp1252},
    {"tri", "trilhão"_cp1252, "trilhões"_cp1252},
};

struct Currency {
  std::string_view sign;
  std::string_view singular;
  std::string_view plural;
};
constexpr Currency kCurrencies[] = {
    {"R$", "real", "reais"}, {"US$", "dólar"_cp1252, "dólares"_cp1252}, {"U$", "dólar"_cp1252, "dólares"_cp1252}};

class Normalizer {
 public:
  Normalizer(std::string_view text, const uttsPreproc::AbbreviationTable& abbreviations)
      : t_(text), n_(text.size()), abbreviations_(abbreviations) {
    out_.reserve(n_ + n_ / 2);
  }

  std::string Run() {
    while (pos_ < n_) {
      if (AtBoundary() && (Money() || SignedNumber() || Word())) continue;
      out_ += t_[pos_++];
    }
    return std::move(out_);
  }

 private:
  char At(std::size_t i) const { return i < n_ ? t_[i] : '\0'; }

  // Nothing glued before the position: not a letter or a digit, and not a
  // separator that follows a digit (the inside of "1,2,3" or "2.5").
  bool AtBoundary() const {
    if (pos_ == 0) return true;
    const char prev = t_[pos_ - 1];
    if (IsWordByte(prev)) return false;
    if ((prev == '.' || prev == ',' || prev == '/' || prev == ':') && pos_ >= 2 && IsDigit(t_[pos_ - 2])) return false;
    return true;
  }

  // What ends a token: the end, or a byte that is not a letter or a digit.
  bool EndsToken(std::size_t i) const { return i >= n_ || !IsWordByte(t_[i]); }

  // Appends the words of a rewritten stretch and moves past it; a blank keeps
  // them apart from a word glued after.
  void Emit(std::string_view words, std::size_t end) {
    out_ += words;
    pos_ = end;
    if (pos_ < n_ && IsWordByte(t_[pos_])) out_ += ' ';
  }

  bool Money() {
    for (const Currency& cur : kCurrencies) {
      if (t_.substr(pos_, cur.sign.size()) != cur.sign) continue;
      std::size_t p = pos_ + cur.sign.size();
      if (At(p) == ' ') ++p;
      Number num;
      if (!IsDigit(At(p)) || !ScanNumber(t_, p, num) || num.TooLong()) return false;
      std::size_t end = num.end;
      // A scale word after the amount: "R$ 2 milhões" dois milhões de reais.
      if (At(end) == ' ') {
        for (const Scale& s : kScales) {
          if (t_.substr(end + 1, s.word.size()) != s.word || !EndsToken(end + 1 + s.word.size())) continue;
          const bool one = num.Value() == 1;
          const bool thousand = s.word == "mil";
          Emit(num.Words() + ' ' + std::string(one ? s.singular : s.plural) + (thousand ? " " : " de ") +
                   std::string(cur.plural),
               end + 1 + s.word.size());
          return true;
        }
      }
      if (!EndsToken(end)) return false;
      const std::uint64_t whole = num.Value();
      std::uint64_t cents = 0;
      bool with_cents = num.decimal && num.decimals.size() <= 2;
      if (with_cents) cents = ValueOf(num.decimals) * (num.decimals.size() == 1 ? 10 : 1);
      std::string words;
      if (num.decimal && !with_cents) {
        words = num.Words() + ' ' + std::string(cur.plural);
      } else if (whole > 0 || cents == 0) {
        const std::string raw = uttsPreproc::CardinalWords(whole);
        words = Trimmed(raw) + (EndsInLargeScale(raw) ? " de " : " ") +
                std::string(whole == 1 ? cur.singular : cur.plural);
      }
      if (with_cents && cents > 0) {
        if (!words.empty()) words += " e ";
        words += Cardinal(cents) + (cents == 1 ? " centavo" : " centavos");
      }
      Emit(words, end);
      return true;
    }
    return false;
  }

  bool SignedNumber() {
    const bool negative = t_[pos_] == '-';
    const std::size_t start = negative ? pos_ + 1 : pos_;
    if (!IsDigit(At(start))) return false;
    Number num;
    if (!ScanNumber(t_, start, num)) return false;
    const std::size_t e = num.end;
    // A run of digits and hyphens is read digit by digit by both voices.
    if (At(e) == '-' && IsDigit(At(e + 1))) return CopyThrough(SkipDigitsAndHyphens(e));
    std::string words;
    std::size_t end = e;
    if (!num.TooLong() && (Time(num, words, end) || Date(num, words, end) || Ordinal(num, words, end) || WithUnit(num, words, end))) {
      Emit(negative ? "menos " + words : words, end);
      return true;
    }
    if (!EndsToken(e)) return CopyThrough(e);
    if (!num.Plain()) {
      Emit(negative ? "menos " + num.Words() : num.Words(), e);
      return true;
    }
    if (num.digits.size() >= kDigitByDigit) {
      if (negative) out_ += '-';
      Emit(DigitByDigit(num.digits), e);
      return true;
    }
    return CopyThrough(e);  // a plain number both voices read well
  }

  std::size_t SkipDigitsAndHyphens(std::size_t i) const {
    while (i < n_ && (IsDigit(t_[i]) || t_[i] == '-')) ++i;
    return i;
  }

  bool CopyThrough(std::size_t end) {
    out_.append(t_.substr(pos_, end - pos_));
    pos_ = end;
    return true;
  }

  static std::string TimeWords(std::uint64_t hours, std::uint64_t minutes) {
    std::string words = Feminine(Cardinal(hours)) + (hours <= 1 ? " hora" : " horas");
    if (minutes > 0) words += " e " + Cardinal(minutes) + (minutes == 1 ? " minuto" : " minutos");
    return words;
  }

  // 15h, 15h30, 15h30min, 15:30 (hours up to 24, minutes in two digits).
  bool Time(const Number& num, std::string& words, std::size_t& end) const {
    if (!num.Plain() || num.digits.size() > 2 || num.Value() > 24) return false;
    const std::size_t e = num.end;
    const bool two_digits = IsDigit(At(e + 1)) && IsDigit(At(e + 2)) && !IsDigit(At(e + 3));
    const std::uint64_t minutes = two_digits ? ValueOf(t_.substr(e + 1, 2)) : 0;
    if (two_digits && minutes > 59) return false;
    if (At(e) == 'h') {
      std::size_t after = e + 1;
      if (two_digits) {
        after = e + 3;
        if (t_.substr(after, 3) == "min" && EndsToken(after + 3)) after += 3;
      }
      if (!EndsToken(after)) return false;
      words = TimeWords(num.Value(), minutes);
      end = after;
      return true;
    }
    if (At(e) == ':' && two_digits && !(At(e + 3) == ':' && IsDigit(At(e + 4))) && EndsToken(e + 3)) {
      words = TimeWords(num.Value(), minutes);
      end = e + 3;
      return true;
    }
    return false;
  }

  // 21/03/2026, 21/03/26, 21/3 (a day and month alone need two digits in one of
  // them, so "1/2" stays a fraction).
  bool Date(const Number& num, std::string& words, std::size_t& end) const {
    if (!num.Plain() || num.digits.size() > 2 || At(num.end) != '/') return false;
    std::size_t i = num.end + 1;
    const std::size_t month_start = i;
    while (i < n_ && IsDigit(t_[i]) && i - month_start < 3) ++i;
    const std::size_t month_digits = i - month_start;
    if (month_digits < 1 || month_digits > 2) return false;
    const std::uint64_t day = num.Value(), month = ValueOf(t_.substr(month_start, month_digits));
    if (day < 1 || day > 31 || month < 1 || month > 12) return false;
    std::string year;
    if (At(i) == '/' && IsDigit(At(i + 1))) {
      std::size_t j = i + 1;
      while (j < n_ && IsDigit(t_[j])) ++j;
      if (j - i - 1 != 2 && j - i - 1 != 4) return false;
      year = Cardinal(ValueOf(t_.substr(i + 1, j - i - 1)));
      i = j;
    } else if (num.digits.size() < 2 && month_digits < 2) {
      return false;
    }
    if (!EndsToken(i) || (At(i) == '/' && IsDigit(At(i + 1)))) return false;
    words = (day == 1 ? std::string("primeiro") : Cardinal(day)) + " de " + std::string(kMonths[month]);
    if (!year.empty()) words += " de " + year;
    end = i;
    return true;
  }

  // 1º 2ª 1o. 2a. 3os. 3as. (as the preprocessor reads them).
  bool Ordinal(const Number& num, std::string& words, std::size_t& end) const {
    if (num.decimal) return false;
    const std::size_t e = num.end;
    const auto c = static_cast<unsigned char>(At(e));
    bool feminine = false, plural = false;
    std::size_t step = 0;
    if (c == kOrdinalMasculine || c == kOrdinalFeminine) {
      if (At(e + 1) == 'C' || At(e + 1) == 'F') return false;  // 25ºC is a temperature
      feminine = c == kOrdinalFeminine;
      step = 1;
    } else if ((c == 'o' || c == 'a') && At(e + 1) == '.') {
      feminine = c == 'a';
      step = 2;
    } else if ((c == 'o' || c == 'a') && At(e + 1) == 's' && At(e + 2) == '.') {
      feminine = c == 'a';
      plural = true;
      step = 3;
    } else {
      return false;
    }
    words = uttsPreproc::OrdinalWords(feminine, num.Value());
    if (plural && num.Value() >= 1 && num.Value() < 2000) words += 's';
    end = e + step;
    return true;
  }

  // A unit after the number, glued or after one blank: 5 km, 2kg, 25°C, 15%.
  bool WithUnit(const Number& num, std::string& words, std::size_t& end) const {
    for (const std::size_t at : {num.end, num.end + 1}) {
      if (at == num.end + 1 && At(num.end) != ' ') break;
      for (const Unit& u : kUnitTable) {
        if (t_.substr(at, u.token.size()) != u.token) continue;
        const std::size_t after = at + u.token.size();
        // A unit ends there: "5 metros" is not "5 m" + "etros".
        if (!EndsToken(after) || (u.token == "km" && At(after) == '/')) continue;
        words = num.Words() + ' ' + std::string(num.One() ? u.singular : u.plural);
        end = after;
        return true;
      }
    }
    return false;
  }

  // A word: "nº" número, or an abbreviation followed by "." and a break.
  bool Word() {
    if (!uttsTexto::IsLetter(t_[pos_])) return false;
    std::size_t e = pos_;
    while (e < n_ && uttsTexto::IsLetter(t_[e])) ++e;
    const std::string_view word = t_.substr(pos_, e - pos_);
    if (word == "n" || word == "N") {
      std::size_t sign = e;
      if (At(sign) == '.') ++sign;  // n.º
      const auto c = static_cast<unsigned char>(At(sign));
      if (c == kOrdinalMasculine || c == kDegree) {
        const bool plural = At(sign + 1) == 's' && EndsToken(sign + 2);
        Emit(plural ? "números"_cp1252 : "número"_cp1252, sign + (plural ? 2 : 1));
        return true;
      }
    }
    if (At(e) == '.' && (e + 1 >= n_ || At(e + 1) == ' ' || IsLineSpace(At(e + 1)))) {
      const std::string_view expansion = uttsPreproc::FindAbbreviationIn(abbreviations_, word);
      if (!expansion.empty()) {
        out_ += expansion;
        // An abbreviation that ends the line ends its sentence too ("frutas,
        // legumes etc."): its dot stays, as the full stop the voices pause on and
        // end the sentence's tune on. Inside a line the dot is the abbreviation's
        // alone ("o Sr. Silva").
        std::size_t rest = e + 1;
        while (rest < n_ && At(rest) == ' ') ++rest;
        if (rest >= n_ || At(rest) == '\n' || At(rest) == '\r') out_ += '.';
        pos_ = e + 1;
        return true;
      }
    }
    return CopyThrough(e);
  }

  std::string_view t_;
  std::size_t n_;
  std::size_t pos_ = 0;
  const uttsPreproc::AbbreviationTable& abbreviations_;
  std::string out_;
};

}  // namespace

std::string NormalizeForSpeech(std::string_view text, const uttsPreproc::AbbreviationTable& abbreviations) {
  return Normalizer(text, abbreviations).Run();
}

}  // namespace uttsNormaliza
