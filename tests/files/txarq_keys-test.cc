// The key loop of the picker, heard through the audible-event trace: moving,
// spelling, searching by letter, marking, and the keys that end a pass.
#include <string>

#include "files/picker_fixture.h"

namespace files_test {
namespace {

class KeyLoopTest : public PickerTest {
 protected:
  void SetUp() override {
    PickerTest::SetUp();
    for (const char* name : {"gama", "Rosa", "alfa", "rua", "beta"}) Touch(name);
  }
  // The list of every file in a box of five rows.
  std::string Pick() { return txarq::PickFile(1, 1, 40, 5, "", txarq::faArchive, 0); }
};

TEST_F(KeyLoopTest, KeysMoveSpellSearchAndEndThePass) {
  const struct {
    std::vector<std::string> keys;
    Lines heard;
    std::string result;
  } cases[] = {
      {{"Esc"}, {"speak alfa ", "key Esc"}, ""},
      {{"Tab"}, {"speak alfa ", "key Tab"}, "@TAB@"},
      {{"Down", "Enter"}, {"speak alfa ", "key Down", "speak beta ", "key Enter"}, "beta"},
      // Above the first item: a beep, nothing announced; Enter there gives up.
      {{"Up", "Enter"}, {"speak alfa ", "key Up", "beep", "key Enter", "beep"}, ""},
      // Any key the loop does not handle starts the pass again, at the first item
      // after a position outside the list.
      {{"Up", "x", "Enter"}, {"speak alfa ", "key Up", "beep", "key x", "beep", "speak alfa ", "key Enter"}, "alfa"},
      {{"Down", "x", "F1", "Enter"},
       {"speak alfa ", "key Down", "speak beta ", "key x", "speak beta ", "key F1", "speak beta ", "key Enter"},
       "beta"},
      {{"End", "Down", "Enter"}, {"speak alfa ", "key End", "speak rua ", "key Down", "beep", "key Enter", "beep"}, ""},
      {{"C-PgDn", "C-PgUp", "Enter"}, {"speak alfa ", "key C-PgDn", "speak rua ", "key C-PgUp", "speak alfa ", "key Enter"},
       "alfa"},
      {{"Right", "Left", "Enter"},
       {"speak alfa ", "key Right", "char 97", "char 108", "char 102", "char 97", "key Left", "key Enter"},
       "alfa"},
      // F5 takes the letter as the next key; Ctrl+F5 searches again; past the last
      // match the position is past the end.
      {{"F5", "R", "C-F5", "C-F5", "Enter"},
       {"speak alfa ", "key F5", "key R", "speak Rosa ", "key C-F5", "speak rua ", "key C-F5", "beep", "key Enter", "beep"},
       ""},
      {{"Down", "F5", "a", "Enter"}, {"speak alfa ", "key Down", "speak beta ", "key F5", "key a", "beep", "key Enter", "beep"},
       ""},
      {{"F5", "Down", "Esc"}, {"speak alfa ", "key F5", "key Down", "beep", "key Esc", "beep"}, ""},
      // Ctrl+F5 before any F5 of the pass searches for a blank.
      {{"C-F5", "Enter"}, {"speak alfa ", "key C-F5", "beep", "key Enter", "beep"}, ""},
      {{"\xC3\x9E", "Enter"}, {"speak alfa ", "key \xC3\x9E", "speak alfa ", "key Enter"}, "alfa"},  // 222: nothing
  };
  for (const auto& c : cases) {
    Keys(c.keys);
    EXPECT_EQ(Pick(), c.result) << c.keys[0];
    EXPECT_EQ(Heard(), c.heard) << c.keys[0];
    EXPECT_EQ(Cwd(), work_);
  }
}

TEST_F(KeyLoopTest, MarksChangeWhatIsHeardButNotTheResult) {
  const struct {
    std::vector<std::string> keys;
    Lines heard;
    std::string result;
  } cases[] = {
      {{"Space", "Down", "Up", "Space", "Enter"},
       {"speak alfa ", "key Space", "beep", "speak alfa ", "key Down", "speak beta ", "key Up", "beep", "speak alfa ",
        "key Space", "speak alfa ", "key Enter"},
       "alfa"},
      {{"+", "+", "-", "Enter"},
       {"speak alfa ", "key +", "beep", "speak alfa ", "key +", "beep", "speak alfa ", "key -", "speak alfa ", "key Enter"},
       "alfa"},
      // Shift+Down beeps for an item it newly marks and marks the next one too;
      // Shift+Up clicks for an item it unmarks.
      {{"S-Down", "S-Down", "Up", "S-Up", "S-Up", "Enter"},
       {"speak alfa ", "key S-Down", "beep", "beep", "speak beta ", "key S-Down", "beep", "speak gama ", "key Up", "beep",
        "speak beta ", "key S-Up", "click", "beep", "speak alfa ", "key S-Up", "click", "beep", "key Enter", "beep"},
       ""},
      {{"*", "Down", "/", "Enter"},
       {"speak alfa ", "key *", "beep", "speak alfa ", "key Down", "beep", "speak beta ", "key /", "speak beta ", "key Enter"},
       "beta"},
      // Shift+End marks from here to the end; Shift+Home unmarks up to here.
      {{"Down", "S-End", "Up", "S-Home", "End", "Enter"},
       {"speak alfa ", "key Down", "speak beta ", "key S-End", "beep", "beep", "speak rua ", "key Up", "beep", "speak Rosa ",
        "key S-Home", "beep", "speak alfa ", "key End", "beep", "speak rua ", "key Enter"},
       "rua"},
  };
  for (const auto& c : cases) {
    Keys(c.keys);
    EXPECT_EQ(Pick(), c.result) << c.keys[0];
    EXPECT_EQ(Heard(), c.heard) << c.keys[0];
  }
}

TEST_F(KeyLoopTest, Key223WaitsForAKeyWithoutEndingThePass) {
  keys_.script.push_back({"223", {console::InputEvent::Character(223, 0), console::InputEvent::Character('x', 0)}, {}});
  Keys({"Enter"});
  EXPECT_EQ(Pick(), "alfa");
  // The waiting "x" silences the announcement after 223; it then ends the pass.
  EXPECT_EQ(Heard(), (Lines{"speak alfa ", "key 223", "speak alfa ", "key Enter"}));
}

TEST_F(KeyLoopTest, PageKeysMoveTenItems) {
  for (int i = 1; i <= 12; ++i) Touch("f" + std::string(i < 10 ? "0" : "") + std::to_string(i));
  Keys({"PgDn", "PgDn", "PgUp", "PgUp", "Down", "Enter"});
  EXPECT_EQ(txarq::PickFile(1, 1, 40, 5, "f", txarq::faArchive, 0), "f01");
  const Lines f01 = {"speak f", "prompt _zero", "number um"};
  const Lines f03 = {"speak f", "prompt _zero", "number tres"};
  const Lines f11 = {"speak f", "number onze"};
  Lines heard = f01;
  for (const Lines& part : {Lines{"key PgDn"}, f11, Lines{"key PgDn", "beep", "key PgUp"}, f03,
                            Lines{"key PgUp", "beep", "key Down"}, f01, Lines{"key Enter"}})
    heard.insert(heard.end(), part.begin(), part.end());
  EXPECT_EQ(Heard(), heard);
}

}  // namespace
}  // namespace files_test
