// Texts in other alphabets: the original carried beside the CP1252 form, the
// line the built-in voice says, and how such an item is presented by the
// built-in voice, by an engine that takes CP1252 only and by one that takes
// Unicode.
#include "engines/fake_engine.h"
#include "platform/cp1252.h"
#include "reader/reader_fixture.h"

namespace reader_test {
namespace {

using std::string_literals::operator""s;

// A text as the walk has it from the application: its CP1252 form and, beside
// it, the original.
std::string Walked(const std::string& utf8) {
  return kelbris::WithOriginalText(platform::Utf8ToCp1252(utf8), utf8);
}

// A line that carries its original: its CP1252 form, NUL, the original.
std::string Carried(const std::string& utf8) { return platform::Utf8ToCp1252(utf8) + '\0' + utf8; }

// A run of another script, with the blanks, punctuation and signs inside it, is
// said once as "texto em outro alfabeto"; later runs are left out; accented
// Latin letters, signs and pictographs are no other alphabet.
TEST(SpokenForm, TheFirstRunOfAnotherScriptIsNamedAndTheOthersLeftOut) {
  const struct {
    const char* line;
    const char* heard;  // UTF-8, for reading; the result is CP1252
  } cases[] = {
      {"Москва é a capital", "texto em outro alfabeto é a capital"},
      {"Москва, Россия é a capital", "texto em outro alfabeto é a capital"},
      {"A capital é Москва.", "A capital é texto em outro alfabeto."},
      {"x Москва y Київ z", "x texto em outro alfabeto y  z"},
      {"abcМосква", "abc texto em outro alfabeto"},
      {"Москва2026", "texto em outro alfabeto 2026"},
      {"東京 2026", "texto em outro alfabeto 2026"},
      {"صورة القاهرة", "texto em outro alfabeto"},
      {"Ελλάδα 😀 Ελλάδα e Brasil", "texto em outro alfabeto e Brasil"},
      {"Ми́р e paz", "texto em outro alfabeto e paz"},  // a stress mark belongs to its letter
      {"Őrült “aspas” – ação", "Örült \"aspas\" - ação"},  // CP1252 holds or fits them
      {"Olá 😀 ✓", "Olá    "},  // signs stay blanks, as before
  };
  for (const auto& c : cases)
    EXPECT_EQ(platform::Cp1252ToUtf8(kelbris::SpokenForm(c.line)), c.heard) << c.line;
}

// Only a paragraph whose original holds another script carries it; the others,
// and every text without another script, are their CP1252 form alone.
TEST(WithOriginalText, OnlyParagraphsInAnotherScriptCarryTheirOriginal) {
  const struct {
    const char* utf8;
    std::string walked;
  } cases[] = {
      {"Norte\rSul", "Norte\rSul"},
      {"Ação “aspas” 😀", "A\xE7\xE3o \"aspas\"  "},
      {"Москва é\rNorte\r\tКиїв", Carried("Москва é") + "\rNorte\r" + Carried("\tКиїв")},
      {"", ""},
  };
  for (const auto& c : cases) {
    const std::string walked = Walked(c.utf8);
    EXPECT_EQ(walked, c.walked) << c.utf8;
    EXPECT_EQ(kelbris::Cp1252Form(walked), platform::Utf8ToCp1252(c.utf8)) << c.utf8;
    EXPECT_EQ(platform::Utf8ToCp1252(kelbris::UnicodeForm(walked)), platform::Utf8ToCp1252(c.utf8)) << c.utf8;
  }
  EXPECT_EQ(kelbris::UnicodeForm(Walked("Москва\rSão Paulo")), "Москва\rSão Paulo");
  // An original whose paragraphs do not match the text's is not used; a NUL
  // would cut a part short.
  EXPECT_EQ(kelbris::WithOriginalText("a\rb", "Москва"), "a\rb");
  EXPECT_EQ(kelbris::WithOriginalText("a\0b"s, "Мос\0ква"s), "a b\0Мос ква"s);
}

// The lines of a text with originals: each line that holds another script
// carries its own original (tabs, line feeds and vertical tabs as in its CP1252
// form), the others are queued as before.
TEST_F(ReaderTest, EachLineInAnotherScriptCarriesItsOriginal) {
  kelbris::QueueTextLines("TXT:", Walked("a\tМосква\vб\r\nNorte\r\rКиїв é"));
  EXPECT_EQ(Queue(), (Lines{"TAB:", "TXT:" + Carried("aМосква б"), "TXT:Norte", "TXT:" + Carried("Київ é")}));
  kelbris::State().ItemQueue.clear();
  for (const bool figure : {true, false}) {
    kelbris::State().Options.figure_descriptions = figure;
    kelbris::QueueDescription(Walked("صورة\rالقاهرة"));
  }
  EXPECT_EQ(Queue(), (Lines{"ALT:" + Carried("صورة القاهرة"), "ALT:" + Carried("صورة"), "ALT:" + Carried("القاهرة")}));
  kelbris::State().ItemQueue.clear();
  kelbris::State().Options.figure_descriptions = true;
  kelbris::QueueDescription(Walked("фото.jpg"));  // still a file name
  EXPECT_EQ(Queue(), Lines{"ALT:"});
}

// What is heard of items in another script: the built-in voice and an engine
// that takes CP1252 only say "texto em outro alfabeto" once for the line, in
// place of its first run; an engine that takes Unicode gets the line's
// original. The console shows the line as the built-in voice says it.
TEST_F(ReaderTest, ALineInAnotherScriptIsHeardByTheVoiceThatCan) {
  const std::string said = "texto em outro alfabeto é a capital";
  const Lines items = {"TXT:" + Walked("Москва é a capital"), "BLD:" + Walked("Москва"),
                       "ALT:" + Walked("صورة القاهرة")};
  const struct {
    const char* voice;
    bool engine, unicode;
    Lines heard;
    std::vector<std::string> engine_got;
  } cases[] = {
      {"built-in",
       false,
       false,
       {"click", "speak " + said, "speak texto em outro alfabeto", "speak Figura", "speak texto em outro alfabeto"},
       {}},
      {"CP1252 engine",
       true,
       false,
       {"click", "engine " + said, "engine texto em outro alfabeto", "engine Figura", "engine texto em outro alfabeto"},
       {platform::Utf8ToCp1252(said), "texto em outro alfabeto", "Figura", "texto em outro alfabeto"}},
      {"Unicode engine",
       true,
       true,
       {"click", "engine Москва é a capital", "engine Москва", "engine Figura", "engine صورة القاهرة"},
       {"Москва é a capital", "Москва", "Figura", "صورة القاهرة"}},
  };
  for (const auto& c : cases) {
    TxCrt::ResetConsoleForTests();
    test_support::StartHeadlessConsole(dir_.c_str());
    txsapglb::InstallFakeEngine(txsapglb::EngineKind::Sapi5, c.unicode);
    ASSERT_TRUE(txsapglb::EngineStart(0, 0, 0, 5, ""));
    txwin::detail::S().engine_active = c.engine;
    Heard();
    kelbris::State().ItemQueue.assign(items.begin(), items.end());
    while (!kelbris::State().ItemQueue.empty()) kelbris::ProcessNextItem();
    Lines heard;
    for (const std::string& line : Heard())
      if (line.rfind("pause", 0) != 0 && line.rfind("number", 0) != 0) heard.push_back(line);
    EXPECT_EQ(heard, c.heard) << c.voice;
    EXPECT_EQ(txsapglb::FakeEngine().spoken, c.engine_got) << c.voice;
    Lines screen;
    for (const std::string& row : Screen()) screen.push_back(platform::Cp1252ToUtf8(row));
    EXPECT_EQ(screen, (Lines{said, "texto em outro alfabeto", "texto em outro alfabeto"})) << c.voice;
    txwin::detail::S().engine_active = false;
  }
}

}  // namespace
}  // namespace reader_test
