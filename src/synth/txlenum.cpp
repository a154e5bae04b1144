// txlenum: number words and word recordings.
#include "synth/txlenum.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "platform/cp1252_literal.h"
#include "synth/txinter.h"

using namespace platform::literals;

namespace txlenum {
namespace {

// "tres" has no accent because WordRecordingNames folds only "ã" and "õ": an accented "ê" would
// pass unchanged into the file name.
constexpr const char* kUnits[10] = {"", "um", "dois", "tres", "quatro", "cinco",
                                    "seis", "sete", "oito", "nove"};
constexpr const char* kTeens[10] = {"dez", "onze", "doze", "treze", "quatorze",
                                    "quinze", "dezesseis", "dezessete", "dezoito", "dezenove"};
constexpr const char* kTens[10] = {"", "", "vinte", "trinta", "quarenta", "cinquenta",
                                   "sessenta", "setenta", "oitenta", "noventa"};
// Entry 1 is "cento", used for 101-199; ConvertGroup answers exactly 100 with "cem" before it
// reads this table.
constexpr const char* kHundreds[10] = {"", "cento", "duzentos", "trezentos", "quatrocentos",
                                       "quinhentos", "seiscentos", "setecentos", "oitocentos",
                                       "novecentos"};
// Indexed by group number, 0-3. The closing blank separates the scale word from the next group, so
// NumberToWords adds none.
const std::string_view kScaleSingular[4] = {"trilhão "_cp1252, "bilhão "_cp1252,
                                            "milhão "_cp1252, "mil "};
const std::string_view kScalePlural[4] = {"trilhões "_cp1252, "bilhões "_cp1252,
                                          "milhões "_cp1252, "mil "};

constexpr std::size_t kWordBufferSamples = 30000;

int GroupValue(std::string_view g) {
  return (g[0] - '0') * 100 + (g[1] - '0') * 10 + (g[2] - '0');
}

}  // namespace

// Expects exactly three digit characters, which index the tables unchecked. "121" gives "cento", "
// e ", "vinte", " e ", "um"; "200" returns before a dangling " e " is added.
std::string ConvertGroup(std::string_view g, bool* inner_e) {
  if (inner_e) *inner_e = false;
  std::string out;
  if (g == "000") return out;
  if (g == "100") return "cem";
  const int c = g[0] - '0', d = g[1] - '0', u = g[2] - '0';
  if (c != 0) {
    out += kHundreds[c];
    if (d == 0 && u == 0) return out;
    out += " e ";
    if (inner_e) *inner_e = true;
  }
  if (d == 1) return out + kTeens[u];
  if (d >= 2) {
    out += kTens[d];
    if (u == 0) return out;
    out += " e ";
    if (inner_e) *inner_e = true;
  }
  if (u >= 1) out += kUnits[u];
  return out;
}

std::string ConvertScaledGroup(std::string_view s, int i) {
  const std::string_view g = s.substr(static_cast<std::size_t>(3 * i), 3);
  // Without this case ConvertGroup would supply "um" and the result would be "um mil ".
  if (i == 3 && g == "001") return "mil ";  // one thousand is "mil" wherever it stands
  std::string out = ConvertGroup(g);
  if (i < 4 && g != "000") {
    out += ' ';
    out += g == "001" ? kScaleSingular[i] : kScalePlural[i];
  }
  return out;
}

void NumberToWords(std::uint32_t n, std::string& out) {
  out.clear();
  if (n == 0) {
    out = "zero";
    return;
  }
  // Fifteen digits and the closing zero fill the array exactly; a 32-bit value has at most ten
  // digits, so the width never overflows.
  char digits[16];
  std::snprintf(digits, sizeof digits, "%015u", static_cast<unsigned>(n));
  const std::string_view s(digits, 15);
  std::string groups[5];
  int last = -1;
  for (int i = 0; i < 5; ++i) {
    groups[i] = ConvertScaledGroup(s, i);
    if (!groups[i].empty()) last = i;
  }
  bool earlier = false;
  for (int i = 0; i < last; ++i) {
    out += groups[i];
    if (!groups[i].empty()) earlier = true;
  }
  // `last` is at least 0 here, since n is not zero. 1100 has last group 100, giving "mil e cem";
  // for 1000000 no earlier group has words, so no "e " is added.
  const int value = GroupValue(s.substr(static_cast<std::size_t>(3 * last), 3));
  if (earlier && (value < 100 || value % 100 == 0)) out += "e ";
  out += groups[last];
}

std::string NumberToWords(std::uint32_t n) {
  std::string out;
  NumberToWords(n, out);
  return out;
}

std::vector<std::string> WordRecordingNames(std::string_view text, std::uint8_t feminine) {
  std::vector<std::string> names;
  const unsigned char a_tilde = static_cast<unsigned char>("ã"_cp1252[0]);
  const unsigned char o_tilde = static_cast<unsigned char>("õ"_cp1252[0]);
  std::size_t i = 0;
  while (i < text.size()) {
    if (text[i] == ' ') {
      ++i;
      continue;
    }
    const std::size_t start = i;
    while (i < text.size() && text[i] != ' ') ++i;
    std::string word(text.substr(start, i - start));
    for (char& ch : word) {
      if (static_cast<unsigned char>(ch) == a_tilde) ch = 'a';
      if (static_cast<unsigned char>(ch) == o_tilde) ch = 'o';
    }
    // Must come before the cut: "_dezessete" and "_dezesseis" would both shorten to "_dezesse",
    // giving 17 and 16 the same recording.
    if (word == "dezessete") word = "dezeset";
    std::string name = ("_" + word).substr(0, 8);
    // A trailing blank leaves `i` short of the end, so the word keeps its masculine form. "vinte e
    // um" gives "_vinte", "_e", "_uma".
    if (feminine == 1 && i == text.size()) {  // the last word, no blank after it
      if (name == "_um") name = "_uma";
      if (name == "_dois") name = "_duas";
    }
    names.push_back(std::move(name));
  }
  return names;
}

void SpeakWordRecordings(std::string_view text, std::uint8_t feminine) {
  std::vector<std::uint8_t> buffer(txinter::kHeaderSize + kWordBufferSamples);
  std::size_t sum = 0;
  // Waits for the sound to end before `sum` returns to 0, because the next samples overwrite this
  // same buffer.
  auto play = [&] {
    if (sum == 0) return;
    txinter::BuildWaveHeader(buffer.data(), static_cast<std::uint32_t>(sum), 11025, 8, 1);
    txinter::PlayBufferAndWait(buffer.data());
    txinter::WaitWhileBusy();
    sum = 0;
  };
  for (const std::string& name : WordRecordingNames(text, feminine)) {
    std::FILE* f = std::fopen(txinter::DataFilePath(txinter::LettersDir(), name + ".wav").c_str(), "rb");
    if (!f) continue;
    // Stays -1 when the seek fails, so the size test below also skips that file.
    long size = -1;
    if (std::fseek(f, 0, SEEK_END) == 0) size = std::ftell(f);
    if (size < static_cast<long>(txinter::kHeaderSize) ||
        std::fseek(f, static_cast<long>(txinter::kHeaderSize), SEEK_SET) != 0) {
      std::fclose(f);  // shorter than its header: skipped
      continue;
    }
    std::size_t n = static_cast<std::size_t>(size) - txinter::kHeaderSize;
    // With 20000 samples held and 15000 to come, the 20000 are played first. A recording of 70000
    // goes as 30000, 30000 and 10000, the last piece staying in the buffer to be joined with the
    // next word.
    while (n > 0) {  // a recording longer than the buffer goes in pieces
      if (sum + n > kWordBufferSamples) play();
      const std::size_t piece = std::min(n, kWordBufferSamples - sum);
      const std::size_t got = std::fread(buffer.data() + txinter::kHeaderSize + sum, 1, piece, f);
      sum += got;
      // A short read keeps the bytes it got and ends this recording; going on could loop without
      // progress.
      if (got < piece) break;
      n -= piece;
    }
    std::fclose(f);
  }
  // Plays what the loop left in the buffer; without it a short word list would be silent.
  play();
}

}  // namespace txlenum
