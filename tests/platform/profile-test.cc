// Tests of the INI reader: the Windows lookup rules, buffer cutting, integers,
// UTF-8 and CP1252 files, odd input, bare names and the cache seeing changes.
#include "platform/profile.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <climits>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "platform/cp1252_literal.h"
#include "platform/paths.h"

namespace platform {
namespace {

namespace fs = std::filesystem;
using namespace literals;

// Checks the INI reader with files written byte for byte into a scratch directory that each
// fixture test gets for itself. Most cases follow one path: a test writes a file, asks for a
// section and key by the file's full path, and compares the answer with the value or the caller's
// default. Section names, keys, defaults and results are CP1252, whatever the encoding of the
// file. The profile cache is shared by the whole process, so the fixture clears it before and
// after each test. The bare-name test also changes the environment and has to put it back itself.
class ProfileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp replaces the X's in place, so the name must sit in a writable string and is usable
    // only after the call.
    std::string pattern = (fs::temp_directory_path() / "kelbris-profile-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
    ClearProfileCache();
  }
  void TearDown() override {
    fs::remove_all(dir_);
    ClearProfileCache();
  }

  std::string Write(const std::string& name, std::string_view bytes) {
    const std::string path = dir_ + "/" + name;
    // The temporary stream closes at the end of this statement, so the bytes are in the file
    // before a caller reads it. Binary mode keeps CR and NUL as given, and truncation lets a test
    // rewrite the same name.
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
    return path;
  }

  std::string dir_;
};

// Line order matters here. CorFundo occurs twice in [Video] and the first, 4, must win; the later
// [video] must not be merged into it; and Perdida follows the unclosed "[Quebrada", so it has to
// turn up under Braille. Changing a line means checking its row in kLookups.
constexpr std::string_view kRules =
    "; a comment\n"
    "ANTES=sem seção\n"
    "[Video]\n"
    "  CorFundo =  4  \n"
    "corfundo=9\n"
    "Nome=\"  entre aspas  \"\n"
    "Simples='x'\n"
    "Misto=\"abc'\n"
    "SoAspa=\"\n"
    "Vazio=\n"
    "Igual = a=b\n"
    "\tTab\t=\tt\t\n"
    "  ; Recuado=1\n"
    ";Comentada=1\n"
    "SemIgual\n"
    "Fim=; não é comentário\n"
    "[video]\n"
    "Outra=segunda seção de mesmo nome\n"
    "[Braille] texto depois\n"
    "MODO=1\n"
    "[Quebrada\n"
    "Perdida=2\n"
    "[  Espaços  ]\n"
    "K = v\n"
    "[ÁUDIO]\n"
    "Ação=sim\n"
    "[]\n"
    "Nada=0\n";

struct Lookup {
  const char* what;
  std::string_view section;
  std::string_view key;
  const char* value;  // nullptr: the key is absent and the default comes back
};

// Accented letters are spelled as CP1252 bytes. A hex escape swallows all hex digits after it, so
// a letter from a to f directly behind one would need a split literal.
const Lookup kLookups[] = {
    {"sections and keys ignore case, blanks trimmed", "VIDEO", "CORFUNDO", "4"},
    {"double quotes removed, inner blanks kept", "video", "nome", "  entre aspas  "},
    {"single quotes removed", "Video", "Simples", "x"},
    {"unmatched quotes kept", "Video", "Misto", "\"abc'"},
    {"a lone quote kept", "Video", "SoAspa", "\""},
    {"empty value is present", "Video", "Vazio", ""},
    {"value runs past a second '='", "Video", "Igual", "a=b"},
    {"tabs are blanks", "Video", "Tab", "t"},
    {"';' inside a value is text", "Video", "Fim", "; n\xE3o \xE9 coment\xE1rio"},
    {"indented comment", "Video", "; Recuado", nullptr},
    {"comment", "Video", ";Comentada", nullptr},
    {"line without '='", "Video", "SemIgual", nullptr},
    {"a second section of the same name is not read", "Video", "Outra", nullptr},
    {"text after ']' ignored", "braille", "modo", "1"},
    {"'[' line without ']' is no section", "Quebrada", "Perdida", nullptr},
    {"... and leaves the previous section going", "Braille", "Perdida", "2"},
    {"section name trimmed", "espa\xE7os", "k", "v"},
    {"CP1252 letters ignore case", "\xE1udio", "A\xC7\xC3O", "sim"},
    {"keys before any section are not read", "", "ANTES", nullptr},
    {"empty section name", "", "Nada", "0"},
    {"missing section", "Som", "K", nullptr},
};

TEST_F(ProfileTest, WindowsRulesWithEveryLineEnd) {
  // The same rules are written out with LF, CRLF and a lone CR; with CR alone the file holds no
  // '\n' at all, yet must still break into the same lines.
  for (const char* eol : {"\n", "\r\n", "\r"}) {
    std::string text;
    for (const char c : kRules) {
      if (c == '\n') {
        text += eol;
      } else {
        text += c;
      }
    }
    const std::string file = Write("rules.ini", text);
    for (const Lookup& l : kLookups) {
      const std::string expected(l.value ? std::string_view(l.value) : "padrão"_cp1252);
      EXPECT_EQ(ProfileString(l.section, l.key, "padrão"_cp1252, file), expected)
          << l.what << " (line end " << (eol[0] == '\r' ? eol[1] ? "CRLF" : "CR" : "LF") << ")";
      // Presence is asked separately because an empty value is not an absent key: Vazio reads as
      // "" and is present, while SemIgual has no '=' and gives the default.
      EXPECT_EQ(ProfileKeyPresent(l.section, l.key, file), l.value != nullptr) << l.what;
    }
  }
}

// The size counts the closing NUL: size 3 leaves "ab" of "abcdef", and 7 is the smallest that
// holds it whole. A default is cut the same way, after losing its trailing blanks but not its
// leading ones.
TEST_F(ProfileTest, ValueAndDefaultCutToBufferSize) {
  const std::string file = Write("cut.ini", "[A]\nk=abcdef\n");
  struct Case {
    std::string_view key;
    std::string_view default_value;
    std::size_t size;
    const char* expected;
  } const cases[] = {
      {"k", "", 1, ""},           {"k", "", 3, "ab"},          {"k", "", 6, "abcde"},
      {"k", "", 7, "abcdef"},     {"k", "", 100, "abcdef"},    {"x", "default", 4, "def"},
      {"x", "default", 100, "default"}, {"x", "trailing  \t", 100, "trailing"},
      {"x", "  lead", 100, "  lead"},
  };
  for (const Case& c : cases) {
    char buffer[128];
    std::memset(buffer, 'X', sizeof buffer);
    const std::size_t n = GetPrivateProfileString("a", c.key, c.default_value, buffer, c.size, file);
    EXPECT_EQ(n, std::strlen(c.expected)) << c.key << " size " << c.size;
    EXPECT_STREQ(buffer, c.expected) << c.key << " size " << c.size;
    // With size 3, n is 2 and the NUL is at index 2, so index 3 is the first byte beyond the
    // buffer the call was told about and must still hold the filler.
    EXPECT_EQ(buffer[n + 1], 'X') << "wrote past the NUL";
    EXPECT_EQ(ProfileString("a", c.key, c.default_value, file, c.size), c.expected);
  }
  char untouched[4] = {'X', 'X', 'X', 'X'};
  // With size 0 there is no room even for the NUL, so the buffer must stay as it was.
  EXPECT_EQ(GetPrivateProfileString("A", "k", "d", untouched, 0, file), 0u);
  EXPECT_EQ(untouched[0], 'X');
  EXPECT_EQ(ProfileString("A", "k", "d", file, 0), "");
  EXPECT_EQ(GetPrivateProfileString("A", "k", "d", nullptr, 10, file), 0u);
}

TEST_F(ProfileTest, MissingOrUnreadableFileGivesDefault) {
  // A directory with an INI name exists and can be opened for reading on Linux, but reading it
  // fails; that must count as a missing file.
  fs::create_directory(dir_ + "/pasta.ini");
  for (const std::string& file : {dir_ + "/nada.ini", dir_ + "/pasta.ini", std::string("/")}) {
    EXPECT_EQ(ProfileString("A", "k", "padrao", file), "padrao") << file;
    EXPECT_EQ(ProfileString("A", "k", "padrao", file, 3), "pa") << file;
    EXPECT_FALSE(ProfileKeyPresent("A", "k", file)) << file;
    EXPECT_EQ(GetPrivateProfileInt("A", "k", 7, file), 7) << file;
  }
}

// Digits are read up to the first other character and wrap at 32 bits: 4294967297 is 2^32 + 1 and
// gives 1, and 2147483648 becomes INT_MIN. Text without a leading number gives 0, whereas an empty
// value or a missing key gives the default, 99.
TEST_F(ProfileTest, IntegersFollowWindows) {
  struct Case {
    const char* value;  // nullptr: no such key
    int expected;
  } const cases[] = {
      {"1", 1},           {"-1", -1},          {"+1", 1},          {"42A94967297", 42},
      {"B4294967297", 0}, {"4294967296", 0},   {"4294967297", 1},  {"-4294967297", -1},
      {"2147483648", INT_MIN}, {" 15 ", 15},   {"'12'", 12},       {"3 ; comment", 3},
      {"-", 0},           {"", 99},            {nullptr, 99},
  };
  for (const Case& c : cases) {
    // One name is reused for all the cases, some of equal length such as "-1" and "+1", so each
    // step also relies on the reader noticing the rewrite.
    const std::string file =
        Write("int.ini", c.value ? std::string("[S]\nN=") + c.value + "\n" : "[S]\n");
    EXPECT_EQ(GetPrivateProfileInt("s", "n", 99, file), c.expected)
        << (c.value ? c.value : "(missing)");
  }
}

TEST_F(ProfileTest, Utf8AndCp1252FilesReadAlike) {
  const std::string utf8 = Write("utf8.ini", "[Seção]\nNome=Ação €\n");
  // Unless the byte order mark is skipped, the first line does not begin with '[' and the section
  // is lost.
  const std::string bom = Write("bom.ini", "\xEF\xBB\xBF[Seção]\r\nNome=Ação €\r\n");
  // The bytes E7 E3 cannot be UTF-8, since E3 is no continuation byte, so this file has to be read
  // as CP1252.
  const std::string cp1252 = Write("cp1252.ini", "[Se\xE7\xE3o]\nNome=A\xE7\xE3o euro\n");
  for (const std::string& file : {utf8, bom, cp1252}) {
    EXPECT_EQ(ProfileString("SEÇÃO"_cp1252, "nome", "", file), "Ação euro"_cp1252) << file;
  }
}

TEST_F(ProfileTest, OddFilesNeitherCrashNorHideLaterKeys) {
  // A single line of 3 MiB without '=' must be passed over without losing the key after it.
  std::string text = "[A]\n" + std::string(3 << 20, 'x') + "\nk=v\n";
  constexpr char kNuls[] = "\0\0[B]\0=\0\nz=1\n";
  // The explicit length keeps the embedded NULs and drops only the literal's own terminator; built
  // from the bare pointer, the string would end at the first NUL.
  text += std::string(kNuls, sizeof kNuls - 1);
  EXPECT_EQ(ProfileString("a", "k", "", Write("long.ini", text)), "v");

  // The fixed seed yields the same noise on each run, so a failure can be repeated.
  std::mt19937 random(1252);
  std::string noise;
  for (int i = 0; i < 200000; ++i) noise += static_cast<char>(random());
  // The newline ends whatever line the noise left open, so that [Fim] starts a line of its own.
  const std::string file = Write("noise.ini", noise + "\n[Fim]\nk=ok\n");
  EXPECT_EQ(ProfileString("fim", "k", "", file), "ok");
  char small[2];
  EXPECT_LE(GetPrivateProfileString("fim", "k", "", small, sizeof small, file), 1u);
}

TEST(ParseProfileText, LookupWithoutAFile) {
  const ProfileText text = ParseProfileText("[Registro]\n@=padrao\nNome = 'Br4'\n[Registro]\nX=1\n");
  // Parsing keeps both sections of the same name; it is the lookup that stops at the first, which
  // is why X is not found below.
  ASSERT_EQ(text.sections.size(), 2u);
  const std::string* value = FindProfileValue(text, "REGISTRO", "nome");
  ASSERT_NE(value, nullptr);
  EXPECT_EQ(*value, "Br4");
  EXPECT_EQ(*FindProfileValue(text, "registro", "@"), "padrao");
  EXPECT_EQ(FindProfileValue(text, "registro", "x"), nullptr);
  char buffer[3];
  EXPECT_EQ(CopyProfileValue(*value, buffer, sizeof buffer), 2u);
  EXPECT_STREQ(buffer, "Br");
}

// Rewrites that keep the size, and even the modification time, are seen.
TEST_F(ProfileTest, RereadsAFileThatChanged) {
  const std::string fresh = Write("fresh.ini", "[A]\nk=1\n");
  EXPECT_EQ(ProfileString("A", "k", "", fresh), "1");
  // Same length, and perhaps the same clock tick as the first write, so neither size nor a coarse
  // time stamp is enough to tell the two apart.
  Write("fresh.ini", "[A]\nk=2\n");
  EXPECT_EQ(ProfileString("A", "k", "", fresh), "2");

  const std::string old = Write("old.ini", "[A]\nk=1\n");
  const timespec an_hour_ago[2] = {{time(nullptr) - 3600, 0}, {time(nullptr) - 3600, 0}};
  ASSERT_EQ(utimensat(AT_FDCWD, old.c_str(), an_hour_ago, 0), 0);
  EXPECT_EQ(ProfileString("A", "k", "", old), "1");
  EXPECT_EQ(ProfileString("A", "k", "", old), "1");
  Write("old.ini", "[A]\nk=3\n");
  // Puts back the very same modification time after a rewrite of equal size. The status-change
  // time still moves, as utimensat cannot set it.
  ASSERT_EQ(utimensat(AT_FDCWD, old.c_str(), an_hour_ago, 0), 0);
  EXPECT_EQ(ProfileString("A", "k", "", old), "3");
  fs::remove(old);
  // Once the file is gone, the default must come back and not the 3 read before.
  EXPECT_EQ(ProfileString("A", "k", "gone", old), "gone");
}

TEST_F(ProfileTest, BareNameIsFoundInTheWindowsDirectory) {
  const char* saved = getenv("TALIXA_WINDIR");
  // Copied because setenv may invalidate the text getenv returned; afterwards the old pointer only
  // tells set from unset.
  const std::string saved_value = saved ? saved : "";
  setenv("TALIXA_WINDIR", dir_.c_str(), 1);
  // The directories already worked out are dropped so that the new variable takes effect; the
  // reset at the end does the same for the restored one.
  ResetPathsForTests();
  Write("Talixa.Ini", "[VIDEO]\nAMPLIF=3\n");
  char buffer[8];
  EXPECT_EQ(GetPrivateProfileString("video", "amplif", "", buffer, sizeof buffer, "TALIXA.INI"), 1u);
  EXPECT_STREQ(buffer, "3");
  EXPECT_EQ(GetPrivateProfileInt("VIDEO", "AMPLIF", 0, "talixa.ini"), 3);
  EXPECT_EQ(ProfileString("VIDEO", "AMPLIF", "none", "OUTRO.INI"), "none");
  if (saved) {
    setenv("TALIXA_WINDIR", saved_value.c_str(), 1);
  } else {
    unsetenv("TALIXA_WINDIR");
  }
  ResetPathsForTests();
}

}  // namespace
}  // namespace platform
