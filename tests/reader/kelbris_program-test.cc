// kelbris as a user runs it: the real program on small decks, speaking through
// a tiny voice made here, observed through the audible-event trace (which also
// names each item as it is presented) and the screen it shows at the end.
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "support/process_state.h"
#include "support/deck_parts.h"
#include "support/run_program.h"
#include "support/tiny_voice.h"

namespace {

namespace fs = std::filesystem;
using namespace deck_parts;
using presentation_test::FixtureDeck;
using presentation_test::SlideXml;
using Lines = std::vector<std::string>;

class KelbrisProgram : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = decks_.File("");
    // A few units, so that words take time to say.
    test_support::WriteTinyVoice(dir_, {"$A", "$E", "$I", "$O", "$U"}, 2000);
  }

  test_support::ProgramResult Kelbris(const std::vector<std::string>& args, const std::string& audio = "null,fast",
                                      int timeout_ms = 60000) {
    std::vector<std::string> argv = {std::string(KELBRIS_BUILD_DIR) + "/bin/kelbris", "--audio", audio};
    argv.insert(argv.end(), args.begin(), args.end());
    fs::remove(dir_ + "trace.txt");
    return test_support::RunProgram(argv, {{"TALIXA_WINDIR", dir_}, {"TALIXA_TRACE", dir_ + "trace.txt"}}, "", timeout_ms);
  }
  // What was heard, trailing blanks dropped, the synthesizer's silences and the
  // punctuation pauses left out.
  Lines Heard() {
    std::ifstream in(dir_ + "trace.txt");
    Lines lines;
    for (std::string line; std::getline(in, line);) {
      line = line.substr(0, line.find_last_not_of(' ') + 1);
      if (line.rfind("silence", 0) == 0 || line.rfind("pause", 0) == 0) continue;
      lines.push_back(line);
    }
    return lines;
  }
  static Lines Items(const Lines& heard) {
    Lines items;
    for (const std::string& line : heard)
      if (line.rfind("item ", 0) == 0) items.push_back(line.substr(5));
    return items;
  }
  std::string Deck(const FixtureDeck& deck) { return presentation_test::Write(decks_, "deck.pptx", deck); }
  std::string ReadSettings() {
    std::ifstream in(dir_ + "TALIXA.INI");
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  void WriteSettings(const std::string& text) { std::ofstream(dir_ + "TALIXA.INI", std::ios::trunc) << text; }

  presentation_test::TempDir decks_;
  std::string dir_;
};

TEST_F(KelbrisProgram, ReadsEverySlideAndItsBuildsToTheEnd) {
  FixtureDeck deck;
  deck.slides = {
      {"slide1.xml", SlideXml(Title(2, "Vendas") + Body(3, {"Norte", "Sul"}), "", Advance(300)), ""},
      {"slide2.xml",
       SlideXml(Title(2, "Etapas") + TextBox(3, {"Alfa"}) + TextBox(4, {"Beta"}), "",
                Advance(300) + ParagraphBuilds({{3, 1}, {4, 1}})),
       ""},
      {"slide3.xml", SlideXml(Picture(3, "Foto"), "", Advance(300)), ""},
  };
  const auto r = Kelbris({Deck(deck)});
  ASSERT_FALSE(r.timed_out) << r.output;
  EXPECT_EQ(r.status, 0) << r.output;
  const Lines heard = Heard();
  EXPECT_EQ(Items(heard), (Lines{"SLD:", "TIT:", "TXT:Vendas", "TXT:Norte", "TXT:Sul", "SLD:", "TIT:", "TXT:Etapas",
                                 "BLD:Alfa", "BLD:Beta", "SLD:", "ALT:Foto", "FIM:"}));
  // The end of the show while idle: the five sounds, then the closing words.
  ASSERT_GE(heard.size(), 7u);
  EXPECT_EQ(Lines(heard.end() - 7, heard.end()),
            (Lines{"item FIM:", "beep", "click", "beep", "click", "beep", "speak Fim da apresentação"}));
  EXPECT_NE(r.output.find("Fim da apresentação"), std::string::npos) << r.output;
  EXPECT_NE(r.output.find("-------------------------------------\nFoto"), std::string::npos) << r.output;
}

// A slide whose time is shorter than its reading: by default the show waits
// for the reading's end, and ESPERARLEITURA=NAO lets the next slide cut it short.
TEST_F(KelbrisProgram, ATimedSlideWaitsForItsReadingUnlessAskedNotTo) {
  std::vector<std::string> long_lines;
  for (int i = 0; i < 3; ++i) long_lines.push_back("aeiou aeiou aeiou aeiou aeiou aeiou aeiou aeiou aeiou aeiou " + std::to_string(i));
  FixtureDeck deck;
  deck.slides = {
      {"slide1.xml", SlideXml(Body(3, long_lines), "", Advance(1500)), ""},
      {"slide2.xml", SlideXml(Title(2, "Segundo"), "", Advance(1000)), ""},
  };
  const std::string file = Deck(deck);
  const std::string settings = ReadSettings();
  for (bool wait : {false, true}) {
    WriteSettings(settings + "[KELBRIS]\nESPERARLEITURA=" + (wait ? "SIM" : "NAO") + "\n");
    const auto r = Kelbris({file}, "null");  // played in real time
    ASSERT_FALSE(r.timed_out) << r.output;
    const Lines items = Items(Heard());
    ASSERT_GE(items.size(), 3u);
    EXPECT_EQ(items[0], "SLD:");
    const auto second = std::find(items.begin(), items.end(), "TIT:");
    ASSERT_NE(second, items.end()) << ::testing::PrintToString(items);
    const auto lines = std::count_if(items.begin(), second, [](const std::string& i) { return i.rfind("TXT:", 0) == 0; });
    if (wait) {
      EXPECT_EQ(lines, 3) << "every line before the second slide";
    } else {
      EXPECT_LT(lines, 3) << "far from all three lines said before the second slide took over";
    }
    EXPECT_EQ(Lines(second - 1, items.end()), (Lines{"SLD:", "TIT:", "TXT:Segundo", "FIM:"}));
  }
}

// A looping show says, with AVISOS=SIM, that it is back at its first slide.
TEST_F(KelbrisProgram, ALoopingShowSaysWhenItStartsAgain) {
  FixtureDeck deck;
  deck.pres_props = "<p:showPr loop=\"1\"/>";
  deck.slides = {
      {"slide1.xml", SlideXml(Title(2, "Um"), "", Advance(10)), ""},
      {"slide2.xml", SlideXml(Title(2, "Dois"), "", Advance(10)), ""},
  };
  const std::string file = Deck(deck);
  const std::string settings = ReadSettings();
  for (bool notices : {false, true}) {
    WriteSettings(settings + "[KELBRIS]\nAVISOS=" + (notices ? "SIM" : "NAO") + "\n");
    // It goes round until it is stopped.
    const auto r = Kelbris({file}, "null,fast", 3000);
    EXPECT_TRUE(r.timed_out);
    const Lines items = Items(Heard());
    const Lines round = {"SLD:", "TIT:", "TXT:Um", "SLD:", "TIT:", "TXT:Dois"};
    Lines again = round;
    if (notices) again.insert(again.begin(), "MSG:Voltando ao primeiro sl\xC3\xA1ide");
    ASSERT_GE(items.size(), round.size() + again.size()) << ::testing::PrintToString(items);
    EXPECT_EQ(Lines(items.begin(), items.begin() + 6), round);
    EXPECT_EQ(Lines(items.begin() + 6, items.begin() + 6 + static_cast<long>(again.size())), again);
  }
}

TEST_F(KelbrisProgram, FailuresAreWrittenSpokenAndEndTheRunCleanly) {
  // A file that is not there: three beeps, then the closing words; never opened.
  auto r = Kelbris({decks_.File("nada.pptx")});
  ASSERT_FALSE(r.timed_out);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(Heard(), (Lines{"beep", "beep", "beep", "speak Arquivo inexistente", "speak Fim da apresentação"}));
  // A directory is no file either.
  fs::create_directory(decks_.File("pasta.pptx"));
  r = Kelbris({decks_.File("pasta.pptx")});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.output.find("Arquivo inexistente"), std::string::npos);
  // A file the application cannot open: its reason is written and spoken.
  std::ofstream(decks_.File("falso.pptx")) << "PK";
  r = Kelbris({decks_.File("falso.pptx")});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.output.find("Não foi possível abrir a apresentação: "), std::string::npos) << r.output;
  EXPECT_EQ(Heard().back(), "speak Fim da apresentação");
  // Every slide hidden: the show ends as it starts, and so does the program.
  FixtureDeck hidden;
  hidden.slides = {{"slide1.xml", SlideXml(Title(2, "Oculto"), "show=\"0\""), ""}};
  r = Kelbris({Deck(hidden)});
  ASSERT_FALSE(r.timed_out);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(Items(Heard()), (Lines{"FIM:"}));
}

// A sound device that cannot be opened: the program goes on without sound and,
// with AVISOS=SIM, shows why on its console at once (and in the trace, before
// the first item), not only on standard error after a whole silent show.
TEST_F(KelbrisProgram, AMissingSoundDeviceIsShownAtStart) {
  FixtureDeck deck;
  deck.slides = {{"slide1.xml", SlideXml(Title(2, "Vendas"), "", Advance(300)), ""}};
  const std::string file = Deck(deck);
  const std::string ini = dir_ + "TALIXA.INI";
  std::string settings;
  {
    std::ifstream in(ini);
    settings.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  for (bool notices : {false, true}) {
    std::ofstream(ini, std::ios::trunc) << settings << "[KELBRIS]\nAVISOS=" << (notices ? "SIM" : "NAO") << "\n";
    const auto r = Kelbris({file}, "nada,fast");
    ASSERT_FALSE(r.timed_out);
    EXPECT_EQ(r.status, 0) << r.output;
    const Lines heard = Heard();
    const auto notice = std::find_if(heard.begin(), heard.end(), [](const std::string& line) {
      return line.rfind("notice Saída de som \"nada,fast\" indisponível", 0) == 0;
    });
    EXPECT_EQ(notice != heard.end(), notices) << ::testing::PrintToString(heard);
    if (notices) {
      const auto first_item = std::find(heard.begin(), heard.end(), "item SLD:");
      EXPECT_LT(notice, first_item);
    }
    // Standard error has it at the end either way; the console too when asked.
    std::size_t times = 0;
    for (std::size_t at = r.output.find("indisponível"); at != std::string::npos;
         at = r.output.find("indisponível", at + 1))
      ++times;
    EXPECT_EQ(times, notices ? 2u : 1u) << r.output;
  }
}

TEST_F(KelbrisProgram, OptionsAreExplained) {
  auto r = Kelbris({"--help"});
  EXPECT_EQ(r.status, 0);
  EXPECT_NE(r.output.find("Uso: kelbris"), std::string::npos);
  r = Kelbris({"--versao"});
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.output.find("opção desconhecida: --versao"), std::string::npos);
}

// The command line as a table: --help and --version print and end, --audio
// takes its value in both spellings (and wins over TALIXA_AUDIO), --console
// takes a known back-end only, `--` lets a
// file named like an option open, and bad usage ends with status 2 before a
// word is said.
TEST_F(KelbrisProgram, TheCommandLineIsReadNotSpoken) {
  FixtureDeck deck;
  deck.slides = {{"slide1.xml", SlideXml(Title(2, "Vendas"), "", Advance(10)), ""}};
  presentation_test::Write(decks_, "-x.pptx", deck);
  const struct {
    Lines args;
    int status;
    std::string output;  // what the output holds
    bool shown;          // the deck was read
  } cases[] = {
      {{"--help"}, 0, "Uso: kelbris [opções] [--] [arquivo]\n", false},
      {{"-h"}, 0, "--audio DISPOSITIVO", false},
      {{"--version"}, 0, std::string("kelbris ") + KELBRIS_VERSION + "\n", false},
      {{"--audio", "null,fast", "--", "-x.pptx"}, 0, "Fim da apresentação", true},
      {{"--audio=null,fast", "--", "-x.pptx"}, 0, "Fim da apresentação", true},
      {{"--", "-x.pptx", "--audio=null,fast"}, 2, "kelbris: argumento a mais: --audio=null,fast\n", false},
      {{"--audio=null,fast", "-x.pptx"}, 2, "kelbris: opção desconhecida: -x.pptx\nUso: kelbris", false},
      {{"--audio=null,fast", "--bogus", "-x.pptx"}, 2, "kelbris: opção desconhecida: --bogus\n", false},
      {{"--", "-x.pptx", "--audio"}, 2, "kelbris: argumento a mais: --audio\n", false},
      {{"a.pptx", "--audio"}, 2, "kelbris: falta o valor de --audio\n", false},
      {{"-h"}, 0, "--console TIPO", false},
      {{"--console", "headless", "--audio=null,fast", "--", "-x.pptx"}, 0, "Fim da apresentação", true},
      {{"--console=janela", "--", "-x.pptx"}, 2,
       "kelbris: console desconhecido: janela (use terminal, window ou headless)\n", false},
      {{"--help=1"}, 2, "kelbris: a opção --help não leva valor\nUso: kelbris [opções] [--] [arquivo]\nVeja: kelbris --help\n", false},
  };
  for (const auto& c : cases) {
    const std::string where = ::testing::PrintToString(c.args);
    fs::remove(dir_ + "trace.txt");
    Lines argv = {std::string(KELBRIS_BUILD_DIR) + "/bin/kelbris"};
    argv.insert(argv.end(), c.args.begin(), c.args.end());
    const auto r = test_support::RunProgram(
        argv, {{"TALIXA_WINDIR", dir_}, {"TALIXA_TRACE", dir_ + "trace.txt"}, {"TALIXA_AUDIO", "nada"}}, "", 60000,
        decks_.File(""));
    ASSERT_FALSE(r.timed_out) << where;
    EXPECT_EQ(r.status, c.status) << where << r.output;
    EXPECT_NE(r.output.find(c.output), std::string::npos) << where << r.output;
    EXPECT_EQ(r.output.find("indisponível"), std::string::npos) << where << r.output;
    if (c.shown) {
      EXPECT_EQ(Items(Heard()), (Lines{"SLD:", "TIT:", "TXT:Vendas", "FIM:"})) << where;
    } else {
      EXPECT_EQ(Heard(), Lines{}) << where;
    }
  }
}

// SIGTERM while LibreOffice converts a legacy file (a fake one, first in PATH,
// that starts a child, asks kelbris to end and hangs): kelbris ends at once, the
// usual way, having killed the converter with its child and removed its scratch
// folder; no failure to open is reported. It was once not heard until the
// converter's two minutes had run out.
TEST_F(KelbrisProgram, ASigtermDuringAConversionEndsItCleanly) {
  fs::create_directory(dir_ + "bin");
  fs::create_directory(dir_ + "tmp");
  std::ofstream(dir_ + "old.ppt", std::ios::binary) << std::string("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8)
                                                    << std::string(600, '\0');
  std::ofstream(dir_ + "bin/soffice") << "#!/bin/sh\necho $$ > '" << dir_ << "leader'\nsleep 1000 & echo $! > '"
                                      << dir_ << "grandchild'\nkill -TERM $PPID\nsleep 1000\n";
  fs::permissions(dir_ + "bin/soffice", fs::perms::owner_all);
  // The program's environment is this one's.
  const char* path = std::getenv("PATH");
  const std::string saved_path = path != nullptr ? path : "/usr/bin:/bin";
  const char* tmp = std::getenv("TMPDIR");
  const std::string saved_tmp = tmp != nullptr ? tmp : "";
  setenv("PATH", (dir_ + "bin:" + saved_path).c_str(), 1);
  setenv("TMPDIR", (dir_ + "tmp").c_str(), 1);
  const auto r = Kelbris({dir_ + "old.ppt"});
  setenv("PATH", saved_path.c_str(), 1);
  tmp != nullptr ? setenv("TMPDIR", saved_tmp.c_str(), 1) : unsetenv("TMPDIR");

  ASSERT_FALSE(r.timed_out);
  EXPECT_GE(r.status, 0) << "killed by the signal, not ended by the program";
  EXPECT_EQ(r.output.find("Não foi possível abrir"), std::string::npos) << r.output;
  for (const char* name : {"leader", "grandchild"}) {
    std::ifstream in(dir_ + name);
    pid_t pid = -1;
    in >> pid;
    ASSERT_GT(pid, 0) << name;
    const bool gone = !test_support::ProcessRuns(pid);
    EXPECT_TRUE(gone) << name;
    if (!gone) kill(pid, SIGKILL);
  }
  EXPECT_TRUE(fs::is_empty(dir_ + "tmp"));
}

}  // namespace
