// voicecheck: how well a diphone set covers what the rules ask of it. Every word
// of the word lists (UTF-8, one a line; default /usr/share/dict/brazilian) is
// translated with the installed rules and its units planned over the set, without
// sound. Prints the words that reach a missing unit (heard as noise or skipped),
// the most frequent missing units, how many unit requests were served whole or by
// a fallback split, and the set's own figures: join levels, loudness spread, and
// units too short to hear.
//
//   voicecheck [--set NAME] [WORDLIST...]
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "platform/cp1252.h"
#include "platform/paths.h"
#include "synth/txinter.h"
#include "synth/txtradut.h"

namespace fs = std::filesystem;

namespace {
// The index holds names in upper case; the player looks them up so.
std::string Upper(std::string s) {
  for (char& c : s)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
  return s;
}
}  // namespace

int main(int argc, char** argv) {
  std::string set = "DIFONES3";
  std::vector<std::string> lists;
  for (int i = 1; i < argc; ++i) {
    if (std::string(argv[i]) == "--set" && i + 1 < argc)
      set = argv[++i];
    else
      lists.push_back(argv[i]);
  }
  if (lists.empty()) lists.push_back("/usr/share/dict/brazilian");
  platform::InitPaths();
  const fs::path sets = fs::path(platform::DataRoot()) / "som" / "difones";
  const fs::path letters = fs::path(platform::DataRoot()) / "som" / "letras";
  txTradut::StartTranslatorUnit();
  txinter::StartSynthesizerUnit();
  if (!txTradut::LoadRules((sets / "regras.rgr").string()) ||
      !txTradut::LoadExceptions((sets / "portug.exc").string()) ||
      !txinter::LoadDiphoneSetForTests((sets / (set + ".IND")).string(), (sets / (set + ".DIF")).string())) {
    std::fprintf(stderr, "voicecheck: cannot load the rules or the set %s under %s\n", set.c_str(), sets.c_str());
    return 1;
  }
  txinter::SetLettersDirForTests(letters.string() + "/");

  long words = 0, words_missing = 0, whole = 0, split = 0, missing = 0, letter = 0;
  std::map<std::string, long> missing_units, whole_units, split_units;
  for (const std::string& path : lists) {
    std::ifstream in(path);
    if (!in) {
      std::fprintf(stderr, "voicecheck: cannot read %s\n", path.c_str());
      return 1;
    }
    for (std::string w; std::getline(in, w);) {
      if (w.empty()) continue;
      ++words;
      std::string phonemes;
      txTradut::TranslateToPhonemes(platform::Utf8ToCp1252(w), phonemes);
      bool bad = false;
      for (const auto& e : txinter::PlanPhonemes(phonemes, 0)) {
        switch (e.kind) {
          case txinter::UnitEvent::kUnit:
            ++whole;
            ++whole_units[Upper(e.name)];
            break;
          case txinter::UnitEvent::kLetter:
            ++letter;
            break;
          case txinter::UnitEvent::kSplit:
            ++split;
            ++split_units[Upper(e.name)];
            break;
          case txinter::UnitEvent::kMissing:
          case txinter::UnitEvent::kNoise:
            ++missing;
            ++missing_units[e.name];
            bad = true;
            break;
          default:
            break;
        }
      }
      if (bad) ++words_missing;
    }
  }
  std::printf("words: %ld; reaching a missing unit: %ld\n", words, words_missing);
  std::printf("unit requests: %ld whole, %ld split by a fallback, %ld missing; %ld character recordings\n", whole,
              split, missing, letter);
  auto print_top = [](const std::map<std::string, long>& counts, const char* label) {
    std::vector<std::pair<long, std::string>> top;
    for (const auto& [name, n] : counts) top.push_back({n, name});
    std::sort(top.rbegin(), top.rend());
    for (std::size_t i = 0; i < top.size() && i < 12; ++i)
      std::printf("  %s %-10s %ld\n", label, top[i].second.c_str(), top[i].first);
  };
  print_top(missing_units, "missing");
  print_top(split_units, "split");

  // The set itself.
  std::ifstream ind(sets / (set + ".IND"), std::ios::binary), dif(sets / (set + ".DIF"), std::ios::binary);
  std::stringstream a, b;
  a << ind.rdbuf();
  b << dif.rdbuf();
  const std::string samples = b.str();
  const auto records = txinter::ParseIndex(a.str());
  int worst_edge = 0;
  double quietest = 1e9, loudest = -1e9;
  std::string quietest_name, loudest_name;
  std::vector<std::string> unused;
  std::vector<std::string> short_units, silent_units;
  for (const auto& r : records) {
    if (r.offset + r.length > samples.size() || r.length == 0) {
      silent_units.push_back(r.name);
      continue;
    }
    const auto* p = reinterpret_cast<const unsigned char*>(samples.data()) + r.offset;
    worst_edge = std::max({worst_edge, std::abs(p[0] - 128), std::abs(p[r.length - 1] - 128)});
    // The loudest 20 ms (or the whole unit when it is shorter).
    const std::size_t frame = std::min<std::size_t>(220, r.length);
    double best = 0;
    for (std::size_t at = 0; at + frame <= r.length; at += frame / 2 + 1) {
      double e = 0;
      for (std::size_t i = at; i < at + frame; ++i) e += (p[i] - 128.0) * (p[i] - 128.0);
      best = std::max(best, e / frame);
    }
    const double db = best > 0 ? 10 * std::log10(best / (127.0 * 127.0)) : -99;
    if (db < -40) silent_units.push_back(r.name);
    if (r.length < 550) short_units.push_back(r.name);  // under 50 ms
    const bool has_vowel = r.name.find_first_of("AEIOU", 1) != std::string::npos;
    if (has_vowel && db < quietest) quietest = db, quietest_name = r.name;
    if (has_vowel && db > loudest) loudest = db, loudest_name = r.name;
    if (!whole_units.count(r.name)) unused.push_back(r.name);
  }
  std::printf("set %s: %zu units; never asked for whole by these words: %zu:", set.c_str(), records.size(),
              unused.size());
  for (const auto& n : unused) std::printf(" %s", n.c_str());
  std::printf("\n");
  std::printf("largest distance from the zero line at a unit's edge (a join): %d\n", worst_edge);
  std::printf("loudness of units with a vowel (loudest 20 ms): %.1f dB (%s) to %.1f dB (%s)\n", quietest,
              quietest_name.c_str(), loudest, loudest_name.c_str());
  std::printf("silent units (loudest 20 ms under -40 dB):");
  for (const auto& n : silent_units) std::printf(" %s", n.c_str());
  std::printf("\nunits under 50 ms:");
  for (const auto& n : short_units) std::printf(" %s", n.c_str());
  std::printf("\n");
  return words_missing == 0 ? 0 : 3;
}
