// Test support for the Marela engine: a scratch data root and settings directory,
// the fake MBROLA library steered through its own functions, and a wave output
// that records the pieces it is given.
#pragma once

#include <dlfcn.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engines/marela/minireg.h"
#include "engines/marela/uttsMarela.h"
#include "engines/marela/uttsProsodia.h"
#include "platform/paths.h"
#include "platform/profile.h"
#include "support/headless_console.h"

namespace marela_test {

namespace fs = std::filesystem;

inline const std::string kBuildData = std::string(KELBRIS_BUILD_DIR) + "/share/talixa/marelatts";

// The fake library's steering functions, from a handle of the test's own, so
// that its state outlives the driver's unbinding.
struct FakeMbrola {
  void* handle = nullptr;
  template <typename F>
  F Get(const char* name) {
    return reinterpret_cast<F>(dlsym(handle, name));
  }
  void Open() {
    handle = dlopen(FAKE_MBROLA_LIBRARY, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(handle, nullptr) << dlerror();
    Get<void (*)()>("fake_mbrola_reset")();
  }
  void Close() {
    if (handle) dlclose(handle);
    handle = nullptr;
  }
  void FailInit(bool on) { Get<void (*)(int)>("fake_mbrola_fail_init")(on); }
  void Reject(const char* phoneme) { Get<void (*)(const char*)>("fake_mbrola_reject")(phoneme); }
  void SamplesPerLine(int n) { Get<void (*)(int)>("fake_mbrola_samples_per_line")(n); }
  void TotalSamples(int n) { Get<void (*)(int)>("fake_mbrola_total_samples")(n); }
  void FailReads(bool on) { Get<void (*)(int)>("fake_mbrola_fail_reads")(on); }
  void Endless(bool on) { Get<void (*)(int)>("fake_mbrola_endless")(on); }
  int Calls(const char* name) { return Get<int (*)(const char*)>("fake_mbrola_calls")(name); }
  std::vector<std::string> Written() {
    std::vector<std::string> lines;
    const int n = Get<int (*)()>("fake_mbrola_written_count")();
    for (int i = 0; i < n; ++i) lines.emplace_back(Get<const char* (*)(int)>("fake_mbrola_written")(i));
    return lines;
  }
  std::string Database() { return Get<const char* (*)()>("fake_mbrola_database")(); }
  int NoError() { return Get<int (*)()>("fake_mbrola_no_error")(); }
};

// What the driver played.
struct Played {
  std::vector<std::vector<std::uint8_t>> pieces;
  int stops = 0;
  bool busy = false;
  bool key = false;
};
inline Played& Recorded() {
  static Played p;
  return p;
}
inline void RecordPlay(std::uint8_t* image, std::size_t length) { Recorded().pieces.emplace_back(image, image + length); }
inline bool RecordBusy() { return Recorded().busy; }
inline void RecordStop() {
  Recorded().stops++;
  Recorded().busy = false;
}
inline bool RecordKey() { return Recorded().key; }
inline const uttsMarela::WaveOutput kRecorder = {RecordPlay, RecordBusy, RecordStop, RecordKey};

inline std::vector<std::string>& MessageBoxes() {
  static std::vector<std::string> texts;
  return texts;
}
inline void RecordMessageBox(const std::string& text) { MessageBoxes().push_back(text); }

class MarelaFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    for (char& c : name)
      if (c == '/') c = '_';
    root = fs::temp_directory_path() / ("marela-test-" + std::to_string(::getpid()) + "-" + name);
    fs::remove_all(root);
    fs::create_directories(root / "data/marelatts");
    fs::create_directories(root / "windir");
    fs::create_directories(root / "voices");
    for (const char* ext : {".nrl", ".exc", ".abr", ".pro", ".dfn"})
      fs::copy_file(kBuildData + "/portug" + ext, root / "data/marelatts" / (std::string("portug") + ext));
    WriteFile(root / "data/marelatts/br4", "FAKEDB our voice");
    test_support::StartHeadlessConsole((root / "windir").c_str());
    setenv("TALIXA_DATA", (root / "data").c_str(), 1);
    platform::ResetPathsForTests();
    platform::ClearProfileCache();
    minireg::SetMbrolaVoicesDirForTests((root / "voices").string());
    fake.Open();
    uttsMarela::ResetMarelaForTests();
    uttsMarela::SetWaveOutputForTests(&kRecorder);
    uttsMarela::SetLibrarySetting(FAKE_MBROLA_LIBRARY);
    Recorded() = Played{};
    MessageBoxes().clear();
    uttsProsodia::SetMessageBox(RecordMessageBox);
  }

  void TearDown() override {
    uttsMarela::ResetMarelaForTests();
    uttsProsodia::SetMessageBox(nullptr);
    minireg::SetMbrolaVoicesDirForTests("");
    fake.Close();
    unsetenv("TALIXA_DATA");
    platform::ResetPathsForTests();
    platform::ClearProfileCache();
    fs::remove_all(root);
  }

  static void WriteFile(const fs::path& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary);
    out << text;
  }

  void WriteRegistry(const std::string& text) {
    WriteFile(root / "windir/registry.ini", text);
    platform::ClearProfileCache();
  }

  std::string Data(const char* name) const { return (root / "data/marelatts" / name).string(); }

  // Starts the driver on the scratch data files.
  bool Init(const std::string& database = "") {
    return uttsMarela::MarelaInit(database, Data("portug.nrl"), Data("portug.exc"), Data("portug.abr"),
                                  Data("portug.pro"), Data("portug.dfn"));
  }

  fs::path root;
  FakeMbrola fake;
};

}  // namespace marela_test
