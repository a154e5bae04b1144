// Legacy files through a converter: fake converters (shell scripts) that fail,
// hang, kill themselves or leave a grandchild behind, a close request during the
// conversion, and ends of the program that run no cleanup of their own. After
// each, no process of the conversion and no scratch folder may be left.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "support/process_state.h"
#include "platform/message_queue.h"
#include "platform/program.h"
#include "presentation/deck_fixture.h"
#include "presentation/legacy.h"
#include "presentation/presentation.h"

namespace {

using namespace presentation_test;
using presentation::OpenFailure;
namespace fs = std::filesystem;
namespace msgq = platform::msgq;

// A legacy file: a compound file's signature, nothing LibreOffice could read.
const std::string kLegacyBytes = std::string("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8) + std::string(600, '\0');

using test_support::ProcessRuns;

// The processes whose command line mentions `text`.
std::vector<pid_t> ProcessesMentioning(const std::string& text) {
  std::vector<pid_t> found;
  for (const auto& entry : fs::directory_iterator("/proc")) {
    const std::string name = entry.path().filename().string();
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    const std::string cmdline = test_support::ReadProcFile(entry.path() / "cmdline");
    if (cmdline.find(text) != std::string::npos && ProcessRuns(std::stoi(name))) found.push_back(std::stoi(name));
  }
  return found;
}

// Waits (at most a few seconds) for `done`: for what another process cleans.
template <typename Condition>
bool Eventually(Condition done) {
  for (int i = 0; i < 500; ++i) {
    if (done()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return done();
}

// A scratch area (TMPDIR), a legacy file and a fake converter whose process ids
// are written down: the converter's own in "leader", a child it starts in
// "grandchild".
class LegacyConversion : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* saved = std::getenv("TMPDIR");
    had_tmpdir_ = saved != nullptr;
    if (had_tmpdir_) saved_tmpdir_ = saved;
    fs::create_directory(dir_.File("tmp"));
    setenv("TMPDIR", dir_.File("tmp").c_str(), 1);
    std::ofstream(dir_.File("old.ppt"), std::ios::binary) << kLegacyBytes;
    saved_converter_ = presentation::CurrentOfficeConverter();
  }
  void TearDown() override {
    presentation::SetOfficeConverter(saved_converter_);
    had_tmpdir_ ? setenv("TMPDIR", saved_tmpdir_.c_str(), 1) : unsetenv("TMPDIR");
    for (const char* name : {"leader", "grandchild"}) {
      if (const pid_t pid = Pid(name); ProcessRuns(pid)) ::kill(pid, SIGKILL);
    }
  }

  // Installs a converter running `body` after it wrote its pid to "leader".
  void UseConverter(const std::string& body, std::uint64_t timeout_ms) {
    const std::string script = dir_.File("soffice");
    std::ofstream(script) << "#!/bin/sh\necho $$ > '" << dir_.File("leader") << "'\n" << body << "\n";
    fs::permissions(script, fs::perms::owner_all);
    presentation::SetOfficeConverter({script, timeout_ms});
  }
  // A shell line starting a child that would run long, its pid in "grandchild".
  std::string Grandchild() const { return "sleep 1000 & echo $! > '" + dir_.File("grandchild") + "'"; }

  pid_t Pid(const std::string& name) const {
    std::ifstream in(dir_.File(name));
    pid_t pid = -1;
    in >> pid;
    return pid;
  }
  bool ScratchEmpty() const { return fs::is_empty(dir_.File("tmp")); }
  bool NothingLeft() const {
    return !ProcessRuns(Pid("leader")) && !ProcessRuns(Pid("grandchild")) && ScratchEmpty() &&
           ProcessesMentioning(dir_.File("tmp")).empty();
  }

  // Opens the legacy file; the reason it failed for.
  OpenFailure FailureOfOpening() {
    try {
      presentation::OpenPresentation(dir_.File("old.ppt"));
    } catch (const presentation::OpenError& e) {
      EXPECT_EQ(e.message(), presentation::FailureMessage(e.reason()));
      last_error_ = e.what();
      return e.reason();
    }
    ADD_FAILURE() << "opened";
    return OpenFailure::kUnsupported;
  }

  TempDir dir_;
  std::string last_error_;  // what the last failure said, for the test's messages

 private:
  bool had_tmpdir_ = false;
  std::string saved_tmpdir_;
  presentation::OfficeConverter saved_converter_;
};

// A converter that hangs or is killed was once taken for a damaged file.
TEST_F(LegacyConversion, EachWayAConverterFailsHasItsReasonAndLeavesNothing) {
  struct Case {
    const char* what;
    std::string body;
    std::uint64_t timeout_ms;
    OpenFailure reason;
  } cases[] = {
      {"exits with an error", "exit 3", 60000, OpenFailure::kConversionFailed},
      {"kills itself", "kill -KILL $$", 60000, OpenFailure::kConversionFailed},
      {"hangs", "sleep 1000", 300, OpenFailure::kConversionTimedOut},
      {"hangs with a grandchild", Grandchild() + "\nsleep 1000", 300, OpenFailure::kConversionTimedOut},
      // As LibreOffice does in TMPDIR, and leaves there when it is killed.
      {"hangs with a temporary folder of its own", "mkdir \"${TMPDIR:-/tmp}/lu1234.tmp\"\nsleep 1000", 300,
       OpenFailure::kConversionTimedOut},
      {"ends leaving a grandchild running", Grandchild(), 60000, OpenFailure::kDamaged},
      {"writes nothing", "exit 0", 60000, OpenFailure::kDamaged},
  };
  for (const Case& c : cases) {
    fs::remove(dir_.File("grandchild"));
    UseConverter(c.body, c.timeout_ms);
    EXPECT_EQ(FailureOfOpening(), c.reason) << c.what << ": " << last_error_;
    EXPECT_TRUE(NothingLeft()) << c.what;
  }
}

// The converter is started with the file and an output folder; what it writes
// there is read, and the scratch folder goes afterwards.
TEST_F(LegacyConversion, WhatTheConverterWritesIsRead) {
  FixtureDeck deck;
  deck.slides = {{"slide1.xml", SlideXml(Sp(2, "convertida")), ""}};
  const std::string pptx = Write(dir_, "made.pptx", deck);
  // The output folder follows --outdir; the input is the last argument.
  UseConverter("while [ \"$1\" != --outdir ]; do shift; done\nmkdir -p \"$2\"\n" + Grandchild() +
                   "\ncp '" + pptx + "' \"$2/old.pptx\"",
               60000);
  const presentation::Presentation p = presentation::OpenPresentation(dir_.File("old.ppt"));
  ASSERT_EQ(p.slides.size(), 1u);
  EXPECT_EQ(p.slides[0].shapes[0].name, "convertida");
  EXPECT_EQ(p.file_name, dir_.File("old.ppt"));
  EXPECT_TRUE(NothingLeft());
}

// The progress hook hears the start (0) and then each whole second the converter
// has run, in order, while the wait goes on.
TEST_F(LegacyConversion, TheProgressHookHearsTheStartAndEachSecond) {
  FixtureDeck deck;
  deck.slides = {{"slide1.xml", SlideXml(Sp(2, "convertida")), ""}};
  const std::string pptx = Write(dir_, "made.pptx", deck);
  UseConverter("while [ \"$1\" != --outdir ]; do shift; done\nmkdir -p \"$2\"\nsleep 1.5\ncp '" + pptx +
                   "' \"$2/old.pptx\"",
               60000);
  std::vector<int> heard;
  presentation::SetConversionProgress([&heard](int seconds) { heard.push_back(seconds); });
  const presentation::Presentation p = presentation::OpenPresentation(dir_.File("old.ppt"));
  presentation::SetConversionProgress({});
  EXPECT_EQ(p.slides.size(), 1u);
  ASSERT_GE(heard.size(), 2u);
  for (std::size_t i = 0; i < heard.size(); ++i) EXPECT_EQ(heard[i], static_cast<int>(i));
  EXPECT_TRUE(NothingLeft());
}

// The program's main window while the queue runs: what reached it.
std::vector<std::uint32_t> g_window_messages;
std::intptr_t RecordingWindow(const platform::Message& msg) {
  g_window_messages.push_back(msg.message);
  return 0;
}

void PostQuitSeven(void*) { msgq::PostQuitMessage(7); }

// SIGTERM and SIGHUP arrive through the message queue as a close request; it was
// once not looked at until the converter's time ran out (two minutes).
TEST_F(LegacyConversion, ACloseRequestStopsTheConversionAndReachesTheWindow) {
  msgq::Start();
  msgq::ResetForTests();
  msgq::SetMainWindow(5, RecordingWindow);
  for (const char* signal : {"TERM", "HUP"}) {
    g_window_messages.clear();
    fs::remove(dir_.File("grandchild"));
    UseConverter(Grandchild() + "\nkill -" + signal + " $PPID\nsleep 1000", 60000);
    EXPECT_EQ(FailureOfOpening(), OpenFailure::kConversionFailed) << signal;
    EXPECT_NE(last_error_.find("closed"), std::string::npos) << last_error_;
    EXPECT_EQ(g_window_messages, std::vector<std::uint32_t>{platform::WM_CLOSE}) << signal;
    EXPECT_TRUE(NothingLeft()) << signal;
  }
  // A quit message stops it too, and is there again for the loop that waits for it.
  UseConverter(Grandchild() + "\nsleep 1000", 60000);
  msgq::SetDeadline(0, PostQuitSeven, nullptr);
  EXPECT_EQ(FailureOfOpening(), OpenFailure::kConversionFailed);
  EXPECT_NE(last_error_.find("closed"), std::string::npos) << last_error_;
  platform::Message msg;
  ASSERT_TRUE(msgq::PeekMessage(msg));
  EXPECT_EQ(msg.message, platform::WM_QUIT);
  EXPECT_EQ(msg.wParam, 7u);
  EXPECT_TRUE(NothingLeft());
  msgq::SetMainWindow(0, nullptr);
  msgq::ResetForTests();
  msgq::End();
}

// Without a window a close request ends the program at once (ExitProgram): its
// end routines stop the conversion.
TEST_F(LegacyConversion, TheProgramsEndStopsTheConversion) {
  GTEST_FLAG_SET(death_test_style, "fast");  // the child shares this fixture's folder
  UseConverter(Grandchild() + "\nkill -TERM $PPID\nsleep 1000", 60000);
  EXPECT_EXIT(
      {
        platform::ResetProgramForTests();
        msgq::Start();
        msgq::ResetForTests();
        presentation::OpenPresentation(dir_.File("old.ppt"));
        std::_Exit(9);
      },
      ::testing::ExitedWithCode(0), "");
  // The end routines ran before the program ended: nothing to wait for.
  EXPECT_TRUE(NothingLeft());
}

// An end that runs none of the program's code (SIGKILL here; a fatal signal or
// a forced exit alike): the guardian kills the group and removes the folder.
TEST_F(LegacyConversion, AProgramKilledOutrightLeavesNothingBehind) {
  GTEST_FLAG_SET(death_test_style, "fast");  // the child shares this fixture's folder
  UseConverter(Grandchild() + "\nkill -KILL $PPID\nsleep 1000", 60000);
  EXPECT_EXIT(
      {
        presentation::OpenPresentation(dir_.File("old.ppt"));
        std::_Exit(9);
      },
      ::testing::KilledBySignal(SIGKILL), "");
  EXPECT_TRUE(Eventually([&] { return NothingLeft(); }));
}

}  // namespace
