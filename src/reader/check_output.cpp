// The check before presenting: its report as plain lines, as spoken lines and as JSON.
#include <cstdio>
#include <string>
#include <vector>

#include "platform/cp1252.h"
#include "platform/cp1252_literal.h"
#include "reader/check.h"

namespace kelbris::check {

using namespace platform::literals;

namespace {

// Only exactly 1 takes the singular, so 0 is written with the plural.
std::string Counted(int n, const char* one, const char* many) {
  return std::to_string(n) + " " + (n == 1 ? one : many);
}

}  // namespace

// One main clause, then a "; ..." clause for each limit on the check, then the full stop. Twelve
// slides with three findings on two of them give "12 slides verificados: 3 achados em 2 slides."
// The literals are plain UTF-8, unlike the CP1252 messages of the findings.
std::string SummaryLine(const Report& report) {
  const int slides = static_cast<int>(report.slides.size());
  const int found = report.FindingCount();
  std::string line;
  // Tested first, or an empty deck would be told as checked with nothing found.
  if (slides == 0)
    line = "Nenhum slide verificado: a apresentação não tem slides";
  else if (found == 0)
    line = Counted(slides, "slide verificado", "slides verificados") + ": nada encontrado";
  else
    line = Counted(slides, "slide verificado", "slides verificados") + ": " + Counted(found, "achado", "achados") +
           " em " + Counted(report.SlidesWithFindings(), "slide", "slides");
  if (report.damaged) line += "; o arquivo está danificado e foi lido até onde foi possível";
  if (report.truncated) line += "; a apresentação é grande demais e parte dela foi omitida";
  if (!report.timings_checked && slides > 0)
    line += "; os tempos automáticos não foram verificados, porque a voz da TALIXA não pôde ser iniciada";
  return line + ".";
}

// Slides without findings give no line, but the summary is always last, so the result is never
// empty.
std::vector<std::string> PlainLines(const Report& report) {
  std::vector<std::string> lines;
  for (const SlideReport& slide : report.slides)
    for (const Finding& f : slide.findings)
      lines.push_back("Slide " + std::to_string(slide.number) + ": " + platform::Cp1252ToUtf8(f.message));
  lines.push_back(SummaryLine(report));
  return lines;
}

std::string SpokenLine(std::string_view utf8_line) {
  // Converted first, so that the CP1252 literal added below is in the same encoding as the rest.
  const std::string text = platform::Utf8ToCp1252(utf8_line);
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    // "slide" in Portuguese speech is "sláide"; the translator would say it as written.
    if ((text[i] == 'S' || text[i] == 's') && text.compare(i + 1, 4, "lide") == 0) {
      out += text[i];
      out += "láide"_cp1252;
      // Skips "lide"; the loop's own step passes the first letter.
      i += 4;
    } else {
      out += text[i];
    }
  }
  return out;
}

std::string JsonString(std::string_view utf8) {
  const std::string valid = platform::ValidUtf8(utf8);
  std::string out = "\"";
  for (const char ch : valid) {
    // Without the cast, bytes from 80 hex up would be negative where char is signed, and would be
    // escaped as control characters. As unsigned they pass through and keep UTF-8 letters whole.
    const auto c = static_cast<unsigned char>(ch);
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      case '\b': out += "\\b"; break;
      case '\f': out += "\\f"; break;
      default:
        if (c < 0x20 || c == 0x7F) {
          char escaped[8];
          std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
          out += escaped;
        } else {
          out += ch;
        }
    }
  }
  return out + "\"";
}

namespace {

// One decimal, as the timings are rounded: 2 becomes 2.0. A decimal comma from the locale would
// break the JSON.
std::string JsonNumber(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.1f", value);
  std::string out = text;
  for (char& c : out)
    if (c == ',') c = '.';  // whatever the locale says
  return out;
}

const char* JsonBool(bool value) { return value ? "true" : "false"; }

}  // namespace

std::string JsonReport(const Report& report) {
  std::string out = "{\n";
  out += "  \"format\": 1,\n";
  out += "  \"file\": " + JsonString(report.file) + ",\n";
  out += "  \"slide_count\": " + std::to_string(report.slides.size()) + ",\n";
  out += "  \"finding_count\": " + std::to_string(report.FindingCount()) + ",\n";
  out += std::string("  \"damaged\": ") + JsonBool(report.damaged) + ",\n";
  out += std::string("  \"truncated\": ") + JsonBool(report.truncated) + ",\n";
  out += std::string("  \"timings_checked\": ") + JsonBool(report.timings_checked) + ",\n";
  out += "  \"summary\": " + JsonString(SummaryLine(report)) + ",\n";
  out += "  \"slides\": [";
  bool first_slide = true;
  for (const SlideReport& slide : report.slides) {
    // The separator is written before an element, so none is left hanging after the last.
    out += first_slide ? "\n" : ",\n";
    first_slide = false;
    out += "    {\"number\": " + std::to_string(slide.number) + ", \"findings\": [";
    bool first = true;
    for (const Finding& f : slide.findings) {
      out += first ? "\n" : ",\n";
      first = false;
      // The code goes in without escaping, as the names from CodeName hold only letters and
      // hyphens; the message needs conversion and escaping.
      out += std::string("      {\"code\": \"") + CodeName(f.code) +
             "\", \"message\": " + JsonString(platform::Cp1252ToUtf8(f.message));
      if (f.code == Code::kTimingTooShort)
        out += ", \"advance_seconds\": " + JsonNumber(f.advance_seconds) +
               ", \"reading_seconds\": " + JsonNumber(f.reading_seconds);
      out += "}";
    }
    // If first is still true there were no findings, and the array closes on the same line as [].
    out += first ? "]}" : "\n    ]}";
  }
  out += first_slide ? "]\n}\n" : "\n  ]\n}\n";
  return out;
}

}  // namespace kelbris::check
