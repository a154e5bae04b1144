// The line editor's keys that reach outside the line: opening the word under the
// cursor (with a fake program starter) and a new speech speed.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "editor/editor_fixture.h"

namespace editor_test {
namespace {

using Argv = std::vector<std::string>;

TEST_F(EditorTest, F12OpensTheWordUnderTheCursorWithoutAShell) {
  // Web addresses go to the PROG.HTM program and .pdf names to the PROG.PDF one, whose blanks must
  // not split it into several arguments.
  WriteSettings("[TALIXA]\nPROG.HTM=navegador\nPROG.PDF=/opt/leitor de pdf\n");
  // In "veja arquivo.pdf. ok" two of these reach "ok" and Left steps onto the blank before it. F12
  // there still takes the word on the left, without its final period.
  const InputEvent next_word = Vk(console::VK_RIGHT, kCtrl);
  const struct {
    const char* what;
    std::string offered;
    Script keys;
    std::vector<Argv> spawned;
  } cases[] = {
      {"an address in parentheses keeps its closing one", "(www.exemplo.com.br)", {kF12},
       {{"navegador", "http://www.exemplo.com.br)"}}},
      {"an address after a word", "veja https://a.b/c?x=1 agora", {next_word, kF12},
       {{"navegador", "https://a.b/c?x=1"}}},
      {"a trailing period is not part of the name", "veja arquivo.pdf. ok", {next_word, next_word, kLeft, kF12},
       {{"/opt/leitor de pdf", "./arquivo.pdf"}}},
      {"a document with no program of its own goes to the desktop's opener", "nota.txt", {kF12},
       {{"xdg-open", "./nota.txt"}}},
      {"a leading hyphen never reaches a program as an option", "-rf", {kF12}, {{"xdg-open", "./rf"}}},
      {"signs of a command stay part of the name", "a;rm$(x)", {kF12}, {{"xdg-open", "./a;rm$(x)"}}},
      {"an absolute name stays as it is", "/tmp/x.txt", {kF12}, {{"xdg-open", "/tmp/x.txt"}}},
      {"accented names are passed in UTF-8", "a\xE7\xE3o.odt", {kF12}, {{"xdg-open", "./ação.odt"}}},
      {"a program that is not there is not started", "falta.exe", {kF12}, {}},
  };
  for (const auto& c : cases) {
    Spawned().clear();
    std::string text = c.offered;
    // F12 doesn't end the editing, so each row needs an Enter after it.
    EXPECT_EQ(Edit(text, c.keys + Script{kEnter}), 13) << c.what;
    EXPECT_EQ(Spawned(), c.spawned) << c.what;
    EXPECT_EQ(text, c.offered) << c.what;
  }
}

TEST_F(EditorTest, OnlyAnExecutableProgramFileIsRun) {
  const std::filesystem::path before = std::filesystem::current_path();
  std::filesystem::current_path(dir_);
  std::ofstream(dir_ + "/roda.exe") << "#!/bin/sh\n";
  std::ofstream(dir_ + "/parado.com") << "#!/bin/sh\n";
  // A newly written file has no execute bit, so after this roda.exe can be run and parado.com
  // can't.
  chmod((dir_ + "/roda.exe").c_str(), 0755);
  txwin::OpenWithShell("parado.com");  // there, but not executable
  txwin::OpenWithShell("roda.exe");
  txwin::OpenWithShell(dir_ + "/roda.EXE");  // no such file: names are exact on Linux
  // Must come before TearDown, which deletes dir_, the working directory until here.
  std::filesystem::current_path(before);
  // The program was named relatively but is started by its absolute path with links resolved,
  // hence canonical. One entry for three calls shows that the other two started nothing.
  EXPECT_EQ(Spawned(), (std::vector<Argv>{{std::filesystem::canonical(dir_).string() + "/roda.exe"}}));
}

TEST_F(EditorTest, ANameThatLooksLikeAnOptionIsAFileOfTheWorkingDirectory) {
  // Called directly, the name keeps its hyphen behind "./". F12 on the same text in the editor
  // drops the hyphen and passes "./rf".
  txwin::OpenWithShell("-rf");
  txwin::OpenWithShell("--help");
  EXPECT_EQ(Spawned(), (std::vector<Argv>{{"xdg-open", "./-rf"}, {"xdg-open", "./--help"}}));
}

// A voice the synthesizer accepts: an index of one unit, its samples, and the
// project's rules and exceptions.
void WriteTinyVoice(const std::string& voice) {
  // The path must end in a slash, because the file names below are joined straight onto it.
  std::filesystem::create_directories(voice);
  std::string index(1, '\x02');
  // The length 6 is given because a C string would stop at the first zero byte.
  index += std::string("$A") + std::string(6, '?') + std::string("\x03\x00\x00\x00\x00\x00", 6);
  std::ofstream(voice + "TESTE.IND", std::ios::binary) << index;
  std::ofstream(voice + "TESTE.DIF", std::ios::binary) << "abc";
  const std::filesystem::path data = std::filesystem::path(__FILE__).parent_path() / "../../data/synth";
  // Throws if the source file is missing, which fails the test at once.
  std::filesystem::copy_file(data / "regras.rgr", voice + "regras.rgr");
  std::filesystem::copy_file(data / "portug.exc", voice + "portug.exc");
}

TEST_F(EditorTest, CtrlF4AsksForASpeedAndRestartsSpeech) {
  const std::string voice = dir_ + "/voz/";
  WriteTinyVoice(voice);
  std::string ini = "[TRADUTOR]\nVELOCIDADE=2\nDIRDIFONES=" + voice + "\nDIRLETRAS=" + dir_ + "\n[SINTETIZADOR]\n";
  // Gives each speed from 1 to 5 a voice, so a restart finds one whichever is chosen.
  for (int s = 1; s <= 5; ++s) ini += "DIFONES" + std::to_string(s) + "=TESTE\n";
  WriteSettings(ini);
  txwin::InitSpeech(1, "/prompts");
  const InputEvent speed_key = Vk(console::VK_F4, kCtrl);
  // The order of the rows matters: each starts from the speed the one before it left. Esc expects
  // 4 because the first row set it, and Enter expects the 2 that came from VELOCIDADE.
  const struct {
    const char* what;
    InputEvent key;
    std::int32_t speed;
  } cases[] = {
      {"a digit from 1 to 5 is the speed", Chr('4'), 4},
      {"Esc changes nothing", kEsc, 4},
      {"0 takes the speed from the settings", Chr('0'), 2},
      {"Enter changes nothing", kEnter, 2},
      {"any other key is the middle speed", Chr('x'), 3},
  };
  for (const auto& c : cases) {
    std::string text = "abc";
    // The second key answers the speed question and doesn't reach the line. If Esc did, the result
    // would be 27.
    EXPECT_EQ(Edit(text, {speed_key, c.key, kEnter}), 13) << c.what;
    EXPECT_EQ(txwin::SpeechSpeed(), c.speed) << c.what;
    EXPECT_EQ(txwin::PromptDir(), "/prompts/") << c.what;
    // The answer is spoken even when it changes nothing: Esc gives "char 27".
    EXPECT_EQ(Heard(), (Lines{"prompt _VELOC", "char " + std::to_string(c.key.ch)})) << c.what;
    EXPECT_EQ(text, "abc") << c.what;
  }
  // Ends speech while the voice's folder still exists, since TearDown deletes it.
  txwin::EndSpeech();
}

}  // namespace
}  // namespace editor_test
