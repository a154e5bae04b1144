// kelbris-dump run as a program: what it prints of a deck's text, the line that
// says part of a deck was left out, and legacy files with a fake LibreOffice first
// in PATH (the reason a conversion failed is printed, and a dump ended by SIGTERM
// during the conversion leaves no process and no scratch folder behind).
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "support/process_state.h"
#include "presentation/deck_fixture.h"
#include "support/run_program.h"

namespace {

using namespace presentation_test;

test_support::ProgramResult Dump(const std::string& file) {
  return test_support::RunProgram({std::string(KELBRIS_BUILD_DIR) + "/bin/kelbris-dump", file}, {});
}

// Control characters from a slide never reach the terminal as they are: ESC and
// BEL print as \xHH, as does an ESC in the file's name.
TEST(KelbrisDump, ControlCharactersAreShownEscaped) {
  TempDir dir;
  FixtureDeck deck;
  deck.slides = {{"slide1.xml", SlideXml(Sp(2, "n&#27;ame", "", "<a:p>" + TextRun("a&#27;[31mb&#7;c&#127;") + "</a:p>")), ""}};
  const auto r = Dump(Write(dir, "deck\x1b[2J.pptx", deck));
  EXPECT_EQ(r.status, 0) << r.output;
  EXPECT_EQ(r.output.find('\x1b'), std::string::npos) << r.output;
  EXPECT_EQ(r.output.find('\x07'), std::string::npos) << r.output;
  EXPECT_NE(r.output.find("text: \"a\\x1B[31mb\\x07c\\x7F\""), std::string::npos) << r.output;
  EXPECT_NE(r.output.find("name=\"n\\x1Bame\""), std::string::npos) << r.output;
  EXPECT_NE(r.output.find("deck\\x1B[2J.pptx"), std::string::npos) << r.output;
}

// The command line: --automation, `--` before a file named like an option,
// --help, --version and bad usage.
TEST(KelbrisDump, CommandLine) {
  TempDir dir;
  FixtureDeck deck;
  deck.slides = {{"slide1.xml", SlideXml(Sp(2, "Título", "", "<a:p>" + TextRun("Vendas") + "</a:p>")), ""}};
  Write(dir, "-x.pptx", deck);
  const struct {
    std::vector<std::string> args;
    int status;
    std::string output;  // the start of the output
  } cases[] = {
      {{"--version"}, 0, std::string("kelbris-dump ") + KELBRIS_VERSION + "\n"},
      {{"--help"}, 0, "Uso: kelbris-dump [--automation] [--] ARQUIVO\n"},
      {{"--", "-x.pptx"}, 0, "file: -x.pptx\nslides: 1\n"},
      {{"--automation", "--", "-x.pptx"}, 0, "file: "},
      {{"--", "-x.pptx", "--automation"}, 2, "kelbris-dump: argumento a mais: --automation\n"},  // after --, not an option
      {{"-x.pptx"}, 2, "kelbris-dump: opção desconhecida: -x.pptx\nUso: kelbris-dump"},
      {{}, 2, "kelbris-dump: falta o arquivo\n"},
      {{"--automation"}, 2, "kelbris-dump: falta o arquivo\n"},
      {{"a.pptx", "b.pptx"}, 2, "kelbris-dump: argumento a mais: b.pptx\n"},
  };
  for (const auto& c : cases) {
    std::vector<std::string> argv = {std::string(KELBRIS_BUILD_DIR) + "/bin/kelbris-dump"};
    argv.insert(argv.end(), c.args.begin(), c.args.end());
    const test_support::ProgramResult r = test_support::RunProgram(argv, {}, "", 60000, dir.File(""));
    const std::string where = ::testing::PrintToString(c.args);
    ASSERT_FALSE(r.timed_out) << where;
    EXPECT_EQ(r.status, c.status) << where << r.output;
    EXPECT_EQ(r.output.substr(0, c.output.size()), c.output) << where << r.output;
    if (c.status == 0 && c.output.rfind("file:", 0) == 0) {
      EXPECT_NE(r.output.find("Vendas"), std::string::npos) << where << r.output;
    }
  }
}

TEST(KelbrisDump, ADeckReadInPartSaysSo) {
  TempDir dir;
  std::string deep = Sp(3, "deep");
  for (int i = 0; i < 40; ++i)
    deep = "<p:grpSp><p:nvGrpSpPr><p:cNvPr id=\"9\" name=\"g\"/><p:cNvGrpSpPr/><p:nvPr/></p:nvGrpSpPr><p:grpSpPr/>" +
           deep + "</p:grpSp>";
  const std::string line = "truncated: the file is too large, part of it was left out\n";
  FixtureDeck deck;
  deck.slides = {{"slide1.xml", SlideXml(Sp(2, "top")), ""}};
  EXPECT_EQ(Dump(Write(dir, "whole.pptx", deck)).output.find(line), std::string::npos);
  deck.slides = {{"slide1.xml", SlideXml(Sp(2, "top") + deep), ""}};
  const auto r = Dump(Write(dir, "part.pptx", deck));
  EXPECT_EQ(r.status, 0) << r.output;
  EXPECT_NE(r.output.find(line), std::string::npos) << r.output;
}

// Every paragraph of an animated text with the click step that reveals it (0:
// there from the start), as the reader hears the builds.
TEST(KelbrisDump, EachAnimatedParagraphShowsItsStep) {
  TempDir dir;
  const std::string body = "<a:p>" + TextRun("a") + "</a:p><a:p>" + TextRun("b") + "</a:p><a:p>" + TextRun("c") + "</a:p>";
  FixtureDeck deck;
  deck.slides = {{"slide1.xml",
                  SlideXml(Sp(3, "Corpo", "", body) + Sp(4, "Parado"), "",
                           Timing("<p:bldP spid=\"3\" build=\"p\"/>", {{3, 2, 2}, {3, 1, 1}})),
                  ""}};
  const auto r = Dump(Write(dir, "steps.pptx", deck));
  EXPECT_EQ(r.status, 0) << r.output;
  EXPECT_NE(r.output.find("level-effect=1 p2@1 p1@2 steps=0,2,1\n"), std::string::npos) << r.output;
  EXPECT_EQ(r.output.find("level-effect=0 steps="), std::string::npos) << "only animated shapes: " << r.output;
}

namespace fs = std::filesystem;

using test_support::ProcessRuns;

class KelbrisDumpLegacy : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/kelbris-dump-XXXXXX";
    dir_ = mkdtemp(pattern);
    fs::create_directory(dir_ + "/bin");
    fs::create_directory(dir_ + "/tmp");
    std::ofstream(dir_ + "/old.ppt", std::ios::binary)
        << std::string("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8) << std::string(600, '\0');
  }
  void TearDown() override {
    for (const char* name : {"leader", "grandchild"}) {
      if (const pid_t pid = Pid(name); ProcessRuns(pid)) kill(pid, SIGKILL);
    }
    fs::remove_all(dir_);
  }

  // A fake soffice that writes its pid to "leader" and runs `body`.
  void FakeOffice(const std::string& body) {
    const std::string script = dir_ + "/bin/soffice";
    std::ofstream(script) << "#!/bin/sh\necho $$ > '" << dir_ << "/leader'\n" << body << "\n";
    fs::permissions(script, fs::perms::owner_all);
  }
  // The program's environment is this one's (a variable added twice would be
  // read from its first place), with the fake first in PATH and TMPDIR here.
  test_support::ProgramResult Dump() {
    const char* path = std::getenv("PATH");
    const std::string saved_path = path != nullptr ? path : "/usr/bin:/bin";
    const char* tmp = std::getenv("TMPDIR");
    const std::string saved_tmp = tmp != nullptr ? tmp : "";
    setenv("PATH", (dir_ + "/bin:" + saved_path).c_str(), 1);
    setenv("TMPDIR", (dir_ + "/tmp").c_str(), 1);
    test_support::ProgramResult r =
        test_support::RunProgram({std::string(KELBRIS_BUILD_DIR) + "/bin/kelbris-dump", dir_ + "/old.ppt"}, {}, "", 60000);
    setenv("PATH", saved_path.c_str(), 1);
    tmp != nullptr ? setenv("TMPDIR", saved_tmp.c_str(), 1) : unsetenv("TMPDIR");
    return r;
  }
  pid_t Pid(const std::string& name) const {
    std::ifstream in(dir_ + "/" + name);
    pid_t pid = -1;
    in >> pid;
    return pid;
  }
  bool NothingLeft() const {
    return !ProcessRuns(Pid("leader")) && !ProcessRuns(Pid("grandchild")) && fs::is_empty(dir_ + "/tmp");
  }

  std::string dir_;
};

TEST_F(KelbrisDumpLegacy, AFailedConversionSaysSo) {
  FakeOffice("exit 3");
  const test_support::ProgramResult r = Dump();
  ASSERT_FALSE(r.timed_out);
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.output.find("error: o LibreOffice não conseguiu converter o arquivo"), std::string::npos) << r.output;
  EXPECT_EQ(r.output.find("danificado"), std::string::npos) << r.output;
  EXPECT_TRUE(NothingLeft());
}

// SIGTERM ends the dump at once (its default action: no code of ours runs), and
// the converter with its child and its scratch folder go too. They were once
// left running until the converter's own end.
TEST_F(KelbrisDumpLegacy, EndedBySigtermDuringTheConversionLeavesNothing) {
  FakeOffice("sleep 1000 & echo $! > '" + dir_ + "/grandchild'\nkill -TERM $PPID\nsleep 1000");
  const auto started = std::chrono::steady_clock::now();
  const test_support::ProgramResult r = Dump();
  ASSERT_FALSE(r.timed_out);
  EXPECT_EQ(r.status, -1);  // killed by the signal
  EXPECT_GT(Pid("grandchild"), 0);
  bool clean = NothingLeft();
  while (!clean && std::chrono::steady_clock::now() - started < std::chrono::seconds(10)) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    clean = NothingLeft();
  }
  EXPECT_TRUE(clean) << "leader " << Pid("leader") << " grandchild " << Pid("grandchild");
}

}  // namespace
