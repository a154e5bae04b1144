// Shared helpers of the synthesizer's sound tests: a recording player seam and
// tiny recordings written to a temporary directory.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "synth/txinter.h"

namespace synth_test {

// Every buffer handed to the player: its samples, in order.
inline std::vector<std::vector<std::uint8_t>>& PlayedBuffers() {
  static std::vector<std::vector<std::uint8_t>> played;
  return played;
}

inline void RecordBuffer(std::uint8_t* image) {
  std::uint32_t length = 0;
  std::memcpy(&length, image + 40, 4);
  EXPECT_EQ(std::memcmp(image, "RIFF", 4), 0);
  PlayedBuffers().emplace_back(image + 44, image + 44 + length);
}
inline bool NeverBusy() { return false; }

// All samples played, joined.
inline std::vector<std::uint8_t> PlayedSamples() {
  std::vector<std::uint8_t> all;
  for (const auto& b : PlayedBuffers()) all.insert(all.end(), b.begin(), b.end());
  return all;
}

// A RIFF/WAVE file: header chunks, an optional extra chunk of `extra` bytes before
// "data", and the samples.
inline std::string WaveFile(const std::vector<std::uint8_t>& samples, std::uint32_t extra = 0) {
  auto le32 = [](std::uint32_t v) {
    std::string s(4, '\0');
    for (int i = 0; i < 4; ++i) s[i] = static_cast<char>(v >> (8 * i));
    return s;
  };
  std::string fmt = "fmt " + le32(16);
  fmt += std::string("\x01\x00\x01\x00", 4) + le32(11025) + le32(11025) + std::string("\x01\x00\x08\x00", 4);
  std::string extra_chunk = extra ? "LIST" + le32(extra) + std::string(extra, 'x') : "";
  std::string data = "data" + le32(static_cast<std::uint32_t>(samples.size())) +
                     std::string(samples.begin(), samples.end());
  std::string body = "WAVE" + fmt + extra_chunk + data;
  return "RIFF" + le32(static_cast<std::uint32_t>(body.size())) + body;
}

class SpeechTest : public ::testing::Test {
 protected:
  void SetUp() override {
    txinter::ResetSynthesizerForTests();
    txinter::SetPlayer(RecordBuffer, NeverBusy);
    PlayedBuffers().clear();
    char tmpl[] = "/tmp/kelbris-speech-XXXXXX";
    dir_ = mkdtemp(tmpl);
    dir_ += "/";
    txinter::SetLettersDirForTests(dir_);
  }
  void TearDown() override {
    txinter::ResetSynthesizerForTests();
    std::filesystem::remove_all(dir_);
  }
  void WriteFile(const std::string& name, const std::string& bytes) {
    std::ofstream(dir_ + name, std::ios::binary) << bytes;
  }
  const std::string& dir() const { return dir_; }

 private:
  std::string dir_;
};

}  // namespace synth_test
