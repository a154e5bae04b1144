// marelacheck: how well the Marela voice's diphone database covers what its text
// side asks of it. Every word of the word lists (UTF-8, one a line; default
// /usr/share/dict/brazilian) is taken through the whole text side, fillers
// included, and each pair of neighbouring phonemes of the synthesizer lines is
// looked up in the database. Prints how many words reach a missing diphone and
// the missing pairs, most frequent first; exits 3 when any is missing.
//
//   marelacheck [-d DATA_DIR] [--database PATH] [WORDLIST...]
//   marelacheck --pairs [-d DATA_DIR] [WORDLIST...]
//
// With --pairs, prints instead the pairs the transcription of the words makes,
// within words and from any word's last phoneme to any word's first, sorted: the
// list of pairs the language uses, from which the database is built
// (data/marelatts/pairs.txt).
#include <algorithm>
#include <cstdio>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "engines/marela/uttsEtapas.h"
#include "engines/marela/uttsPortug.h"
#include "mbrola/diphone_db.h"
#include "platform/cp1252.h"
#include "platform/fileops.h"
#include "platform/paths.h"

namespace {

using Pair = std::pair<std::string, std::string>;

// The phoneme name of a line: its first word, without the stress marks.
std::string PhonemeName(const std::string& line) {
  std::size_t b = 0;
  while (b < line.size() && (line[b] == '>' || line[b] == '\xA8')) ++b;
  std::size_t e = b;
  while (e < line.size() && line[e] != ' ' && line[e] != '\t') ++e;
  return line.substr(b, e - b);
}

// The phoneme names of synthesizer lines: every line but the empty ones and the
// word lines (";").
std::vector<std::string> SynthesizerPhonemes(const uttsTexto::Lines& lines) {
  std::vector<std::string> names;
  for (const std::string& line : lines)
    if (!line.empty() && line[0] != ';') names.push_back(PhonemeName(line));
  return names;
}

bool ForEachWord(const std::vector<std::string>& lists, auto&& each) {
  for (const std::string& path : lists) {
    std::ifstream in(path);
    if (!in) {
      std::fprintf(stderr, "marelacheck: cannot read %s\n", path.c_str());
      return false;
    }
    for (std::string w; std::getline(in, w);) {
      if (!w.empty() && w.back() == '\r') w.pop_back();
      if (!w.empty()) each(platform::Utf8ToCp1252(w));
    }
  }
  return true;
}

int PrintPairs(const std::vector<std::string>& lists) {
  std::set<Pair> pairs;
  std::set<std::string> initials, finals;
  const bool read = ForEachWord(lists, [&](const std::string& word) {
    const uttsTexto::Lines lines = uttsPortug::TranscribeItems({"555|" + word});
    std::vector<std::string> names;
    for (std::size_t i = 1; i + 1 < lines.size(); ++i)  // between the item line and the final "__"
      if (!lines[i].empty() && lines[i][0] != ';') names.push_back(PhonemeName(lines[i]));
    if (names.empty()) return;
    initials.insert(names.front());
    finals.insert(names.back());
    for (std::size_t i = 1; i < names.size(); ++i) pairs.insert({names[i - 1], names[i]});
  });
  if (!read) return 1;
  for (const std::string& f : finals)
    for (const std::string& i : initials) pairs.insert({f, i});
  for (const auto& [a, b] : pairs) std::printf("%s %s\n", a.c_str(), b.c_str());
  return 0;
}

int CheckCoverage(const std::vector<std::string>& lists, const std::string& database) {
  mbrola_db::Database db;
  std::string why;
  if (!mbrola_db::ReadDatabase(database, db, why)) {
    std::fprintf(stderr, "marelacheck: %s: %s\n", database.c_str(), why.c_str());
    return 1;
  }
  long words = 0, words_missing = 0, pairs = 0;
  std::map<Pair, long> missing;
  std::map<Pair, std::string> example;
  const bool read = ForEachWord(lists, [&](const std::string& word) {
    ++words;
    const std::vector<std::string> names =
        SynthesizerPhonemes(uttsEtapas::TextToSynthesizerLines(word, uttsEtapas::DurationFactor(0), uttsEtapas::PitchFactor(0)));
    bool bad = false;
    for (std::size_t i = 1; i < names.size(); ++i) {
      ++pairs;
      if (mbrola_db::FindDiphone(db, names[i - 1], names[i]) >= 0) continue;
      const Pair p{names[i - 1], names[i]};
      if (missing[p]++ == 0) example[p] = platform::Cp1252ToUtf8(word);
      bad = true;
    }
    if (bad) ++words_missing;
  });
  if (!read) return 1;
  std::printf("words: %ld; phoneme pairs: %ld; words reaching a missing diphone: %ld; missing pairs: %zu\n", words,
              pairs, words_missing, missing.size());
  std::vector<std::pair<long, Pair>> top;
  for (const auto& [p, n] : missing) top.push_back({n, p});
  std::sort(top.begin(), top.end(), [](const auto& x, const auto& y) { return x.first != y.first ? x.first > y.first : x.second < y.second; });
  for (const auto& [n, p] : top)
    std::printf("  missing %s-%s %ld (as in \"%s\")\n", p.first.c_str(), p.second.c_str(), n, example[p].c_str());
  return missing.empty() ? 0 : 3;
}

}  // namespace

int main(int argc, char** argv) {
  std::string dir, database;
  bool pairs = false;
  std::vector<std::string> lists;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "-d" && i + 1 < argc) {
      dir = argv[++i];
    } else if (a == "--database" && i + 1 < argc) {
      database = argv[++i];
    } else if (a == "--pairs") {
      pairs = true;
    } else if (!a.empty() && a[0] == '-') {
      std::fprintf(stderr, "usage: marelacheck [--pairs] [-d DATA_DIR] [--database PATH] [WORDLIST...]\n");
      return 2;
    } else {
      lists.push_back(a);
    }
  }
  if (lists.empty()) lists.push_back("/usr/share/dict/brazilian");
  platform::InitPaths();
  if (dir.empty()) dir = platform::JoinPath(platform::DataRoot(), "marelatts");
  if (database.empty()) database = platform::JoinPath(dir, "br4");
  const std::string error = uttsEtapas::LoadTextData(uttsEtapas::DataFilesIn(dir));
  if (!error.empty()) {
    std::fprintf(stderr, "marelacheck: %s (%s)\n", platform::Cp1252ToUtf8(error).c_str(), dir.c_str());
    return 1;
  }
  const int code = pairs ? PrintPairs(lists) : CheckCoverage(lists, database);
  uttsEtapas::FreeTextData();
  return code;
}
