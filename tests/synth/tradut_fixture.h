// Shared helpers of the translator's tests: temporary rules and exceptions files.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <string>

#include "synth/txtradut.h"

namespace synth_test {

// Writes `text` to a fresh temporary file and removes it at the end of the test.
class TempFiles : public ::testing::Test {
 protected:
  void SetUp() override { txTradut::ResetTranslatorForTests(); }
  void TearDown() override {
    for (const std::string& p : paths_) unlink(p.c_str());
    txTradut::ResetTranslatorForTests();
  }
  std::string Write(const std::string& text) {
    char tmpl[] = "/tmp/kelbris-tradut-XXXXXX";
    const int fd = mkstemp(tmpl);
    close(fd);
    std::ofstream(tmpl, std::ios::binary) << text;
    paths_.push_back(tmpl);
    return tmpl;
  }
  std::string Translate(const std::string& text) {
    std::string out;
    txTradut::TranslateToPhonemes(text, out);
    return out;
  }

 private:
  std::vector<std::string> paths_;
};

}  // namespace synth_test
