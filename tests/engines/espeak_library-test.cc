// The espeak-ng library loaded at run time: a library that is not installed, or
// one lacking an entry point, fails the start of every engine speaking through
// it, with the reason for the user, and nothing crashes; a later start finds the
// library once it is there. Each case runs in a fresh process: once loaded, the
// library stays loaded for the rest of a process.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "console/txcrt.h"
#include "engines/espeak_host.h"
#include "engines/linux_engines.h"
#include "engines/txsapglb.h"
#include "engines/txsapi4.h"
#include "engines/txsapi5.h"
#include "platform/cp1252.h"
#include "sound/audio_device.h"
#include "sound/fake_audio.h"
#include "support/headless_console.h"
#include "real_engines.h"

namespace {
using namespace txsapglb;

const char kNotInstalled[] = "a biblioteca do espeak-ng não está instalada";
const char kIncomplete[] = "a biblioteca do espeak-ng instalada não serve, falta a função espeak_Initialize";

class EspeakLibraryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    GTEST_FLAG_SET(death_test_style, "threadsafe");  // a fresh process, nothing loaded
    char tmpl[] = "/tmp/kelbris-espeaklib-XXXXXX";
    dir_ = mkdtemp(tmpl);
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }

  // The engines plugged in as the program plugs them, playing into a fake device.
  void StartEngines() {
    real_engines::Plug(audio_);
  }
  // With `library` in place of the installed one, every engine speaking through
  // espeak-ng (SAPI 4, SAPI 5.4, and SAPI 5 writing a wave file) fails to start,
  // tells `reason`, and is not taken for one that gave up.
  void CheckStartsFail(const std::string& library, const char* utf8_reason) {
    StartEngines();
    engines::espeak::UseLibraryForTests(library);
    const std::string reason = platform::Utf8ToCp1252(utf8_reason);
    for (const std::int32_t type : {4, 54}) {
      EXPECT_FALSE(EngineStart(1, 0, 0, type, "")) << type;
      EXPECT_EQ(EngineFailureReason(), reason) << type;
      EXPECT_FALSE(EngineFailed()) << type;
      EngineSpeak("nada");  // a failed engine takes nothing and does not crash
      EXPECT_FALSE(EngineBusy(0)) << type;
    }
    EXPECT_FALSE(EngineStart(1, 0, 0, 5, dir_ + "/fala.wav"));
    EXPECT_EQ(EngineFailureReason(), reason);
    EXPECT_FALSE(std::filesystem::exists(dir_ + "/fala.wav"));
    std::vector<VoiceChoice> voices;
    std::string why;
    EXPECT_FALSE(ListEngineVoices(4, voices, why));
    EXPECT_EQ(why, utf8_reason);
  }
  // Ends the child process: status 0 when every check in it held.
  [[noreturn]] static void EndChild() { std::_Exit(::testing::Test::HasFailure() ? 1 : 0); }

  sound::FakeAudio audio_;
  std::string dir_;
};

TEST_F(EspeakLibraryTest, AMissingOrIncompleteLibraryFailsTheStartWithTheReason) {
  const struct {
    const char* name;
    std::string library;
    const char* reason;
  } cases[] = {
      {"not installed", dir_ + "/nao-existe/libespeak-ng.so.1", kNotInstalled},
      {"lacking its functions", "libm.so.6", kIncomplete},
  };
  for (const auto& c : cases) {
    EXPECT_EXIT(
        {
          CheckStartsFail(c.library, c.reason);
          EndChild();
        },
        ::testing::ExitedWithCode(0), "")
        << c.name;
  }
}

// The library is looked for again at every start: one installed since the last
// start is used, and the reason goes away.
TEST_F(EspeakLibraryTest, ALaterStartFindsALibraryInstalledSince) {
  EXPECT_EXIT(
      {
        StartEngines();
        engines::espeak::UseLibraryForTests(dir_ + "/nao-existe.so");
        EXPECT_FALSE(EngineStart(1, 0, 0, 54, ""));
        EXPECT_EQ(EngineFailureReason(), platform::Utf8ToCp1252(kNotInstalled));
        engines::espeak::UseLibraryForTests("");  // the installed one
        if (engines::espeak::Open()) {  // else no voice data here: nothing more to see
          EXPECT_EQ(engines::espeak::OpenError(), "");
          EXPECT_TRUE(EngineStart(1, 0, 0, 54, ""));
          EXPECT_EQ(EngineFailureReason(), "");
          EngineClose();
        }
        EndChild();
      },
      ::testing::ExitedWithCode(0), "");
}

}  // namespace
