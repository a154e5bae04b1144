// Reading the working directory into the list and ordering it.
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>

#include <string>

#include "files/picker_fixture.h"

namespace files_test {
namespace {

using ListTest = DirTest;

// Runs the current test again, alone, in this program as the user nobody; its
// exit status (-1 when it could not be run to its end).
int RunAsOrdinaryUser() {
  // The suite and test name form a filter such as ListTest.FilesTheUserMayNotWriteAreReadOnly, so
  // the child runs only the test that called this.
  const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
  const std::string filter = std::string("--gtest_filter=") + test->test_suite_name() + "." + test->name();
  char exe[4096];
  // readlink does not terminate what it writes; the one byte held back leaves room for the
  // terminator set below.
  const ssize_t n = ::readlink("/proc/self/exe", exe, sizeof exe - 1);
  if (n <= 0) return -1;
  exe[n] = '\0';
  // Output still buffered here is written before the child prints to the same streams, which keeps
  // the two runs in order.
  std::fflush(nullptr);
  const pid_t child = ::fork();
  // The child leaves only through exec or _exit, so it never returns into the parent's test run or
  // runs its exit handlers.
  if (child == 0) {
    // The parent's places are closed to nobody: the run makes its own.
    if (::chdir("/") != 0 || ::unsetenv("TEST_TMPDIR") != 0) ::_exit(126);
    ::execlp("setpriv", "setpriv", "--reuid=nobody", "--regid=nogroup", "--clear-groups", exe, filter.c_str(),
             static_cast<char*>(nullptr));
    ::_exit(127);
  }
  if (child < 0) return -1;
  int status = 0;
  // The child's own exit status is 0 when its test passed, 126 when the preparation failed and 127
  // when setpriv could not be started. Death by a signal gives -1, so a caller comparing with 0
  // notices each of these.
  if (::waitpid(child, &status, 0) != child) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST_F(ListTest, PatternsFindTheNamesThatBeginAsTyped) {
  for (const char* name : {"b.ppt", "A.pps", "c.doc", "relatorio", "relat.txt", "RELATO.ppt", "xrelat.ppt",
                           ".oculto.ppt"})
    Touch(name);
  // A directory whose name fits "*.pp*" shows that the kind of entry is checked as well as the
  // name; .oculto.ppt does the same for hidden files.
  std::filesystem::create_directory("pasta.ppt");
  const struct {
    const char* pattern;
    Names names;  // sorted by folded name
  } cases[] = {
      {"*.pp*", {"A.pps", "b.ppt", "RELATO.ppt", "xrelat.ppt"}},
      {"*.PP", {"A.pps", "b.ppt", "RELATO.ppt", "xrelat.ppt"}},
      {"relat", {"relat.txt", "RELATO.ppt", "relatorio"}},
      {"", {"A.pps", "b.ppt", "c.doc", "relat.txt", "RELATO.ppt", "relatorio", "xrelat.ppt"}},
      {"?.pp", {"A.pps", "b.ppt"}},
      {"nada", {}},
  };
  // A pattern matches as if more could follow it: "*.PP" finds A.pps, and "relat" finds relatorio
  // but not xrelat.ppt. In the folded order relat.txt precedes RELATO.ppt because the dot sorts
  // before O, and RELATO.ppt precedes relatorio because the dot sorts before R.
  for (const auto& c : cases) {
    txarq::TFileList list = txarq::ListFiles(c.pattern, txarq::faArchive);
    txarq::SortFiles(list, 0);
    EXPECT_EQ(NamesOf(list), c.names) << "pattern \"" << c.pattern << "\"";
  }
}

TEST_F(ListTest, AttributeSetsChooseTheKindsOfEntry) {
  Touch("f.txt");
  Touch(".h.txt");
  std::filesystem::create_directory("d");
  std::filesystem::create_directory(".hd");
  ::mkfifo("fifo", 0600);  // no Windows counterpart: never listed
  const struct {
    // The hidden and directory bits must agree with the entry both ways: faHidden alone leaves out
    // .hd, and faDirectory alone leaves it out too. An empty set still lists the ordinary file.
    std::uint16_t set;
    Names names;
  } cases[] = {
      {txarq::faArchive, {"f.txt"}},
      {txarq::faDirectory, {"d"}},
      {txarq::faHidden, {".h.txt"}},
      {txarq::faHidden | txarq::faDirectory, {".hd"}},
      {0, {"f.txt"}},
  };
  for (const auto& c : cases) {
    txarq::TFileList list = txarq::ListFiles("", c.set);
    txarq::SortFiles(list, 0);
    EXPECT_EQ(NamesOf(list), c.names) << "set " << c.set;
  }
}

TEST_F(ListTest, EntriesCarryTheirSizeTimeAttributesAndBothNames) {
  // Packed times are in local time, so the zone is fixed before the listing; otherwise the
  // expected hour would depend on the machine.
  setenv("TZ", "UTC0", 1);
  tzset();
  Touch("\xC3\x81" "baco.ppt", 1234);  // "Ábaco.ppt" in UTF-8
  SetModified("\xC3\x81" "baco.ppt", 1700000000);
  txarq::TFileList list = txarq::ListFiles("", txarq::faArchive);
  unsetenv("TZ");
  tzset();
  ASSERT_EQ(list.size(), 1u);
  const txarq::TMySearchRec& rec = list[0];
  EXPECT_EQ(rec.Name, "\xC3\x81" "baco.ppt");
  EXPECT_EQ(rec.FindData.cFileName, "\xC1" "baco.ppt");
  EXPECT_EQ(rec.FindData.cAlternateFileName, "");
  EXPECT_EQ(rec.Size, 1234u);
  // 1700000000 is 2023-11-14 22:13:20 UTC. The year is stored as 2023 - 1980 = 43 and the seconds
  // in steps of two, so 20 becomes 10.
  EXPECT_EQ(rec.Time, (43u << 25) | (11u << 21) | (14u << 16) | (22u << 11) | (13u << 5) | 10u);
  EXPECT_EQ(rec.Attr & (txarq::faArchive | txarq::faDirectory | txarq::faHidden),
            txarq::faArchive);
  EXPECT_FALSE(rec.marked);
}

// Root may write every file, so as root this test runs again as an ordinary
// user: the same program, only this test, through setpriv.
TEST_F(ListTest, FilesTheUserMayNotWriteAreReadOnly) {
  // The child has another user id, so it skips this branch and runs the checks below; the run as
  // root reports only its status.
  if (::geteuid() == 0) {
    EXPECT_EQ(RunAsOrdinaryUser(), 0);
    return;
  }
  Touch("livre.ppt");
  Touch("fixo.ppt");
  ::chmod("fixo.ppt", 0444);
  txarq::TFileList list = txarq::ListFiles("", txarq::faArchive);
  txarq::SortFiles(list, 0);
  ASSERT_EQ(NamesOf(list), (Names{"fixo.ppt", "livre.ppt"}));
  EXPECT_EQ(list[0].Attr, txarq::faArchive | txarq::faReadOnly);
  EXPECT_EQ(list[1].Attr, txarq::faArchive);
  // Asking for read-only narrows the list to such files, while the set without that bit, used
  // above, lists both.
  EXPECT_EQ(NamesOf(txarq::ListFiles("", txarq::faArchive | txarq::faReadOnly)), (Names{"fixo.ppt"}));
}

TEST_F(ListTest, NamesThatAreNotUtf8KeepTheirBytesAndShowAsCp1252) {
  // Byte E9 would open a three-byte UTF-8 sequence, but the "t" after it cannot continue one, so
  // the name is not UTF-8.
  const std::string odd = "\xE9t\xE9\x01.ppt";  // Latin-1 bytes and a control character
  Touch(odd);
  Touch(std::string(250, 'n') + ".ppt");  // as long as a name can be
  txarq::TFileList list = txarq::ListFiles("*.ppt", txarq::faArchive);
  txarq::SortFiles(list, 0);
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[0].Name, odd);
  EXPECT_EQ(list[0].FindData.cFileName, "\xE9t\xE9?.ppt");  // folds to "ETE?.PPT"
  EXPECT_EQ(list[1].FindData.cFileName, std::string(250, 'n') + ".ppt");
}

TEST_F(ListTest, AnUnreadableDirectoryGivesAnEmptyList) {
  Touch("a.ppt");
  // Replacing the call makes the failure happen for root too, whom directory permissions would not
  // stop. With a.ppt present, the empty list must come from the failed open.
  txarq::detail::Sys().open_directory = [](const char*) -> DIR* {
    errno = EACCES;
    return nullptr;
  };
  EXPECT_TRUE(txarq::ListFiles("", txarq::faArchive).empty());
}

TEST_F(ListTest, SortKindsOrderByNameExtensionSizeAndTime) {
  // name, size, modification time
  const struct {
    const char* name;
    std::size_t size;
    std::int64_t time;
  } files[] = {
      {"\xC3\x89gua.ppt", 30, 1500000000},  // "Égua": with the E names
      {"beta.TXT", 10, 1600000000},
      {"\xC3\x81" "baco.ppt", 20, 1400000000},  // "Ábaco": with the A names
      {"alfa.doc", 40, 1300000000},
      {"ema", 5, 1700000000},
      {"Zeta.txt", 50, 1200000000},
  };
  for (const auto& f : files) {
    Touch(f.name, f.size);
    // The time is set after the file is made, since creating it stamps the current time.
    SetModified(f.name, f.time);
  }
  const struct {
    // Kind 0 orders by folded name, 1 by extension, 2 by size from the smallest, 3 by time from
    // the oldest. Under kind 1, ema has no extension and comes first, and equal extensions fall
    // back to the name: beta.TXT before Zeta.txt.
    int kind;
    Names names;
  } cases[] = {
      {0, {"\xC3\x81" "baco.ppt", "alfa.doc", "beta.TXT", "\xC3\x89gua.ppt", "ema", "Zeta.txt"}},
      {1, {"ema", "alfa.doc", "\xC3\x81" "baco.ppt", "\xC3\x89gua.ppt", "beta.TXT", "Zeta.txt"}},
      {2, {"ema", "beta.TXT", "\xC3\x81" "baco.ppt", "\xC3\x89gua.ppt", "alfa.doc", "Zeta.txt"}},
      {3, {"Zeta.txt", "alfa.doc", "\xC3\x81" "baco.ppt", "\xC3\x89gua.ppt", "beta.TXT", "ema"}},
  };
  for (const auto& c : cases) {
    txarq::TFileList list = txarq::ListFiles("", txarq::faArchive);
    txarq::SortFiles(list, c.kind);
    EXPECT_EQ(NamesOf(list), c.names) << "kind " << c.kind;
  }
}

TEST_F(ListTest, ANameThatBeginsAnotherComesFirstAndEqualFoldsKeepAFixedOrder) {
  for (const char* name : {"ab", "a", "abc", "A", "\xC3\xA1"})  // "á" folds to "A" as well
    Touch(name);
  txarq::TFileList list = txarq::ListFiles("", txarq::faArchive);
  txarq::SortFiles(list, 0);
  // The first three names all fold to "A", so folding alone cannot order them and the directory's
  // own order could show through. The expected order is that of their bytes: 41, 61, then C3.
  EXPECT_EQ(NamesOf(list), (Names{"A", "a", "\xC3\xA1", "ab", "abc"}));
}

TEST_F(ListTest, TenThousandNamesAreListedAndSorted) {
  // Names are created from last to first, so creation order cannot pass for sorted order. Adding
  // 100000 gives each number six digits, which makes text order equal to numeric order.
  for (int i = 9999; i >= 0; --i)
    ::close(::open(("f" + std::to_string(100000 + i) + ".ppt").c_str(), O_CREAT | O_WRONLY | O_CLOEXEC, 0644));
  txarq::TFileList list = txarq::ListFiles("*.pp*", txarq::faArchive);
  txarq::SortFiles(list, 0);
  ASSERT_EQ(list.size(), 10000u);
  EXPECT_EQ(list.front().Name, "f100000.ppt");
  EXPECT_EQ(list.back().Name, "f109999.ppt");
}

}  // namespace
}  // namespace files_test
