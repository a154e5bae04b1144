// Terminal capabilities: from a stand-in terminfo database with the entries of
// real terminals, from the system's database, and the fallbacks by name.
#include "console/term_caps.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>

namespace {

using term_caps::Capabilities;
using term_render::ColourMode;

// A terminfo entry: numbers, strings and flags by name.
struct Entry {
  std::map<std::string, int> numbers;
  std::map<std::string, std::string> strings;
  std::set<std::string> flags;
};

// Answers from the entry that the last Load found. With nothing loaded, each query reports its
// capability as absent: -1 for a number, false for a string or a flag.
class FakeTerminfo final : public term_caps::Terminfo {
 public:
  std::map<std::string, Entry> entries;
  bool Load(const std::string& term) override {
    auto it = entries.find(term);
    // A name without an entry clears the pointer, so the answers of the previously loaded terminal
    // cannot be taken for those of the unknown one.
    loaded_ = it == entries.end() ? nullptr : &it->second;
    return loaded_ != nullptr;
  }
  int Number(const char* name) override {
    if (!loaded_ || !loaded_->numbers.count(name)) return -1;
    return loaded_->numbers.at(name);
  }
  // Leaves value as it was when the capability is absent, so the caller must look at the result
  // first.
  bool String(const char* name, std::string& value) override {
    if (!loaded_ || !loaded_->strings.count(name)) return false;
    value = loaded_->strings.at(name);
    return true;
  }
  bool Flag(const char* name) override { return loaded_ && loaded_->flags.count(name) > 0; }

 private:
  // Points into entries. A copy made after a Load would still point into the original's map, so
  // Load belongs after the object has reached its final place; Database returns one with nothing
  // loaded.
  const Entry* loaded_ = nullptr;
};

// The parts of Debian's entries that matter here.
FakeTerminfo Database() {
  // Each entry below lists its numbers, then strings, then flags; empty braces mean that it has
  // none of that sort.
  FakeTerminfo db;
  db.entries["linux"] = {{{"colors", 8}},
                         {{"cup", "\x1b[%i%p1%d;%p2%dH"}, {"civis", "\x1b[?25l\x1b[?1c"}, {"kmous", "\x1b[M"}},
                         {}};
  db.entries["xterm-256color"] = {{{"colors", 256}},
                                  {{"cup", "\x1b[%i%p1%d;%p2%dH"},
                                   {"civis", "\x1b[?25l"},
                                   {"smcup", "\x1b[?1049h\x1b[22;0;0t"},
                                   {"kmous", "\x1b[<"},
                                   {"BE", "\x1b[?2004h"}},
                                  {"XT"}};
  db.entries["screen"] = {{{"colors", 8}},
                          {{"cup", "\x1b[%i%p1%d;%p2%dH"}, {"civis", "\x1b[?25l"}, {"smcup", "\x1b[?1049h"}, {"kmous", "\x1b[M"}},
                          {}};
  // Has neither colours nor a way to hide the cursor, but it can place it, and that makes it
  // usable. The $<5> at the end is terminfo's notation for a padding delay.
  db.entries["vt100"] = {{}, {{"cup", "\x1b[%i%p1%d;%p2%dH$<5>"}}, {}};
  // Lacks cup, the string that places the cursor, so it is refused.
  db.entries["dumb"] = {{{"cols", 80}}, {{"bel", "\a"}}, {"am"}};
  // Has cup but also hc, terminfo's flag for a hardcopy terminal. It shows that cup alone is not
  // enough.
  db.entries["printer"] = {{}, {{"cup", "x"}}, {"hc"}};
  return db;
}

// The tables fill this by position, so the order of the fields matters: three of the five are
// neighbouring bools, and swapping them would still compile.
struct Want {
  bool usable;
  ColourMode colours;
  bool alternate_screen, hide_cursor, xterm_extensions;
};

// Puts the values found into the failure message, since a bare comparison would not tell which of
// the five fields differs.
testing::AssertionResult Is(const Capabilities& c, const Want& w) {
  if (c.usable == w.usable && c.colours == w.colours && c.alternate_screen == w.alternate_screen &&
      c.hide_cursor == w.hide_cursor && c.xterm_extensions == w.xterm_extensions)
    return testing::AssertionSuccess();
  return testing::AssertionFailure() << "usable " << c.usable << " colours " << int(c.colours) << " alternate "
                                     << c.alternate_screen << " hide " << c.hide_cursor << " xterm "
                                     << c.xterm_extensions;
}

// The colour mode comes from the entry or the name, and the second argument can raise it:
// "truecolor" and "24bit" give Direct, while "yes" leaves xterm-256color at Table256. It works
// without a terminal name too, as the last case shows.
TEST(TermCaps, EachTerminalGetsWhatItSupports) {
  struct Case {
    const char* term;
    const char* colorterm;
    Want want;
  } cases[] = {
      // The Linux console: 16 colours by role, no alternate screen, no xterm extensions.
      {"linux", nullptr, {true, ColourMode::Ansi16, false, true, false}},
      {"xterm-256color", nullptr, {true, ColourMode::Table256, true, true, true}},
      {"xterm-256color", "truecolor", {true, ColourMode::Direct, true, true, true}},
      {"xterm-256color", "24bit", {true, ColourMode::Direct, true, true, true}},
      {"xterm-256color", "yes", {true, ColourMode::Table256, true, true, true}},
      // tmux and screen understand the extensions whatever their entry says.
      {"screen", nullptr, {true, ColourMode::Ansi16, true, true, true}},
      {"vt100", nullptr, {true, ColourMode::Ansi16, false, false, false}},
      // No way to place the cursor: the console cannot run there.
      {"dumb", nullptr, {false, ColourMode::Ansi16, true, true, true}},
      {"printer", nullptr, {false, ColourMode::Ansi16, false, false, false}},
      // No entry: the name decides.
      {"xterm-kitty", nullptr, {true, ColourMode::Ansi16, true, true, true}},
      {"foot-256color", nullptr, {true, ColourMode::Table256, true, true, true}},
      {"linux-16color", nullptr, {true, ColourMode::Ansi16, false, true, false}},
      {"", nullptr, {true, ColourMode::Ansi16, true, true, true}},
      {nullptr, "truecolor", {true, ColourMode::Direct, true, true, true}},
  };
  // Shared by the whole table, where known and unknown names alternate. A result must therefore
  // not depend on the entry that an earlier case loaded.
  FakeTerminfo db = Database();
  for (const Case& c : cases) {
    const Capabilities caps = term_caps::Detect(c.term, c.colorterm, db);
    EXPECT_TRUE(Is(caps, c.want)) << (c.term ? c.term : "(none)") << " " << (c.colorterm ? c.colorterm : "");
    // The refusal text is empty exactly when the terminal is usable. The last case passes a null
    // name here as well.
    EXPECT_EQ(term_caps::Refusal(c.term, caps).empty(), c.want.usable) << (c.term ? c.term : "(none)");
  }
}

TEST(TermCaps, TheRefusalSaysWhyAndWhatToDo) {
  FakeTerminfo db = Database();
  const std::string why = term_caps::Refusal("dumb", term_caps::Detect("dumb", nullptr, db));
  // Looks for three fragments and leaves the wording between them free: the quoted terminal name,
  // the reason, and the part about redirection.
  EXPECT_NE(why.find("\"dumb\""), std::string::npos) << why;
  EXPECT_NE(why.find("não posiciona o cursor"), std::string::npos) << why;
  EXPECT_NE(why.find("redirecionadas"), std::string::npos) << why;
}

// The system's database, where Debian's base terminfo entries are installed.
TEST(TermCaps, TheSystemDatabaseKnowsTheCommonTerminals) {
  term_caps::Terminfo& db = term_caps::SystemTerminfo();
  // Without these entries Detect would fall back on the names, and the table would say nothing
  // about the system's database.
  if (!db.Load("xterm-256color") || !db.Load("linux")) GTEST_SKIP() << "no terminfo entries installed";
  struct Case {
    const char* term;
    Want want;
  } cases[] = {
      {"linux", {true, ColourMode::Ansi16, false, true, false}},
      {"xterm-256color", {true, ColourMode::Table256, true, true, true}},
      {"dumb", {false, ColourMode::Ansi16, true, true, true}},
      {"no-such-terminal-anywhere", {true, ColourMode::Ansi16, true, true, true}},
  };
  for (const Case& c : cases) EXPECT_TRUE(Is(term_caps::Detect(c.term, nullptr, db), c.want)) << c.term;
  std::string value;
  // Loaded again because the table ends with a name that has no entry, and the queries answer for
  // the entry loaded last.
  ASSERT_TRUE(db.Load("xterm-256color"));
  EXPECT_EQ(db.Number("colors"), 256);
  EXPECT_TRUE(db.String("cup", value));
  // Absent capabilities must give the same answers here as in FakeTerminfo; otherwise the tests
  // above would run against a database that behaves differently.
  EXPECT_FALSE(db.String("no-such-capability", value));
  EXPECT_EQ(db.Number("no-such-capability"), -1);
}

}  // namespace
