// The registry over registry.ini: sections per key path, "@" for the default
// value, the MBROLA voices Linux installs, and LastCharPos.
#include "engines/marela/minireg.h"

#include <gtest/gtest.h>

#include "marela/marela_fixture.h"

namespace {

using marela_test::MarelaFixture;
namespace fs = std::filesystem;
using minireg::RootKey;

class MiniregTest : public MarelaFixture {};

TEST_F(MiniregTest, ReadsValuesByKeyPathIgnoringCase) {
  WriteRegistry(
      "[HKEY_LOCAL_MACHINE\\SOFTWARE\\TCTS\\Mbrola\\databases\\BR4]\n"
      "@=/opt/vozes/br4/br4\n"
      "Nome=Brasileira\n"
      "Vazio=\n"
      "[HKEY_CURRENT_USER\\Software\\Outro]\n"
      "@=do usuario\n");
  struct Case {
    RootKey root;
    const char* path;
    bool found;
    const char* value;
  } cases[] = {
      {RootKey::LocalMachine, "SOFTWARE\\TCTS\\Mbrola\\databases\\BR4\\", true, "/opt/vozes/br4/br4"},
      {RootKey::LocalMachine, "software\\tcts\\mbrola\\DATABASES\\br4\\", true, "/opt/vozes/br4/br4"},
      {RootKey::LocalMachine, "SOFTWARE\\TCTS\\Mbrola\\databases\\BR4\\Nome", true, "Brasileira"},
      {RootKey::LocalMachine, "SOFTWARE\\TCTS\\Mbrola\\databases\\BR4\\Vazio", true, ""},
      {RootKey::LocalMachine, "SOFTWARE\\TCTS\\Mbrola\\databases\\BR4\\Falta", false, "antes"},
      {RootKey::LocalMachine, "SOFTWARE\\TCTS\\Mbrola\\databases\\BR4", false, "antes"},  // value "BR4" of "databases"
      {RootKey::CurrentUser, "SOFTWARE\\TCTS\\Mbrola\\databases\\BR4\\", false, "antes"},  // another root
      {RootKey::CurrentUser, "Software\\Outro\\", true, "do usuario"},
      {RootKey::LocalMachine, "sem barra", false, "antes"},
  };
  for (const Case& c : cases) {
    std::string value = "antes";
    EXPECT_EQ(minireg::RegReadString(c.root, c.path, value), c.found) << c.path;
    EXPECT_EQ(value, c.value) << c.path;
  }
}

TEST_F(MiniregTest, NoRegistryFileReadsNothing) {
  std::string value = "antes";
  EXPECT_FALSE(minireg::RegReadString(RootKey::LocalMachine, "SOFTWARE\\X\\", value));
  EXPECT_EQ(value, "antes");
}

TEST_F(MiniregTest, AnInstalledMbrolaVoiceIsTheDefaultOfItsDatabaseKey) {
  fs::create_directories(root / "voices/br4");
  WriteFile(root / "voices/br4/br4", "voz");
  const std::string voice = (root / "voices/br4/br4").string();
  std::string value;
  EXPECT_TRUE(minireg::RegReadString(RootKey::LocalMachine, "SOFTWARE\\TCTS\\Mbrola\\databases\\BR4\\", value));
  EXPECT_EQ(value, voice);
  // Only the default value of a database key of the local machine, and only from
  // the registry proper (not from the file alone).
  std::string other = "antes";
  EXPECT_FALSE(minireg::RegReadString(RootKey::LocalMachine, "SOFTWARE\\TCTS\\Mbrola\\databases\\BR4\\Nome", other));
  EXPECT_FALSE(minireg::RegReadString(RootKey::CurrentUser, "SOFTWARE\\TCTS\\Mbrola\\databases\\BR4\\", other));
  EXPECT_FALSE(minireg::RegReadString(RootKey::LocalMachine, "SOFTWARE\\TCTS\\Mbrola\\databases\\xx\\", other));
  EXPECT_FALSE(minireg::RegReadString(RootKey::LocalMachine, "SOFTWARE\\TCTS\\Mbrola\\databases\\..\\", other));
  EXPECT_FALSE(minireg::RegReadStoredString(RootKey::LocalMachine, "SOFTWARE\\TCTS\\Mbrola\\databases\\BR4\\", other));
  EXPECT_EQ(other, "antes");
  // What the file holds comes first.
  WriteRegistry("[HKEY_LOCAL_MACHINE\\SOFTWARE\\TCTS\\Mbrola\\databases\\BR4]\n@=/outra/br4\n");
  EXPECT_TRUE(minireg::RegReadString(RootKey::LocalMachine, "SOFTWARE\\TCTS\\Mbrola\\databases\\BR4\\", value));
  EXPECT_EQ(value, "/outra/br4");
}

TEST(LastCharPosTest, CountsFromOne) {
  EXPECT_EQ(minireg::LastCharPos('\\', "a\\b\\c"), 4u);
  EXPECT_EQ(minireg::LastCharPos('\\', "\\"), 1u);
  EXPECT_EQ(minireg::LastCharPos('\\', "abc"), 0u);
  EXPECT_EQ(minireg::LastCharPos('\\', ""), 0u);
}

}  // namespace
