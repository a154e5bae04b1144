// The growing WAV file when the disk fills up: what was written stays, the header
// counts exactly the whole frames in the file, and the failure is reported.
#include "sound/audio_wav_writer.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "sound/audio_internal.h"

namespace {
using namespace sound;

// A disk that takes nothing past `g_room` bytes of the file (a write reaching it
// is cut there, the next one fails with ENOSPC), and whose header rewrites (at
// offset 0) fail once `g_header_writes` of them have been taken.
off_t g_room = 0;
int g_header_writes = 0;

ssize_t FillingDisk(int fd, const void* data, std::size_t n, off_t at) {
  if (at == 0) {
    if (g_header_writes == 0) {
      errno = EIO;
      return -1;
    }
    --g_header_writes;
  }
  if (at >= g_room) {
    errno = ENOSPC;
    return -1;
  }
  return ::pwrite(fd, data, std::min<std::size_t>(n, static_cast<std::size_t>(g_room - at)), at);
}

std::vector<std::uint8_t> ReadFile(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(f), {});
}

std::uint32_t Le32(const std::vector<std::uint8_t>& b, std::size_t at) {
  return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (static_cast<std::uint32_t>(b[at + 3]) << 24);
}

class WavWriterTest : public ::testing::Test {
 protected:
  void TearDown() override {
    detail::ResetFileCallsForTests();
    std::remove(path_.c_str());
  }
  std::string path_ = ::testing::TempDir() + "kelbris-wavwriter-" + std::to_string(getpid()) + ".wav";
};

TEST_F(WavWriterTest, AFullDiskLeavesAFileWhoseHeaderCountsWhatItHolds) {
  constexpr std::size_t kBlock = 1000;  // samples a block: 2000 bytes
  const struct {
    const char* what;
    off_t room;           // bytes the disk takes of the file
    int header_writes;    // header writes that succeed
    std::size_t taken;    // blocks Append accepts wholly
    std::uint32_t bytes;  // data bytes in the file at the end
    const char* reason;
  } cases[] = {
      {"room for everything", 1 << 20, 1000, 5, 10000, ""},
      {"full in the middle of a frame", 44 + 6000 + 1001, 1000, 3, 7000, "No space left"},
      {"full on a frame boundary", 44 + 4000, 1000, 2, 4000, "No space left"},
      {"full before the first byte of sound", 44, 1000, 0, 0, "No space left"},
      {"one byte of sound taken", 45, 1000, 0, 0, "No space left"},
      {"the header cannot be updated", 1 << 20, 3, 2, 4000, "Input/output error"},
  };
  std::vector<std::int16_t> block(kBlock);
  for (std::size_t i = 0; i < kBlock; ++i) block[i] = static_cast<std::int16_t>(i * 7 - 3000);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    g_room = c.room;
    g_header_writes = c.header_writes;
    detail::FileSys().pwrite = FillingDisk;
    std::string error;
    auto w = WavWriter::Create(path_, 22050, &error);
    ASSERT_NE(w, nullptr) << error;
    std::size_t taken = 0;
    bool stopped = false;
    for (int i = 0; i < 5; ++i) {
      const bool ok = w->Append(block.data(), block.size());
      if (ok) {
        EXPECT_FALSE(stopped) << "nothing is taken once writing has stopped";
        ++taken;
      }
      stopped = stopped || !ok;
    }
    EXPECT_EQ(taken, c.taken);
    EXPECT_EQ(w->frames(), c.bytes / 2);
    EXPECT_NE(w->failure().find(c.reason), std::string::npos) << w->failure();
    EXPECT_EQ(w->failure().empty(), !stopped);
    w.reset();
    detail::ResetFileCallsForTests();
    const auto b = ReadFile(path_);
    ASSERT_EQ(b.size(), 44u + c.bytes) << "the file holds the whole frames written, nothing more";
    EXPECT_EQ(Le32(b, 4), 36u + c.bytes);
    EXPECT_EQ(Le32(b, 40), c.bytes);
    for (std::size_t i = 0; i < c.bytes / 2; ++i) {
      const auto s = static_cast<std::int16_t>(b[44 + 2 * i] | (b[45 + 2 * i] << 8));
      ASSERT_EQ(s, block[i % kBlock]) << "sample " << i;
    }
  }
}

// /dev/full takes the file's creation but not its header: no writer, and why.
TEST(WavWriter, AFileThatTakesNothingIsNotCreated) {
  std::string error;
  EXPECT_EQ(WavWriter::Create("/dev/full", 22050, &error), nullptr);
  EXPECT_NE(error.find("/dev/full: No space left"), std::string::npos) << error;
}

}  // namespace
