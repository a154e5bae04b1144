// The item queue: how texts become items, how each item is presented, and the
// choice of the file.
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "platform/cp1252.h"
#include "platform/cp1252_literal.h"
#include "reader/reader_fixture.h"

using namespace platform::literals;

namespace reader_test {
namespace {

// Carriage returns and line feeds end a paragraph, a vertical tab turns into a blank, and each tab
// leaves the text to become a TAB: item queued ahead of it, so "a\tb\r" gives TAB: then TXT:ab. A
// wholly empty text still queues its bare tag, while "\r\r" queues nothing.
TEST_F(ReaderTest, TextsBecomeOneItemPerNonEmptyParagraph) {
  const struct {
    const char* tag;
    std::string text;
    Lines items;
  } cases[] = {
      {"TXT:", "Norte\rSul", {"TXT:Norte", "TXT:Sul"}},
      {"TXT:", "a\tb\r", {"TAB:", "TXT:ab"}},
      {"TXT:", "um\vdois", {"TXT:um dois"}},
      {"TXT:", "um\r\rdois", {"TXT:um", "TXT:dois"}},
      {"TXT:", "linha\r\nseguinte\n", {"TXT:linha", "TXT:seguinte"}},
      {"TXT:", "", {"TXT:"}},
      {"TXT:", "\r\r", {}},
      {"BLD:", "\t\t", {"TAB:", "TAB:"}},
      {"ALT:", "Gráfico de vendas"_cp1252.data(), {std::string("ALT:") + "Gráfico de vendas"_cp1252.data()}},
  };
  kelbris::State().Options.empty_shapes = true;  // every paragraph that is not empty
  for (const auto& c : cases) {
    // The queue is shared state that outlives a case; without clearing it the comparison would
    // also see the items of the rows before.
    kelbris::State().ItemQueue.clear();
    kelbris::QueueTextLines(c.tag, c.text);
    EXPECT_EQ(Queue(), c.items) << c.text;
  }
  // FORMASVAZIAS=NAO: a paragraph of blanks and tabs is heard as nothing at all.
  const struct {
    // The option drops blank paragraphs, not the empty text, which still gives TXT:. In "a\t \r
    // \t" the first paragraph has a letter, so its tab counts and its trailing blank stays (TAB:,
    // TXT:a ); the second is blank and goes, its tab included.
    std::string text;
    Lines items;
  } blanks[] = {
      {"\t\t", {}},
      {"\xA0", {}},  // a no-break space alone
      {" \r\v\rNorte", {"TXT:Norte"}},
      {"a\t \r \t", {"TAB:", "TXT:a "}},
      {"", {"TXT:"}},
  };
  kelbris::State().Options.empty_shapes = false;
  for (const auto& c : blanks) {
    kelbris::State().ItemQueue.clear();
    kelbris::QueueTextLines("TXT:", c.text);
    EXPECT_EQ(Queue(), c.items) << c.text;
  }
}

// With no recordings added, each tag falls back to beeps, clicks or speech. A null in the last
// column means that the screen is not checked for that item.
TEST_F(ReaderTest, EachTagIsPresentedWithItsFallbackSound) {
  const struct {
    const char* item;
    Lines heard;
    const char* written;  // the last console line, when the item writes one
  } cases[] = {
      {"SLD:", {"speak Novo sláide"}, "-------------------------------------"},
      {"TIT:", {"beep"}, nullptr},
      {"TXT:Vendas", {"click", "speak Vendas"}, "Vendas"},
      {"TXT:", {"click"}, nullptr},
      {"BLD:Norte", {"speak Norte"}, "Norte"},
      {"ALT:Foto", {"speak Foto"}, "Foto"},
      {"FIM:", {"beep", "click", "beep", "click", "beep"}, nullptr},
      {"TAB:", {"click", "click"}, nullptr},
      {"ETP:", {"click"}, nullptr},  // a build step with nothing to read
  };
  // Descriptions as they were presented before the word "Figura" (DESCRICOES=SIMPLES).
  kelbris::State().Options.figure_descriptions = false;
  for (const auto& c : cases) {
    // A fresh console per row makes the last screen line belong to this item and not to an earlier
    // one.
    TxCrt::ResetConsoleForTests();
    test_support::StartHeadlessConsole(dir_.c_str());
    // Reading the trace also empties it, so this call discards what was heard before the item
    // under test.
    Heard();
    kelbris::State().ItemQueue.assign({c.item});
    kelbris::ProcessNextItem();
    Lines heard;
    for (const std::string& line : Heard())
      if (line.rfind("pause", 0) != 0) heard.push_back(line);
    EXPECT_EQ(heard, c.heard) << c.item;
    EXPECT_TRUE(kelbris::State().ItemQueue.empty());
    if (c.written) {
      // Stops here on an empty screen, since back() on an empty vector is undefined.
      ASSERT_FALSE(Screen().empty()) << c.item;
      EXPECT_EQ(Screen().back(), c.written) << c.item;
    }
  }
}

// DESCRICOES=FIGURA: a description follows the word "Figura" (the PPALT recording
// in its place when there is one), a bare description is a picture known only by
// its file name; SIMPLES: the description alone. A notice of the show is a beep
// and its text.
TEST_F(ReaderTest, DescriptionsAreFiguresAndNoticesAreBeepAndText) {
  // The recording stands in for the word "Figura" but not for the whole phrase of a bare ALT:,
  // which is still spoken after it. With figure off the recording plays all the same. The notice's
  // 99 is heard as a number in words and written as digits.
  const struct {
    bool figure;
    bool prompt;
    const char* item;
    Lines heard;
    const char* written;
  } cases[] = {
      {true, false, "ALT:Foto", {"speak Figura", "speak Foto"}, "Foto"},
      {true, true, "ALT:Foto", {"prompt PPALT", "speak Foto"}, "Foto"},
      {true, false, "ALT:", {"speak Figura sem descrição"}, "Figura sem descrição"},
      {true, true, "ALT:", {"prompt PPALT", "speak Figura sem descrição"}, "Figura sem descrição"},
      {false, false, "ALT:Foto", {"speak Foto"}, "Foto"},
      {false, true, "ALT:Foto", {"prompt PPALT", "speak Foto"}, "Foto"},
      {true, false, "MSG:Não existe o sláide 99", {"beep", "speak Não existe o sláide", "number noventa e nove"},
       "Não existe o sláide 99"},
  };
  for (const auto& c : cases) {
    TxCrt::ResetConsoleForTests();
    test_support::StartHeadlessConsole(dir_.c_str());
    // An earlier row may have left the recording behind: the second row adds it and the third must
    // run without it.
    std::filesystem::remove(prompts_ + "PPALT.wav");
    if (c.prompt) AddPrompt("PPALT");
    Heard();
    kelbris::State().Options.figure_descriptions = c.figure;
    // The queue holds CP1252 while these literals are UTF-8, so the item is converted on its way
    // in and the screen line on its way back.
    kelbris::State().ItemQueue.assign({platform::Utf8ToCp1252(c.item)});
    kelbris::ProcessNextItem();
    Lines heard;
    for (const std::string& line : Heard())
      if (line.rfind("pause", 0) != 0) heard.push_back(line);
    EXPECT_EQ(heard, c.heard) << c.item << " " << c.figure << c.prompt;
    ASSERT_FALSE(Screen().empty()) << c.item;
    EXPECT_EQ(platform::Cp1252ToUtf8(Screen().back()), c.written) << c.item;
  }
}

TEST_F(ReaderTest, PromptsReplaceTheFallbacksAndAnnouncementsAreStillWritten) {
  for (const char* name : {"PPNOVO", "PPTIT", "PPTXT", "PPBLD", "PPALT", "PPFIM", "PPFIMAPR"}) AddPrompt(name);
  kelbris::State().ItemQueue.assign({"SLD:", "TIT:", "TXT:Sul", "BLD:Leste", "ALT:Foto", "FIM:"});
  while (!kelbris::State().ItemQueue.empty()) kelbris::ProcessNextItem();
  kelbris::Announce("PPFIMAPR", 1);
  Lines heard;
  for (const std::string& line : Heard())
    if (line.rfind("pause", 0) != 0) heard.push_back(line);
  // A build's recording comes after its text, unlike those of TXT: and ALT:, which come before.
  EXPECT_EQ(heard, (Lines{"prompt PPNOVO", "prompt PPTIT", "prompt PPTXT", "speak Sul", "speak Leste",
                          "prompt PPBLD", "prompt PPALT", "speak Foto", "prompt PPFIM", "prompt PPFIMAPR"}));
  EXPECT_EQ(platform::Cp1252ToUtf8(Screen().back()), "Fim da apresentação");
}

TEST_F(ReaderTest, AMissingFileIsRefusedWithThreeBeeps) {
  ASSERT_FALSE(kelbris::ChoosePresentation(dir_ + "/nada.pptx"));
  EXPECT_EQ(Heard(), (Lines{"beep", "beep", "beep", "speak Arquivo inexistente"}));
  EXPECT_EQ(Screen(), (Lines{"KELBRIS - v1.0 alfa", "Arquivo inexistente"}));
  EXPECT_EQ(TxCrt::CursorRow(), 5);  // two line ends after the announcement
  // The high four bits of the attribute hold the background; the shift drops the text colour.
  EXPECT_EQ(TxCrt::ReadScreenAttr(1, 1) >> 4, 1);  // the banner's background
}

TEST_F(ReaderTest, ABareNameIsTakenInTheCurrentDirectoryAndADirectoryIsNoFile) {
  // The content is no real presentation: choosing looks at whether the file is there, not at
  // whether it can be opened.
  std::ofstream(dir_ + "/aula.pptx") << "x";
  std::filesystem::create_directory(dir_ + "/pasta.pptx");
  const std::string before = std::filesystem::current_path();
  ASSERT_EQ(chdir(dir_.c_str()), 0);
  EXPECT_TRUE(kelbris::ChoosePresentation("aula.pptx"));
  // Compared with current_path() and not dir_, because the system may spell the same directory
  // differently, for instance with links resolved.
  EXPECT_EQ(kelbris::State().PresentationFile, std::filesystem::current_path().string() + "/aula.pptx");
  EXPECT_FALSE(kelbris::ChoosePresentation("pasta.pptx"));
  // A trailing slash asks for a directory, so the path of a regular file no longer resolves.
  EXPECT_FALSE(kelbris::ChoosePresentation("./aula.pptx/"));
  // The working directory belongs to the whole process; going back also shows that an absolute
  // name does not depend on it.
  ASSERT_EQ(chdir(before.c_str()), 0);
  EXPECT_TRUE(kelbris::ChoosePresentation(dir_ + "/aula.pptx"));
  EXPECT_EQ(kelbris::State().PresentationFile, dir_ + "/aula.pptx");
}

TEST_F(ReaderTest, GivingUpInThePickerSaysDesistiu) {
  // Escape is pushed beforehand because the empty name below opens the picker, which waits for a
  // key.
  TxCrt::PushKey(27);
  EXPECT_FALSE(kelbris::ChoosePresentation(""));
  Lines heard = Heard();
  // The picker may make sounds of its own first, so the last four are compared, and there must be
  // four for the iterator arithmetic to stay in range.
  ASSERT_GE(heard.size(), 4u);
  EXPECT_EQ(Lines(heard.end() - 4, heard.end()), (Lines{"beep", "beep", "beep", "speak Desistiu"}));
  EXPECT_EQ(Screen().back(), "Desistiu");
  EXPECT_EQ(Screen()[1], "Informe o arquivo PPT ou PPS a ler:");
}

}  // namespace
}  // namespace reader_test
