// `kelbris --verificar` as scripts run it: the real program, no terminal, on
// fixture decks with known faults; its output, its JSON read back by Python,
// and its exit statuses.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support/deck_parts.h"
#include "support/run_program.h"
#include "support/tiny_voice.h"

namespace {

namespace fs = std::filesystem;
using namespace deck_parts;
using presentation_test::FixtureDeck;
using presentation_test::SlideXml;
using Args = std::vector<std::string>;

// Each test starts with a fresh directory holding a small voice and two decks, one without faults
// and one with known faults, and runs the built program on them as a separate process. What is
// checked is what a script sees: the exit status and the output.
class CheckRun : public ::testing::Test {
 protected:
  void SetUp() override {
    // Used as a prefix: file names are appended to dir_ directly, without adding a separator.
    dir_ = decks_.File("");
    // Reading times need a voice to measure with. It is written to the directory that Kelbris
    // passes as TALIXA_WINDIR, so the result does not hang on what is installed on the machine.
    test_support::WriteTinyVoice(dir_, {"$A", "$E", "$I", "$O", "$U"}, 2000);
    FixtureDeck clean;
    clean.slides = {{"slide1.xml", SlideXml(Title(2, "Vendas") + Body(3, {"Norte", "Sul"})), ""},
                    {"slide2.xml", SlideXml(Title(2, "Foto") + Picture(3, "A equipe reunida")), ""}};
    clean_ = presentation_test::Write(decks_, "limpa.pptx", clean);
    FixtureDeck faulty;
    // Slides 2 and 3 hold two faults each and slide 4 holds one: 5 findings in 3 slides. Slides 1
    // and 5 must stay silent; slide 5 advances after 600000 ms, ten minutes, which shows that an
    // automatic advance is no fault in itself.
    faulty.slides = {
        {"slide1.xml", SlideXml(Title(2, "Vendas") + Body(3, {"Norte"})), ""},
        {"slide2.xml", SlideXml(Body(3, {"Norte"}) + Picture(4, "")), ""},
        {"slide3.xml", SlideXml(Title(2, "Tabela") + Table(3, {{"a", "b"}}), "show=\"0\""), ""},
        {"slide4.xml",
         SlideXml(Title(2, "Vendas do ano") + Body(3, {"Aumentamos as vendas em todas as regiões do país"}), "",
                  Advance(100)),
         ""},
        {"slide5.xml", SlideXml(Title(2, "Tempo de sobra") + Body(3, {"Norte"}), "", Advance(600000)), ""},
    };
    faulty_ = presentation_test::Write(decks_, "falhas.pptx", faulty);
  }

  // The program's path goes first and the test's arguments follow unchanged. The trace file sits
  // in the test's own directory, so a test can read afterwards what the program sent to the voice.
  test_support::ProgramResult Kelbris(const Args& args) {
    Args argv = {std::string(KELBRIS_BUILD_DIR) + "/bin/kelbris"};
    argv.insert(argv.end(), args.begin(), args.end());
    return test_support::RunProgram(argv, {{"TALIXA_WINDIR", dir_}, {"TALIXA_TRACE", dir_ + "trace.txt"}}, "", 60000,
                                    dir_);
  }

  presentation_test::TempDir decks_;
  std::string dir_, clean_, faulty_;
};

TEST_F(CheckRun, ACleanDeckGivesZeroAndTheSummaryAlone) {
  const auto r = Kelbris({"--verificar", clean_});
  EXPECT_EQ(r.status, 0) << r.output;
  // Compared whole, so any extra line, such as a warning about the voice or the timings, fails the
  // test too.
  EXPECT_EQ(r.output, "2 slides verificados: nada encontrado.\n");
}

TEST_F(CheckRun, FaultsAreWrittenSlideBySlideAndGiveOne) {
  // Findings alone give status 1; the run itself succeeded. This lets a script tell a faulty deck
  // from wrong usage (2) and from an unreadable file (3).
  const auto r = Kelbris({"--verificar", "--audio", "null", faulty_});
  EXPECT_EQ(r.status, 1) << r.output;
  std::vector<std::string> lines;
  // Cuts the output at each newline. Text after the last newline would not become a line, so the
  // count of 6, five findings and the summary, takes a final newline for granted.
  for (std::size_t begin = 0, end; (end = r.output.find('\n', begin)) != std::string::npos; begin = end + 1)
    lines.push_back(r.output.substr(begin, end - begin));
  ASSERT_EQ(lines.size(), 6u) << r.output;
  EXPECT_EQ(lines[0], "Slide 2: sem título");
  EXPECT_EQ(lines[1], "Slide 2: figura sem texto alternativo (Picture 4)");
  EXPECT_EQ(lines[2], "Slide 3: slide oculto: a apresentação o pula");
  EXPECT_EQ(lines[3], "Slide 3: tabela (Table 3), lida célula por célula");
  // The reading time comes from the voice's units: a line of words takes seconds.
  const std::string timing = "Slide 4: avanço automático em 0,1 segundos, mas a voz leva cerca de ";
  // Only the beginning is compared, since the measured seconds depend on the voice. The advance of
  // 100 ms appears as "0,1", with a decimal comma.
  EXPECT_EQ(lines[4].rfind(timing, 0), 0u) << lines[4];
  // The search starts after the prefix, so the closing words must come behind the measured number.
  EXPECT_NE(lines[4].find(" segundos para ler o slide", timing.size()), std::string::npos) << lines[4];
  EXPECT_EQ(lines[5], "5 slides verificados: 5 achados em 3 slides.");
  // Without a terminal nothing is spoken: no sound, no console.
  std::ifstream trace(dir_ + "trace.txt");
  // The extra parentheses around the first argument keep the line from being read as a function
  // declaration.
  const std::string heard((std::istreambuf_iterator<char>(trace)), std::istreambuf_iterator<char>());
  EXPECT_EQ(heard.find("speak"), std::string::npos) << heard;
}

TEST_F(CheckRun, TheJsonReadsBackWithPython) {
  // Here the format is joined with "=", and at the end of this test it is a separate argument;
  // both spellings must work.
  const auto r = Kelbris({"--verificar", "--formato=json", faulty_});
  EXPECT_EQ(r.status, 1) << r.output;
  // The script checks the values with its own assertions, and a failed one ends Python with a
  // nonzero status. The accented letter is written as an escape for Python to resolve, which keeps
  // the script plain ASCII whatever the locale.
  const std::string script =
      "import json, sys\n"
      "d = json.load(sys.stdin)\n"
      "assert d['format'] == 1 and d['slide_count'] == 5 and d['finding_count'] == 5, d\n"
      "assert d['timings_checked'] is True and d['damaged'] is False and d['truncated'] is False\n"
      "assert d['file'].endswith('falhas.pptx')\n"
      "for s in d['slides']:\n"
      "    print(s['number'], ' '.join(f['code'] for f in s['findings']))\n"
      "t = d['slides'][3]['findings'][0]\n"
      "assert t['advance_seconds'] == 0.1 and t['reading_seconds'] > 1, t\n"
      "assert d['slides'][1]['findings'][0]['message'] == 'sem t\\u00edtulo'\n";
  // The program's output goes to Python as standard input. env exits with 127 when it cannot find
  // the command, which is how a missing python3 is told from a failing script.
  const auto py = test_support::RunProgram({"/usr/bin/env", "python3", "-c", script}, {}, r.output);
  if (py.status == 127) GTEST_SKIP() << "python3 is not installed";
  EXPECT_EQ(py.status, 0) << py.output << r.output;
  // A slide without findings prints its number, the separating blank and an empty string, hence
  // the blank after 1 and 5.
  EXPECT_EQ(py.output,
            "1 \n"
            "2 no-title picture-without-description\n"
            "3 hidden-slide table\n"
            "4 timing-too-short\n"
            "5 \n");
  const auto clean = Kelbris({"--verificar", "--formato", "json", clean_});
  EXPECT_EQ(clean.status, 0);
  EXPECT_EQ(clean.output.front(), '{');
}

// Each row breaks one rule of the command line, most of them with a readable deck, so the status
// can only come from the usage. With "--formato=" the value is empty, and the message shows two
// blanks where it would stand.
TEST_F(CheckRun, BadUsageGivesTwo) {
  const struct {
    Args args;
    std::string message;
  } cases[] = {
      {{"--verificar"}, "kelbris: falta o arquivo a verificar\n"},
      {{"--verificar", "--formato", "xml", clean_}, "kelbris: formato desconhecido: xml (use texto ou json)\n"},
      {{"--verificar", "--formato=", clean_}, "kelbris: formato desconhecido:  (use texto ou json)\n"},
      {{"--formato", "json", clean_}, "kelbris: a opção --formato vale só com --verificar\n"},
      {{"--verificar", clean_, faulty_}, "kelbris: argumento a mais: " + faulty_ + "\n"},
      {{"--verificar", "--bogus", clean_}, "kelbris: opção desconhecida: --bogus\n"},
      {{"--verificar", clean_, "--formato"}, "kelbris: falta o valor de --formato\n"},
      {{"--verificar=sim", clean_}, "kelbris: a opção --verificar não leva valor\n"},
  };
  for (const auto& c : cases) {
    const auto r = Kelbris(c.args);
    EXPECT_EQ(r.status, 2) << ::testing::PrintToString(c.args) << r.output;
    // The message has to open the output; further text may follow it.
    EXPECT_EQ(r.output.rfind(c.message, 0), 0u) << ::testing::PrintToString(c.args) << r.output;
  }
}

TEST_F(CheckRun, AFileThatCannotBeReadGivesThreeAndSaysWhy) {
  // The stream is a temporary that closes at the end of the statement, so the text is on disk
  // before the program runs.
  std::ofstream(dir_ + "lixo.pptx") << "isto não é uma apresentação";
  // A directory with a deck's name: it exists, so it must get another reason than the missing
  // file.
  fs::create_directories(dir_ + "pasta.pptx");
  const struct {
    std::string file;
    std::string message;
  } cases[] = {
      {dir_ + "nada.pptx", "kelbris: não foi possível ler " + dir_ + "nada.pptx: arquivo inexist"},
      {dir_ + "pasta.pptx", "kelbris: não foi possível ler " + dir_ + "pasta.pptx: não é um arqu"},
      {dir_ + "lixo.pptx", "kelbris: não foi possível ler " + dir_ + "lixo.pptx: "},
  };
  for (const auto& c : cases) {
    // The error is the same plain message in both formats; asking for JSON does not wrap it.
    for (const char* format : {"texto", "json"}) {
      const auto r = Kelbris({"--verificar", "--formato", format, c.file});
      EXPECT_EQ(r.status, 3) << c.file << r.output;
      EXPECT_EQ(r.output.rfind(c.message, 0), 0u) << r.output;
      // For lixo.pptx the expected text stops at the colon, so more than two further characters
      // are required: a bare newline would not count as a reason.
      EXPECT_GT(r.output.size(), c.message.size() + 2) << r.output;  // the reason, after the file's name
    }
  }
  if (geteuid() != 0) {  // root reads any file
    chmod(clean_.c_str(), 0);
    const auto r = Kelbris({"--verificar", clean_});
    EXPECT_EQ(r.status, 3) << r.output;
    // EXPECT does not leave the test on failure, so the file's mode is restored in either case.
    chmod(clean_.c_str(), 0644);
  }
}

}  // namespace
