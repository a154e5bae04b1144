// The check's report as plain lines, spoken lines and JSON.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/cp1252.h"
#include "reader/check.h"

namespace {

using kelbris::check::Code;
using kelbris::check::Finding;
using kelbris::check::Report;
using Lines = std::vector<std::string>;

// Findings hold their messages in CP1252, while the literals here are UTF-8, so the text is
// converted on the way in. Only code and message are given; the remaining fields keep their
// defaults, and a timing finding sets its seconds afterwards.
Finding Make(Code code, const std::string& utf8_message) { return {code, platform::Utf8ToCp1252(utf8_message)}; }

// The report shared by the plain and JSON tests: a slide with no findings, one with two and one
// with one, so 3 findings in 2 slides. The table's name holds quotes and a backslash, which plain
// lines must leave alone and JSON must escape.
Report Sample() {
  Report r;
  r.file = "aula.pptx";
  r.timings_checked = true;
  r.slides = {
      {1, {}},
      {2, {Make(Code::kNoTitle, "sem título"), Make(Code::kTable, "tabela (T \"a\\b\"), lida célula por célula")}},
      {3, {}}};
  // The message is fixed text and does not follow from the two numbers set below; those appear
  // only as separate fields in the JSON.
  Finding timing = Make(Code::kTimingTooShort, "avanço automático em 2 segundos, mas a voz leva cerca de 6,5 segundos");
  timing.advance_seconds = 2;
  timing.reading_seconds = 6.5;
  r.slides[2].findings.push_back(timing);
  return r;
}

// Slide 1 has no findings and gets no line of its own, yet it still counts among the 3 slides of
// the summary. The expected text is UTF-8, so the messages are converted back from CP1252 on
// output.
TEST(CheckOutput, PlainLinesGiveTheSlideFirstThenTheSummary) {
  EXPECT_EQ(kelbris::check::PlainLines(Sample()),
            (Lines{"Slide 2: sem título", "Slide 2: tabela (T \"a\\b\"), lida célula por célula",
                   "Slide 3: avanço automático em 2 segundos, mas a voz leva cerca de 6,5 segundos",
                   "3 slides verificados: 3 achados em 2 slides."}));
}

// One report is altered step by step, so each expected line differs from the one before only by
// what was just set.
TEST(CheckOutput, TheSummarySaysWhatWasFoundAndWhatCouldNotBeChecked) {
  Report r;
  EXPECT_EQ(kelbris::check::SummaryLine(r), "Nenhum slide verificado: a apresentação não tem slides.");
  r.timings_checked = true;
  r.slides = {{1, {}}};
  EXPECT_EQ(kelbris::check::SummaryLine(r), "1 slide verificado: nada encontrado.");
  r.slides[0].findings.push_back(Make(Code::kNoTitle, "sem título"));
  EXPECT_EQ(kelbris::check::SummaryLine(r), "1 slide verificado: 1 achado em 1 slide.");
  // All three conditions are set at once to fix the order of their clauses, damaged, truncated,
  // then timings, and the semicolons that join them to the counts.
  r.damaged = true;
  r.truncated = true;
  r.timings_checked = false;
  EXPECT_EQ(kelbris::check::SummaryLine(r),
            "1 slide verificado: 1 achado em 1 slide; o arquivo está danificado e foi lido até onde foi possível; a "
            "apresentação é grande demais e parte dela foi omitida; os tempos automáticos não foram verificados, "
            "porque a voz da TALIXA não pôde ser iniciada.");
}

// Lines come in as UTF-8 and leave as CP1252 for the voice, hence the conversion before comparing.
// The respelling keeps the case of the first letter and reaches into the plural, "slides" to
// "sláides", but an incomplete "Slid" stays as it is.
TEST(CheckOutput, SlideIsSpokenThePortugueseWay) {
  const struct {
    std::string line, spoken;
  } cases[] = {
      {"Slide 3: sem título", "Sláide 3: sem título"},
      {"2 slides verificados: nada encontrado.", "2 sláides verificados: nada encontrado."},
      {"slide oculto", "sláide oculto"},
      {"Slid", "Slid"},
  };
  for (const auto& c : cases) EXPECT_EQ(platform::Cp1252ToUtf8(kelbris::check::SpokenLine(c.line)), c.spoken);
}

TEST(CheckOutput, JsonStringsAreEscaped) {
  const struct {
    std::string in, out;
  } cases[] = {
      {"plain", "\"plain\""},
      {"a\"b\\c", "\"a\\\"b\\\\c\""},
      {"l1\nl2\r\t", "\"l1\\nl2\\r\\t\""},
      {std::string("\x01\x1f\x7f", 3), "\"\\u0001\\u001f\\u007f\""},
      {"ação", "\"ação\""},
      {"bad\xff", "\"bad\xEF\xBF\xBD\""},  // invalid UTF-8 (a file name) as U+FFFD
  };
  for (const auto& c : cases) EXPECT_EQ(kelbris::check::JsonString(c.in), c.out) << c.in;
}

// The whole text is compared, so key order, indentation and commas are part of the contract. Only
// the timing finding carries the two seconds fields, and whole seconds keep a decimal: 2 is
// written as 2.0.
TEST(CheckOutput, TheJsonDocumentListsEverySlide) {
  EXPECT_EQ(kelbris::check::JsonReport(Sample()),
            "{\n"
            "  \"format\": 1,\n"
            "  \"file\": \"aula.pptx\",\n"
            "  \"slide_count\": 3,\n"
            "  \"finding_count\": 3,\n"
            "  \"damaged\": false,\n"
            "  \"truncated\": false,\n"
            "  \"timings_checked\": true,\n"
            "  \"summary\": \"3 slides verificados: 3 achados em 2 slides.\",\n"
            "  \"slides\": [\n"
            "    {\"number\": 1, \"findings\": []},\n"
            "    {\"number\": 2, \"findings\": [\n"
            "      {\"code\": \"no-title\", \"message\": \"sem título\"},\n"
            "      {\"code\": \"table\", \"message\": \"tabela (T \\\"a\\\\b\\\"), lida célula por célula\"}\n"
            "    ]},\n"
            "    {\"number\": 3, \"findings\": [\n"
            "      {\"code\": \"timing-too-short\", \"message\": \"avanço automático em 2 segundos, mas a voz leva "
            "cerca de 6,5 segundos\", \"advance_seconds\": 2.0, \"reading_seconds\": 6.5}\n"
            "    ]}\n"
            "  ]\n"
            "}\n");
  // With no slides the array closes on the same line, with no line break between its brackets.
  Report empty;
  EXPECT_NE(kelbris::check::JsonReport(empty).find("\"slides\": []\n}\n"), std::string::npos);
}

// Scripts read these names from the JSON, so changing one breaks them. The two lists pair up by
// position; a new code needs an entry in both.
TEST(CheckOutput, EveryCodeHasItsOwnName) {
  const Code codes[] = {
      Code::kHiddenSlide, Code::kNoTitle,      Code::kPictureWithoutDescription, Code::kChartWithoutDescription,
      Code::kTable,       Code::kEmptyTextBox, Code::kTextOnlyInBuilds,          Code::kTimingTooShort};
  std::vector<std::string> names;
  for (const Code c : codes) names.emplace_back(kelbris::check::CodeName(c));
  EXPECT_EQ(names, (Lines{"hidden-slide", "no-title", "picture-without-description", "chart-without-description",
                          "table", "empty-text-box", "text-only-in-builds", "timing-too-short"}));
}

}  // namespace
