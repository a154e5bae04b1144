// Loading the prosody configuration file: durations, key words, intonation
// patterns and pitch levels, with a message for every line that is wrong.
#include <algorithm>
#include <string>
#include <string_view>

#include "engines/marela/uttsProsodia.h"
#include "engines/marela/uttsProsodia_internal.h"
#include "platform/cp1252_literal.h"

namespace uttsProsodia {

using namespace platform::literals;
using internal::ParseInt;
using internal::Prosodia;
using internal::Show;

namespace {

constexpr std::string_view kDurationHeader = "[DURAÇÃO]"_cp1252;
constexpr std::string_view kKeyWordHeader = "[CHAVES]"_cp1252;
constexpr std::string_view kPatternHeader = "[PROSÓDIA]"_cp1252;

// The lines of a section that carry data (trimmed; empty lines and comments
// beginning with "*" or ";" left out), or false when its header is not in the
// file. The section ends at the next line beginning with "[".
bool FindSection(const Lines& file, std::string_view header, Lines& section) {
  section.clear();
  auto it = std::find_if(file.begin(), file.end(),
                         [&](const std::string& line) { return uttsTexto::Trim(line) == header; });
  if (it == file.end()) return false;
  for (++it; it != file.end(); ++it) {
    std::string line = uttsTexto::Trim(*it);
    if (!line.empty() && line[0] == '[') break;
    if (line.empty() || line[0] == '*' || line[0] == ';') continue;
    section.push_back(std::move(line));
  }
  return true;
}

// Durations: "name = ms". A line without "=" stops the loading.
bool LoadDurations(const Lines& section) {
  auto& table = Prosodia().durations;
  for (const std::string& line : section) {
    const std::size_t eq = line.find('=');
    if (eq == std::string::npos) {
      Show(std::string("Configuração da prosódia: fonema errado: "_cp1252) + line);
      return false;
    }
    internal::DurationEntry entry;
    entry.name = uttsTexto::Trim(std::string_view(line).substr(0, eq)).substr(0, 2);
    if (!ParseInt(std::string_view(line).substr(eq + 1), 0, 10000, entry.ms)) {
      Show(std::string("Configuração da prosódia: fonema errado: "_cp1252) + line);
      entry.ms = 100;
    }
    if (table.size() < kMaxDurations) table.push_back(std::move(entry));
  }
  return true;
}

// Key words: "word = code". A line without "=" stops the loading; a line with an
// empty word or a code shorter than two characters would make items the later
// stages misread, so it is reported and skipped.
bool LoadKeyWords(const Lines& section) {
  auto& table = Prosodia().key_words;
  for (const std::string& line : section) {
    const std::size_t eq = line.find('=');
    const std::string message = std::string("Configuração da prosódia: chave errada: "_cp1252) + line;
    if (eq == std::string::npos) {
      Show(message);
      return false;
    }
    TChave entry;
    entry.word = uttsTexto::ToUpper(uttsTexto::Trim(std::string_view(line).substr(0, eq)));
    entry.code = uttsTexto::ToUpper(uttsTexto::Trim(std::string_view(line).substr(eq + 1))).substr(0, 2);
    if (entry.word.empty() || entry.code.size() < 2) {
      Show(message);
      continue;
    }
    if (table.size() < kMaxKeyWords) table.push_back(std::move(entry));
  }
  // Stable, so that among equal words the first in file order is found.
  std::stable_sort(table.begin(), table.end(),
                   [](const TChave& a, const TChave& b) { return a.word < b.word; });
  return true;
}

void ShowPitchError(const std::string& line) {
  Show(std::string("Configuração da prosódia: altura errada: "_cp1252) + line);
}

// "TABHERTZ=" followed by ten comma-separated levels for the digits 0 to 9. The
// good values before the first bad one are taken; a line that is not exactly ten
// good values is reported.
void LoadPitchLevels(const std::string& line, std::string_view values) {
  auto& levels = Prosodia().pitch_levels;
  std::size_t count = 0;
  bool good = true;
  while (good) {
    const std::size_t comma = values.find(',');
    int level = 0;
    if (count == levels.size() || !ParseInt(values.substr(0, comma), 0, 1000, level)) {
      good = false;
      break;
    }
    levels[count++] = level;
    if (comma == std::string_view::npos) break;
    values.remove_prefix(comma + 1);
  }
  if (!good || count != levels.size()) ShowPitchError(line);
}

// "previous|this|next = pattern". A line without "=" stops the loading. Patterns
// are made exactly three characters, as the later stages read them by position:
// longer ones are cut, shorter ones filled up with the neutral level "5".
bool LoadPatternLine(const std::string& line) {
  const std::size_t eq = line.find('=');
  if (eq == std::string::npos) {
    Show(std::string("Configuração da prosódia: chave errada: "_cp1252) + line);
    return false;
  }
  TProsodia entry;
  std::string* fields[] = {&entry.previous, &entry.self, &entry.next};
  std::string_view classes = std::string_view(line).substr(0, eq);
  for (std::string* field : fields) {
    const std::size_t bar = classes.find('|');
    *field = uttsTexto::Trim(classes.substr(0, bar)).substr(0, 3);
    if (bar == std::string_view::npos) break;
    classes.remove_prefix(bar + 1);
  }
  entry.pattern = uttsTexto::Trim(std::string_view(line).substr(eq + 1));
  if (entry.pattern.size() != 3) {
    Show(std::string("Configuração da prosódia: padrão errado: "_cp1252) + line);
    entry.pattern.resize(3, '5');
  }
  auto& table = Prosodia().patterns;
  if (table.size() < kMaxPatterns) table.push_back(std::move(entry));
  return true;
}

bool LoadPatterns(const Lines& section) {
  for (const std::string& raw : section) {
    const std::string line = uttsTexto::ToUpper(raw);
    const std::string_view view(line);
    if (view.starts_with("HERTZ=")) {
      int hertz = 0;
      if (ParseInt(view.substr(6), 1, 1000, hertz)) {
        Prosodia().base_hertz = hertz;
      } else {
        ShowPitchError(line);
      }
    } else if (view.starts_with("TABHERTZ=")) {
      LoadPitchLevels(line, view.substr(9));
    } else if (!LoadPatternLine(line)) {
      return false;
    }
  }
  return true;
}

}  // namespace

bool LoadProsodyConfig(const std::string& path) {
  auto& state = Prosodia();
  state.durations.clear();
  state.key_words.clear();
  state.patterns.clear();
  state.base_hertz = 230;
  state.pitch_levels.fill(0);

  Lines file;
  if (!internal::ReadBoundedLines(path, file)) {
    Show(std::string("Configuração da prosódia não foi achada"_cp1252));
    return false;
  }
  Lines section;
  if (!FindSection(file, kDurationHeader, section)) {
    Show(std::string("Duração dos difones errada ou ausente"_cp1252));
    return false;
  }
  if (!LoadDurations(section)) return false;
  if (!FindSection(file, kKeyWordHeader, section)) {
    Show(std::string("Prosódia: palavras chaves ausentes"_cp1252));
    return false;
  }
  if (!LoadKeyWords(section)) return false;
  if (!FindSection(file, kPatternHeader, section)) {
    Show(std::string("Prosódia: especificações ausentes"_cp1252));
    return false;
  }
  return LoadPatterns(section);
}

}  // namespace uttsProsodia
