// The Marela prosody unit: loading its configuration and diphone list, cutting
// text into items, intonation patterns, and the synthesizer's phoneme lines.
#include "engines/marela/uttsProsodia.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "platform/cp1252_literal.h"

namespace {

using namespace platform::literals;
using uttsProsodia::Lines;

// Holds the reports in the order they came. Tests that load several files clear it before each
// case, so a message left from one case cannot count for the next.
std::vector<std::string> g_messages;
void CaptureMessage(const std::string& text) { g_messages.push_back(text); }

// A string view cannot be joined to a std::string with +, so the literal's bytes are copied into a
// string first.
std::string Cp(std::string_view v) { return std::string(v); }

// The unit keeps its tables, hertz and current phonemes behind free functions, so they outlive a
// test. The fixture resets them before and after each one, and a test starts from the values a
// reset leaves: 230 Hz as the base and 100 ms for a phoneme without an entry.
class Prosodia : public ::testing::Test {
 protected:
  void SetUp() override {
    uttsProsodia::ResetProsodia();
    // Set after the reset, as in the tests that reset again in a loop, so the hook is in place for
    // the next load whatever a reset does to it.
    uttsProsodia::SetMessageBox(CaptureMessage);
    g_messages.clear();
    dir_ = ::testing::TempDir() + "/utts-prosodia-" +
           ::testing::UnitTest::GetInstance()->current_test_info()->name();
    // A folder left by an earlier run is dropped, so a name the test never writes, such as
    // none.pro, is really absent.
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override { uttsProsodia::ResetProsodia(); }

  // Writes `bytes` to a file of the test's folder and returns its path.
  std::string Write(const std::string& name, const std::string& bytes) {
    const std::string path = dir_ + "/" + name;
    // Binary mode keeps \r\n, NUL and high bytes as given. The stream is a temporary that is
    // closed at the end of this statement, so the bytes are on file before the loader opens the
    // path.
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
  }

  // Every call writes the same p.pro, which the stream truncates, so a second Load in a test sees
  // nothing of the first text.
  bool Load(const std::string& bytes) { return uttsProsodia::LoadProsodyConfig(Write("p.pro", bytes)); }

  std::string dir_;
};

// A small configuration in CP1252: "a" 80 ms, level 5 = 100 %, 230 Hz.
std::string Durations(const std::string& lines = "a=80\n") { return Cp("[DURAÇÃO]\n"_cp1252) + lines; }
std::string Keys(const std::string& lines = "quem=qw\n") { return "[CHAVES]\n" + lines; }
// TABHERTZ gives the percentage of the base pitch for the digits 0 to 9: digit 5 is 100, 7 is 70,
// 9 is 90. A caller's own lines replace this one, so such a test runs without this table unless it
// brings one. No HERTZ line is given, hence the 230 Hz.
std::string Patterns(const std::string& lines = "TABHERTZ=0,10,20,30,40,100,60,70,80,90\n") {
  return Cp("[PROSÓDIA]\n"_cp1252) + lines;
}

// ---- Loading --------------------------------------------------------------------

TEST_F(Prosodia, SectionsLoadTheSameInAnyOrder) {
  // Blanks around the = are dropped, and blank lines and those starting with * or ; are passed
  // over without a message.
  const std::string d = Durations("a = 87\n* note\n\n; note\nrr=90\n__=120\n");
  const std::string k = Keys("Quem = qw\nonde=QWX\n");
  const std::string p = Patterns("hertz=118\n|QW|?\?=672\n--||=?38\n");
  // The third order also puts a line of blanks with a \r\n ending between two sections, which must
  // neither end the load nor raise a message.
  for (const std::string& file : {d + k + p, k + p + d, p + "  \r\n" + k + d}) {
    SCOPED_TRACE(file);
    uttsProsodia::ResetProsodia();
    uttsProsodia::SetMessageBox(CaptureMessage);
    ASSERT_TRUE(Load(file));
    EXPECT_TRUE(g_messages.empty());
    EXPECT_EQ(uttsProsodia::PhonemeDuration("a"), 87);
    EXPECT_EQ(uttsProsodia::PhonemeDuration("rr"), 90);
    EXPECT_EQ(uttsProsodia::PhonemeDuration("__"), 120);
    EXPECT_EQ(uttsProsodia::PhonemeDuration("x"), 100) << "no entry";
    EXPECT_EQ(uttsProsodia::FindKeyCode("QUEM"), "QW");
    EXPECT_EQ(uttsProsodia::FindKeyCode("Onde"), "QW") << "code cut to 2";
    EXPECT_EQ(uttsProsodia::BaseHertz(), 118);
    ASSERT_EQ(uttsProsodia::PatternCount(), 2u);
    EXPECT_EQ(uttsProsodia::Pattern(0).self, "QW");
    EXPECT_EQ(uttsProsodia::Pattern(0).next, "??");
    EXPECT_EQ(uttsProsodia::Pattern(1).previous, "--");
    EXPECT_EQ(uttsProsodia::Pattern(1).pattern, "?38");
  }
}

TEST_F(Prosodia, UtfEightFilesLoadLikeCp1252Ones) {
  // These literals lack the _cp1252 suffix, so the headings and cadê reach the file as UTF-8. The
  // lookup uses the single CP1252 byte CA for Ê, so it succeeds only if the loader has converted
  // the text, and it ignores the case of accented letters too.
  ASSERT_TRUE(Load("[DURAÇÃO]\na=80\n[CHAVES]\ncadê=QW\n[PROSÓDIA]\nHERTZ=100\n"));
  EXPECT_EQ(uttsProsodia::FindKeyCode("CAD\xCA"), "QW");
  EXPECT_EQ(uttsProsodia::BaseHertz(), 100);
}

struct LoaderCase {
  const char* what;
  std::string file;  // empty: no file at all
  bool result;
  std::vector<std::string> messages;
};

// Two kinds of fault are told apart. A line without = or a missing section ends the load with
// false and one message. A bad value after an = is reported, but the load goes on and returns
// true. The message quotes the line, in upper case for the pattern section: HERTZ=1a8 comes back
// as HERTZ=1A8.
TEST_F(Prosodia, LoaderReportsEveryFault) {
  const std::string ok_d = Durations();
  const std::string ok_k = Keys();
  const std::string ok_p = Patterns();
  const std::string bad_phoneme = Cp("Configuração da prosódia: fonema errado: "_cp1252);
  const std::string bad_key = Cp("Configuração da prosódia: chave errada: "_cp1252);
  const std::string bad_pitch = Cp("Configuração da prosódia: altura errada: "_cp1252);
  const std::string bad_pattern = Cp("Configuração da prosódia: padrão errado: "_cp1252);
  // The binary case passes its length of 7 because a plain literal would end at its first NUL. The
  // over-long key line has 300 letters before its =, so the cut to kMaxLineLength removes the =
  // and it fails as a line without one. A file lacking several sections reports just the first:
  // the empty one names the durations alone.
  const std::vector<LoaderCase> cases = {
      {"no file", "", false, {Cp("Configuração da prosódia não foi achada"_cp1252)}},
      {"empty file", "\n", false, {Cp("Duração dos difones errada ou ausente"_cp1252)}},
      {"binary file", std::string("\0\x01\xFF[\x80\n\0", 7), false,
       {Cp("Duração dos difones errada ou ausente"_cp1252)}},
      {"no key words", ok_d + ok_p, false, {Cp("Prosódia: palavras chaves ausentes"_cp1252)}},
      {"no patterns", ok_d + ok_k, false, {Cp("Prosódia: especificações ausentes"_cp1252)}},
      {"duration without =", Durations("a 80\n") + ok_k + ok_p, false, {bad_phoneme + "a 80"}},
      {"duration not a number", Durations("a=8x0\n") + ok_k + ok_p, true, {bad_phoneme + "a=8x0"}},
      {"negative duration", Durations("a=-5\n") + ok_k + ok_p, true, {bad_phoneme + "a=-5"}},
      {"key word without =", ok_d + Keys("quem qw\n") + ok_p, false, {bad_key + "quem qw"}},
      {"one-letter code", ok_d + Keys("quem=q\n") + ok_p, true, {bad_key + "quem=q"}},
      {"over-long key line", ok_d + Keys(std::string(300, 'k') + "=QW\n") + ok_p, false,
       {bad_key + std::string(uttsProsodia::kMaxLineLength, 'k')}},
      {"pattern without =", ok_d + ok_k + Patterns("|XX|\n"), false, {bad_key + "|XX|"}},
      {"HERTZ not a number", ok_d + ok_k + Patterns("HERTZ=1a8\n"), true, {bad_pitch + "HERTZ=1A8"}},
      {"HERTZ zero", ok_d + ok_k + Patterns("HERTZ=0\n"), true, {bad_pitch + "HERTZ=0"}},
      {"TABHERTZ short", ok_d + ok_k + Patterns("TABHERTZ=10,20,30\n"), true, {bad_pitch + "TABHERTZ=10,20,30"}},
      {"TABHERTZ long", ok_d + ok_k + Patterns("TABHERTZ=1,2,3,4,5,6,7,8,9,10,11\n"), true,
       {bad_pitch + "TABHERTZ=1,2,3,4,5,6,7,8,9,10,11"}},
      {"short pattern", ok_d + ok_k + Patterns("|XX|=12\n"), true, {bad_pattern + "|XX|=12"}},
      {"long pattern", ok_d + ok_k + Patterns("|XX|=1234\n"), true, {bad_pattern + "|XX|=1234"}},
  };
  for (const LoaderCase& c : cases) {
    SCOPED_TRACE(c.what);
    // Entries loaded by one case would otherwise still be there for the next, and a missing
    // section could go unnoticed.
    uttsProsodia::ResetProsodia();
    uttsProsodia::SetMessageBox(CaptureMessage);
    g_messages.clear();
    // An empty text stands for a missing file, which is why the empty-file case holds a single
    // line end instead.
    const std::string path = c.file.empty() ? dir_ + "/none.pro" : Write("case.pro", c.file);
    EXPECT_EQ(uttsProsodia::LoadProsodyConfig(path), c.result);
    EXPECT_EQ(g_messages, c.messages);
  }
  g_messages.clear();
  // Opening a directory for reading can succeed on Linux and fail only at the first read, so a
  // check that the path opens is not enough. The answer must be the same as for a missing file.
  EXPECT_FALSE(uttsProsodia::LoadProsodyConfig(dir_)) << "a directory is no file";
  EXPECT_EQ(g_messages, std::vector<std::string>{Cp("Configuração da prosódia não foi achada"_cp1252)});
}

// The text holds seven faults, each after an =, so the load succeeds: two durations, one key code,
// one HERTZ, one TABHERTZ and two patterns. That is the count of messages checked at the end.
TEST_F(Prosodia, FaultyValuesGetSafeOnes) {
  ASSERT_TRUE(Load(Durations("a=oito\nb=99999999999999\n") + Keys("quem=q\nonde=qw\n") +
                   Patterns("HERTZ=118\nHERTZ=abc\nTABHERTZ=10,20,x,40\n|XX|=7\n|AR|=12345\n")));
  EXPECT_EQ(uttsProsodia::PhonemeDuration("a"), 100);
  EXPECT_EQ(uttsProsodia::PhonemeDuration("b"), 100);
  // A code needs two characters, so quem=q is left out of the table, while the next line still
  // loads.
  EXPECT_EQ(uttsProsodia::FindKeyCode("quem"), "") << "skipped";
  EXPECT_EQ(uttsProsodia::FindKeyCode("onde"), "QW");
  EXPECT_EQ(uttsProsodia::BaseHertz(), 118) << "a bad HERTZ keeps the value";
  // 10,20,x,40 fills digits 0 and 1 and stops at the x. The 40 is not taken, since it would
  // otherwise have to move to another digit or leave a hole. Levels not given are 0, which later
  // means no pitch target.
  EXPECT_EQ(uttsProsodia::PitchLevel('0'), 10);
  EXPECT_EQ(uttsProsodia::PitchLevel('1'), 20);
  EXPECT_EQ(uttsProsodia::PitchLevel('2'), 0) << "from the bad value on nothing is taken";
  EXPECT_EQ(uttsProsodia::PitchLevel('3'), 0);
  EXPECT_EQ(uttsProsodia::PitchLevel('?'), 0);
  // A pattern has three digits. A shorter one is filled up with 5, so 7 becomes 755, and a longer
  // one is cut, so 12345 becomes 123.
  EXPECT_EQ(uttsProsodia::Pattern(0).pattern, "755");
  EXPECT_EQ(uttsProsodia::Pattern(1).pattern, "123");
  EXPECT_EQ(g_messages.size(), 7u);
}

// Entries past a table's capacity are dropped without a message and the load still succeeds.
// Duplicates take up places of their own: the 400 patterns have just ten different names, yet the
// table fills up.
TEST_F(Prosodia, FullTablesKeepTheirFirstEntries) {
  std::string d, k, p;
  for (int i = 0; i < 150; ++i) d += "d" + std::to_string(i % 10) + std::to_string(i) + "=" + std::to_string(i) + "\n";
  for (int i = 0; i < 1200; ++i) k += "w" + std::to_string(10000 + i) + "=KW\n";
  for (int i = 0; i < 400; ++i) p += "|C" + std::to_string(i % 10) + "|=" + std::to_string(100 + i) + "\n";
  ASSERT_TRUE(Load(Durations(d) + Keys(k) + Patterns(p)));
  EXPECT_EQ(uttsProsodia::DurationCount(), uttsProsodia::kMaxDurations);
  EXPECT_EQ(uttsProsodia::KeyWordCount(), uttsProsodia::kMaxKeyWords);
  EXPECT_EQ(uttsProsodia::PatternCount(), uttsProsodia::kMaxPatterns);
  // The entries d00=0, d010=10, d020=20 and so on all shorten to d0, and the first in the file
  // answers, giving 0.
  EXPECT_EQ(uttsProsodia::PhonemeDuration("d0"), 0) << "names cut to 2: the first d0.. entry";
  // The words run from w10000, so w10999 is the 1000th and w11000 the 1001st. In the same way
  // pattern 299 is the 300th, with the value 100 + 299 = 399.
  EXPECT_EQ(uttsProsodia::FindKeyCode("w10999"), "KW");
  EXPECT_EQ(uttsProsodia::FindKeyCode("w11000"), "") << "past the table's capacity";
  EXPECT_EQ(uttsProsodia::Pattern(299).pattern, "399");
  EXPECT_TRUE(g_messages.empty());
}

TEST_F(Prosodia, KeyWordsAreFoundByHalvingFirstInFileOrder) {
  // The words are given out of order, with mesa twice. A search by halving needs them sorted, and
  // that sort must leave M1 before M2 for the first entry to win. The á is a byte above 7F, so
  // sort and search must compare such bytes alike; água and agua stay separate words.
  ASSERT_TRUE(Load(Durations() + Keys("zebra=ZZ\nagua=AG\nm=MM\nmesa=M1\nmesa=M2\n\xE1gua=A2\n") + Patterns()));
  EXPECT_EQ(uttsProsodia::FindKeyCode("ZEBRA"), "ZZ");
  EXPECT_EQ(uttsProsodia::FindKeyCode("Agua"), "AG");
  EXPECT_EQ(uttsProsodia::FindKeyCode("\xC1GUA"), "A2");
  EXPECT_EQ(uttsProsodia::FindKeyCode("mesa"), "M1");
  // A beginning of a word is no match: me finds neither m nor mesa.
  EXPECT_EQ(uttsProsodia::FindKeyCode("me"), "");
  EXPECT_EQ(uttsProsodia::FindKeyCode(""), "");
}

TEST_F(Prosodia, MessagesGoToStandardErrorByDefault) {
  // A null hook brings back the default output. There the message is UTF-8 with a line end, while
  // a hook gets the same text in CP1252 without one, as the loader cases show.
  uttsProsodia::SetMessageBox(nullptr);
  ::testing::internal::CaptureStderr();
  EXPECT_FALSE(uttsProsodia::LoadProsodyConfig(dir_ + "/none.pro"));
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "Configuração da prosódia não foi achada\n");
}

// ---- Diphone list ---------------------------------------------------------------

TEST_F(Prosodia, DiphoneListReadsTwoNamesPerLine) {
  const std::string path = Write("d.dfn",
                                 "! header\n* note\n; note\n\n a-k extra\nR2\t_ 12 3\nr2 y\ns2--b\n@-_\n"
                                 "1-2\nonly\nA-Y\n");
  ASSERT_TRUE(uttsProsodia::LoadDiphoneList(path));
  for (const char* d : {"a-k", "A-K", "r2-_", "r2-y", "s2-b", "@-_", "a-y"}) EXPECT_TRUE(uttsProsodia::HasDiphone(d)) << d;
  for (const char* d : {"k-a", "1-2", "only-", "-"}) EXPECT_FALSE(uttsProsodia::HasDiphone(d)) << d;
  EXPECT_EQ(uttsProsodia::DiphoneCount(), 6u) << "a-y and A-Y are one diphone";
  // A failed load leaves the list empty instead of keeping the old one.
  EXPECT_FALSE(uttsProsodia::LoadDiphoneList(dir_ + "/none.dfn"));
  EXPECT_EQ(uttsProsodia::DiphoneCount(), 0u);
  EXPECT_FALSE(uttsProsodia::LoadDiphoneList(dir_));
  // The list is loaded again because the failed loads emptied it, so that FreeDiphoneList has
  // something to remove.
  ASSERT_TRUE(uttsProsodia::LoadDiphoneList(path));
  uttsProsodia::FreeDiphoneList();
  EXPECT_EQ(uttsProsodia::DiphoneCount(), 0u);
  EXPECT_TRUE(g_messages.empty()) << "the diphone list reports nothing";
}

// ---- Items ----------------------------------------------------------------------

TEST_F(Prosodia, TextIsCutIntoClassedItems) {
  // An item is a two-character class in brackets followed by its text. Words found among the keys
  // take their code, here QW, and other words take XX.
  ASSERT_TRUE(Load(Durations() + Keys("quem=QW\ncad\xEA=QW\n") + Patterns()));
  struct Case {
    std::string text;
    Lines items;
  };
  // The list opens with a pause item [--], even for an empty text. The marks . ! and ? are
  // followed by another one, while commas, colons, semicolons and brackets are not. Two or more
  // dots become one item of class .- that keeps a single dot.
  const std::vector<Case> cases = {
      {"", {"[--]"}},
      {" \t\r\n ", {"[--]"}},
      {"casa", {"[--]", "[XX]casa"}},
      {"Oi! tchau", {"[--]", "[XX]Oi", "[!!]!", "[--]", "[XX]tchau"}},
      {"Quem vem?", {"[--]", "[QW]Quem", "[XX]vem", "[??]?", "[--]"}},
      {"cad\xEA a casa, Jo\xE3o.", {"[--]", "[QW]cad\xEA", "[XX]a", "[XX]casa", "[,,],", "[XX]Jo\xE3o", "[..].", "[--]"}},
      {"sim.. n\xE3o...", {"[--]", "[XX]sim", "[.-].", "[--]", "[XX]n\xE3o", "[.-].", "[--]"}},
      {"(a;b:c)", {"[--]", "[((](", "[XX]a", "[;;];", "[XX]b", "[::]:", "[XX]c", "[))])"}},
  };
  for (const Case& c : cases) EXPECT_EQ(uttsProsodia::SplitIntoItems(c.text), c.items) << c.text;
}

// A word comes back as written, a punctuation mark as its two-character class. At the end of the
// text the result is empty and stays so on further calls, which lets a caller loop until it gets
// an empty token.
TEST_F(Prosodia, NextTokenMovesPastEachToken) {
  const std::string text = "  ab..., x";
  std::size_t pos = 0;
  EXPECT_EQ(uttsProsodia::NextToken(text, pos), "ab");
  EXPECT_EQ(uttsProsodia::NextToken(text, pos), ".-");
  // The dots stand at positions 4 to 6, so the next token starts at the comma, position 7.
  EXPECT_EQ(pos, 7u) << "all the dots are consumed";
  EXPECT_EQ(uttsProsodia::NextToken(text, pos), ",,");
  EXPECT_EQ(uttsProsodia::NextToken(text, pos), "x");
  EXPECT_EQ(uttsProsodia::NextToken(text, pos), "");
  EXPECT_EQ(uttsProsodia::NextToken(text, pos), "");
}

TEST_F(Prosodia, HugeTextsAreCutWhole) {
  std::string text;
  for (int i = 0; i < 200000; ++i) text += "casa, ";
  text += std::string(1000000, '.');
  const Lines items = uttsProsodia::SplitIntoItems(text);
  // One opening pause, a word and a comma for each of the 200000 rounds, and for the million dots
  // one item and its closing pause.
  EXPECT_EQ(items.size(), 1u + 400000u + 2u);
  EXPECT_EQ(items[items.size() - 2], "[.-].");
  const Lines tones = uttsProsodia::AssignIntonation(items, true);
  EXPECT_EQ(tones.size(), items.size());
}

// ---- Intonation -----------------------------------------------------------------

TEST_F(Prosodia, PatternsComeFromTheNeighboursClasses) {
  ASSERT_TRUE(Load(Durations() + Keys() + Patterns("|XX|?\?=472\nQW|XX|=?38\n||..=?11\n|--|=555\n")));
  const Lines items = {"[--]", "[QW]quem", "[XX]vem", "[??]?", "[--]", "[XX]sim", "[..]."};
  EXPECT_EQ(uttsProsodia::AssignIntonation(items, true),
            (Lines{"555|", "555|quem", "472|vem", "555|?", "555|", "511|sim", "555|."}))
      << "a ? after the first pattern continues its last digit; the first match wins";
  // With the flag off the patterns are not consulted and each item gets the level tone 555.
  EXPECT_EQ(uttsProsodia::AssignIntonation(items, false),
            (Lines{"555|", "555|quem", "555|vem", "555|?", "555|", "555|sim", "555|."}));
}

TEST_F(Prosodia, QuestionMarkContinuesThePreviousLastDigit) {
  // The digit comes from the tones already worked out, not from the pattern text: 552 makes ?38
  // into 238, whose 8 makes the next one 838. Items must therefore be handled in order.
  ASSERT_TRUE(Load(Durations() + Keys() + Patterns("|AA|=552\n|BB|=?38\n|CC|=7\n")));
  EXPECT_EQ(uttsProsodia::AssignIntonation({"[AA]um", "[BB]dois", "[BB]tres", "[ZZ]x"}, true),
            (Lines{"552|um", "238|dois", "838|tres", "555|x"}));
  EXPECT_EQ(uttsProsodia::AssignIntonation({"[CC]a", "[BB]b"}, true), (Lines{"755|a", "538|b"}))
      << "a short pattern is filled up with 5";
  // An item too short to hold a class gets 555 and an empty text, and the next ? continues from
  // that 5.
  EXPECT_EQ(uttsProsodia::AssignIntonation({"[", "", "[BB]"}, true), (Lines{"555|", "555|", "538|"}))
      << "malformed items";
}

// ---- Phoneme lines --------------------------------------------------------------

class ProsodyLines : public Prosodia {
 protected:
  // The base SetUp must run first, as it resets the unit and creates the folder Write needs. The
  // diphone list holds all 16 pairs of the four names, so no filler lines appear in the results
  // unless a test loads a shorter list.
  void SetUp() override {
    Prosodia::SetUp();
    ASSERT_TRUE(Load(Durations("a=80\nb=100\nc=110\n__=300\n_,=200\n") + Keys() + Patterns()));
    ASSERT_TRUE(uttsProsodia::LoadDiphoneList(Write("all.dfn", AllPairs({"_", "a", "b", "c"}))));
  }
  static std::string AllPairs(std::vector<std::string> names) {
    std::string out;
    for (const auto& x : names)
      for (const auto& y : names) out += x + "-" + y + "\n";
    return out;
  }
};

TEST_F(ProsodyLines, FirstPhonemeOfAWordTakesTheFirstLevel) {
  // A phoneme line reads name, milliseconds, position in percent, hertz. Level 5 is 100 % of 230.
  // The duration factor 0.8 turns 80 ms into 64, and the pitch factor 2.0 turns 230 Hz into 460.
  EXPECT_EQ(uttsProsodia::ComputeProsody({";555|a", "a", ""}, 1.0, 1.0), (Lines{";a", "a 80 50 230", ""}));
  EXPECT_EQ(uttsProsodia::ComputeProsody({";555|a", "a", ""}, 0.8, 2.0), (Lines{";a", "a 64 50 460", ""}));
}

// Before the stress, words of 13 letters or more run at 80 %, 9 to 12 letters at 90 %, and shorter
// ones at full length. The length is that of the text in the ; line, not the number of phonemes.
TEST_F(ProsodyLines, LongWordsAreShortenedBeforeTheirStress) {
  struct Case {
    std::string word;
    int before;  // duration of b before the stress, in ms
  };
  // The pattern's levels are 0 so that no pitch targets are added.
  for (const Case& c : {Case{"abcdefghijklm", 80}, Case{"abcdefghijkl", 90}, Case{"abcdefghi", 90},
                        Case{"abcdefgh", 100}, Case{"a", 100}}) {
    SCOPED_TRACE(c.word);
    // From the > on, phonemes last 145 %, until the mark \xA8 brings them back to 100 %. The
    // literal is split in two because \xA8b would be read as one hexadecimal escape.
    const Lines out = uttsProsodia::ComputeProsody({";000|" + c.word, "b", ">b", "b", "\xA8" "b", "b", ""}, 1.0, 1.0);
    EXPECT_EQ(out, (Lines{";" + c.word, "b " + std::to_string(c.before), "b 145", "b 145", "b 100", "b 100", ""}));
  }
  EXPECT_EQ(uttsProsodia::ComputeProsody({";000|abcdefghijklm", ">\xA8" "b", "b", "", ";000|x", "b", ""}, 1.0, 1.0),
            (Lines{";abcdefghijklm", "b 145", "b 145", "", ";x", "b 100", ""}))
      << "a \xA8 right after > is dropped; the word's end resets the stress";
}

// The three digits serve the first, the stressed and the last phoneme of a word. Here a gets 100 %
// = 230 Hz at 50 %, >a gets 70 % = 161 Hz at 80 %, and the final a gets 90 % = 207 Hz at 50 %. The
// empty line shows which phoneme is last.
TEST_F(ProsodyLines, PitchTargetsFollowTheWordState) {
  // Levels: 1 = 10 %, 5 = 100 %, 7 = 70 %, 9 = 90 % of 230 Hz.
  EXPECT_EQ(uttsProsodia::ComputeProsody({";579|ab", "a", "b", ">a", "b", "a", ""}, 1.0, 1.0),
            (Lines{";ab", "a 80 50 230", "b 100", "a 116 80 161", "b 145", "a 116 50 207", ""}));
  // The stress goes before the other two states: >a is also the word's first phoneme, yet it looks
  // at the x and not at the 5.
  EXPECT_EQ(uttsProsodia::ComputeProsody({";5x0|ab", ">a", "b", ""}, 1.0, 1.0), (Lines{";ab", "a 116", "b 145", ""}))
      << "a non-digit or a level of 0 gives no target";
}

TEST_F(ProsodyLines, PausesTakeTheirOwnDurations) {
  // A pause uses its own number if it has a valid one, else the table entry for its full name,
  // else 100, and is always written as _. With no ; line before it, the first line counts as the
  // start of a word and gets a pitch target.
  const Lines out = uttsProsodia::ComputeProsody({"_ 250", "_", "__", "_,", "_?", "_ x", "_ -5"}, 1.0, 1.0);
  EXPECT_EQ(out, (Lines{"_ 250 50 230", "_ 100", "_ 300", "_ 200", "_ 100", "_ 100", "_ 100"}));
  EXPECT_EQ(uttsProsodia::ComputeProsody({";555|", "_ 250", ""}, 0.8, 1.0), (Lines{";", "_ 200 50 230", ""}));
}

TEST_F(ProsodyLines, FactorsAreTruncatedAndBounded) {
  EXPECT_EQ(uttsProsodia::ComputeProsody({";000|a", "c", ""}, 0.7, 1.0)[1], "c 77")
      << "110 x 100 x 0.7 is 7700, not 7699.99";
  // The duration is held between 0 and 100000 ms. The upper bound has to act before the conversion
  // to a whole number, because a double beyond the range of int has no defined result there.
  EXPECT_EQ(uttsProsodia::ComputeProsody({";000|a", "b", ""}, -1.0, 1.0)[1], "b 0");
  EXPECT_EQ(uttsProsodia::ComputeProsody({";000|a", "b", ""}, 1e300, 1.0)[1], "b 100000");
  EXPECT_EQ(uttsProsodia::ComputeProsody({";500|a", "b", ""}, 1.0, -1.0)[1], "b 100") << "no pitch below 1 Hz";
  EXPECT_EQ(uttsProsodia::ComputeProsody({";500|a", ">", "\xA8", ""}, 1.0, 1.0), (Lines{";a", ""}))
      << "marks alone name no phoneme";
}

TEST_F(ProsodyLines, MissingDiphonesGetFillers) {
  // The list has both r2-_ and r2-y, so the result shows that r2 prefers the pause where other
  // phonemes try y first. The name R2-K is in capitals to show that case does not matter.
  ASSERT_TRUE(uttsProsodia::LoadDiphoneList(Write("few.dfn", "_-a\na-y\nr2-_\nr2-y\nR2-K\nk-k\n")));
  // a-k missing, a-y present: y; k-o missing, k-y missing: _; r2-o missing,
  // r2-_ present: _; r2-k present (any case): nothing.
  const Lines out = uttsProsodia::ComputeProsody({";000|x", "a", "k", "o", "", ";000|y", "r2", "o", "", ";000|z",
                                                  "r2", "k", ""},
                                                 1.0, 1.0);
  EXPECT_EQ(out, (Lines{";x", "a 80", "y 50", "k 100", "_ 50", "o 100", "", ";y", "_ 50", "r2 100", "_ 50", "o 100",
                        "", ";z", "_ 50", "r2 100", "k 100", ""}));
  EXPECT_EQ(uttsProsodia::PreviousPhoneme(), "k");
  // The word's closing empty line clears the current phoneme but leaves the previous one, so the
  // next word is still checked against k.
  EXPECT_EQ(uttsProsodia::CurrentPhoneme(), "");
}

TEST_F(ProsodyLines, CheckDiphoneKeepsThePreviousPhonemeAcrossEmptyLines) {
  ASSERT_TRUE(uttsProsodia::LoadDiphoneList(Write("few.dfn", "a-b\n")));
  uttsProsodia::SetPreviousPhoneme("a");
  uttsProsodia::SetCurrentPhoneme("b");
  Lines out;
  uttsProsodia::CheckDiphone("", out);
  EXPECT_TRUE(out.empty());
  EXPECT_EQ(uttsProsodia::PreviousPhoneme(), "a") << "an empty line moves nothing";
  // The pair a-b is in the list, so nothing is added and b moves up to be the previous phoneme.
  // The second call then checks b-b, which is missing, as is b-y, and adds the pause filler.
  uttsProsodia::CheckDiphone("b 100", out);
  EXPECT_EQ(uttsProsodia::PreviousPhoneme(), "b");
  uttsProsodia::CheckDiphone("b 100", out);
  EXPECT_EQ(out, Lines{"_ 50"});
  uttsProsodia::SetCurrentPhoneme("");
  uttsProsodia::CheckDiphone("x", out);
  EXPECT_EQ(out, Lines{"_ 50"}) << "no current phoneme, no check";
}

TEST_F(ProsodyLines, EveryTextStartsAfterAPause) {
  ASSERT_TRUE(uttsProsodia::LoadDiphoneList(Write("few.dfn", "_-a\nb-_\n")));
  // This call is made for the state it leaves. Were b still the previous phoneme in the next one,
  // the missing b-a would put a filler before the a.
  uttsProsodia::ComputeProsody({";000|x", "b", ""}, 1.0, 1.0);
  EXPECT_EQ(uttsProsodia::PreviousPhoneme(), "b");
  EXPECT_EQ(uttsProsodia::ComputeProsody({";000|x", "a", ""}, 1.0, 1.0), (Lines{";x", "a 80", ""}))
      << "the previous phoneme is _ again";
}

TEST_F(ProsodyLines, AWordStartAfterAPauseChecksThePauseAgainstItself) {
  ASSERT_TRUE(uttsProsodia::LoadDiphoneList(Write("few.dfn", "_-a\na-_\n")));
  // A pause line has no empty line after it, so _ is still the current phoneme when ;000|a
  // arrives. The pair _-_ is missing, and the filler lands before the ;a line. After the word a,
  // the empty line has cleared the current phoneme, so the next ; line adds nothing.
  const Lines out = uttsProsodia::ComputeProsody({";000|,", "_,", ";000|a", "a", "", ";000|", "__", ""}, 1.0, 1.0);
  EXPECT_EQ(out, (Lines{";,", "_ 50", "_ 200", "_ 50", ";a", "a 80", "", ";", "_ 300", ""}));
}

TEST_F(ProsodyLines, HugeInputsRunThrough) {
  Lines in;
  for (int i = 0; i < 100000; ++i) {
    in.push_back(";555|ab");
    in.push_back("a");
    in.push_back(">b");
    in.push_back("");
  }
  const Lines out = uttsProsodia::ComputeProsody(in, 0.8, 1.0);
  EXPECT_EQ(out.size(), in.size());
  // 100 ms x 1.45 x 0.8 is 116. The phoneme is both stressed and last, and the position 80 shows
  // that the stress decides.
  EXPECT_EQ(out[2], "b 116 80 230");
}

// ---- The voice's own prosody file -----------------------------------------------

class RealProsody : public Prosodia {
 protected:
  // The file is read from the build folder, so it must have been put there before these tests run.
  // The first message is streamed only if the check fails, so front() is not called on an empty
  // list.
  void SetUp() override {
    Prosodia::SetUp();
    ASSERT_TRUE(uttsProsodia::LoadProsodyConfig(std::string(KELBRIS_BUILD_DIR) + "/share/talixa/marelatts/portug.pro"));
    ASSERT_TRUE(g_messages.empty()) << g_messages.front();
  }

  // A hand-made transcription of the text, built as the transcription stage
  // builds it, and run through the three prosody stages at the normal speed.
  static Lines Speak(std::string_view text) {
    // These are the only words a text given to Speak may use; any other makes words.at throw.
    const std::map<std::string, Lines> words = {
        {"voc\xEA", {"v", "o", "s", ">e"}}, {"vem", {"v", ">en"}}, {"amanh\xE3", {"a", "m", "a", "nh", ">an"}},
        {"onde", {">on", "dj", "i"}},      {"fica", {"f", ">i", "k", "a"}}, {"vai", {"v", ">a", "y"}}};
    Lines phonemes;
    for (const std::string& line : uttsProsodia::AssignIntonation(uttsProsodia::SplitIntoItems(text), true)) {
      phonemes.push_back(";" + line);
      // Three digits and a | come before the text, hence the 4. A pause item has no text left and
      // becomes __, a mark becomes _ plus the mark with no empty line after it, and a word becomes
      // its sounds closed by an empty line.
      const std::string item = uttsTexto::ToLower(line.substr(4));
      if (item.empty()) {
        phonemes.insert(phonemes.end(), {"__", ""});
      } else if (!uttsTexto::IsLetter(item[0])) {
        phonemes.push_back("_" + item);
      } else {
        const Lines& sounds = words.at(item);
        phonemes.insert(phonemes.end(), sounds.begin(), sounds.end());
        phonemes.push_back("");
      }
    }
    phonemes.push_back("__");
    return uttsProsodia::ComputeProsody(phonemes, 0.8, 1.0);
  }

  // The pitch targets (Hz) of a word's phonemes, in order.
  static std::vector<int> WordPitches(const Lines& out, const std::string& word) {
    std::vector<int> pitches;
    auto it = std::find(out.begin(), out.end(), ";" + word);
    EXPECT_NE(it, out.end()) << word;
    for (++it; it != out.end() && !it->empty(); ++it) {
      std::istringstream fields(*it);
      std::string name;
      int ms = 0, position = 0, hertz = 0;
      // A line without a target has just a name and a duration, so the read fails at the position
      // and the line is passed over: a 116 80 161 gives 161, b 100 gives nothing.
      if (fields >> name >> ms >> position >> hertz) pitches.push_back(hertz);
    }
    return pitches;
  }
};

TEST_F(RealProsody, EveryPhonemeHasAPlausibleDuration) {
  for (const char* name : {"a", "e", "eh", "i", "o", "oh", "u", "an", "en", "in", "on", "un", "p", "b", "t", "d",
                           "k", "g", "f", "v", "s", "z", "x", "j", "m", "n", "nh", "l", "lh", "r", "rr", "ch",
                           "dj", "w", "y", "r2", "s2", "__", "_,", "_.", "_?", "_!", "_:", "_;", "_(", "_)"}) {
    // PhonemeDuration answers 100 for a missing name, which would pass both range checks, so the
    // entry itself is asked for first.
    EXPECT_TRUE(uttsProsodia::HasPhonemeDuration(name)) << name;
    EXPECT_GE(uttsProsodia::PhonemeDuration(name), 25) << name;
    EXPECT_LE(uttsProsodia::PhonemeDuration(name), 400) << name;
  }
  EXPECT_LT(uttsProsodia::PhonemeDuration("__"), uttsProsodia::PhonemeDuration("_.")) << "texts start with __";
  for (const char* word : {"que", "quem", "onde", "quando", "como", "qual", "quais", "quanto", "quantos", "porque",
                           "cad\xEA", "e", "mas", "ou"}) {
    EXPECT_NE(uttsProsodia::FindKeyCode(word), "") << word;
  }
  // A level of 0 gives no pitch target, so a zero here would silently flatten the words that use
  // that digit.
  for (char digit = '0'; digit <= '9'; ++digit) EXPECT_GT(uttsProsodia::PitchLevel(digit), 0) << digit;
}

TEST_F(RealProsody, QuestionsRiseStatementsFallCommasStayUp) {
  const int base = uttsProsodia::BaseHertz();
  const std::vector<int> question = WordPitches(Speak("voc\xEA vem amanh\xE3?"), "amanh\xE3");
  // The first sound and the stressed last one carry the targets, so two are expected. The sizes
  // are asserted because front() and back() need a filled list.
  ASSERT_EQ(question.size(), 2u);
  EXPECT_LT(question.front(), question.back());
  EXPECT_GT(question.back(), base);

  const std::vector<int> statement = WordPitches(Speak("voc\xEA vem."), "vem");
  ASSERT_EQ(statement.size(), 2u);
  EXPECT_GT(statement.front(), statement.back());
  EXPECT_LT(statement.back(), base);

  const std::vector<int> comma = WordPitches(Speak("voc\xEA vem, amanh\xE3."), "vem");
  ASSERT_EQ(comma.size(), 2u);
  EXPECT_LE(comma.front(), comma.back());
  EXPECT_GT(comma.back(), base);
  const std::vector<int> after = WordPitches(Speak("voc\xEA vem, amanh\xE3."), "amanh\xE3");
  EXPECT_LT(after.back(), base) << "the statement still falls at its end";

  // A question word right before the last word is seen: the question falls.
  const std::vector<int> asked = WordPitches(Speak("onde fica?"), "fica");
  // The stress falls on the i, so first, stressed and last phoneme are three different ones and
  // each has its target.
  ASSERT_EQ(asked.size(), 3u);
  EXPECT_GT(asked.front(), asked.back());
  EXPECT_LT(asked.back(), base);
  // Further away it is not: only the neighbours' classes are in sight, so this
  // question rises like one without a question word.
  const std::vector<int> far = WordPitches(Speak("onde voc\xEA vai amanh\xE3?"), "amanh\xE3");
  EXPECT_LT(far.front(), far.back());
}

}  // namespace
