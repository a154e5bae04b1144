// The wave output on the fake device: blocks, padding, chunking of files, the
// speed switches, format changes, keys, completions and bad input.
#include <dirent.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support/headless_console.h"
#include "console/txcrt.h"
#include "platform/clock.h"
#include "platform/message_queue.h"
#include "platform/paths.h"
#include "platform/program.h"
#include "sound/audio_device.h"
#include "sound/fake_audio.h"
#include "sound/txwav.h"

namespace {
using Bytes = std::vector<std::uint8_t>;

// Writes the low byte first, as RIFF stores its numbers: 11025 (0x2B11) becomes 0x11, 0x2B. The
// casts drop the higher bits on purpose.
void Put16(Bytes& b, std::uint16_t v) {
  b.push_back(static_cast<std::uint8_t>(v));
  b.push_back(static_cast<std::uint8_t>(v >> 8));
}
void Put32(Bytes& b, std::uint32_t v) {
  Put16(b, static_cast<std::uint16_t>(v));
  Put16(b, static_cast<std::uint16_t>(v >> 16));
}
// Copies exactly four characters and no terminator, so `id` must have at least four.
void PutId(Bytes& b, const char* id) {
  for (int i = 0; i < 4; ++i) b.push_back(static_cast<std::uint8_t>(id[i]));
}

// A RIFF/WAVE image; `extra` chunks go between "fmt " and "data".
Bytes WaveImage(const Bytes& samples, std::uint32_t rate, std::uint16_t bits, std::uint16_t channels,
                const Bytes& extra = {}, std::uint32_t format_size = 16) {
  Bytes b;
  PutId(b, "RIFF");
  // The RIFF size stays 0 in all these images. ParseWaveHeader is still expected to report the
  // real image length as its total, so the tests do not depend on this field.
  Put32(b, 0);
  PutId(b, "WAVE");
  PutId(b, "fmt ");
  Put32(b, format_size);
  Put16(b, 1);
  Put16(b, channels);
  Put32(b, rate);
  // Multiplies before dividing, so zero channels or zero bits simply give 0 here and the image can
  // still be built for the bad-format cases.
  Put32(b, rate * channels * bits / 8);
  Put16(b, static_cast<std::uint16_t>(channels * bits / 8));
  Put16(b, bits);
  // The format body starts at offset 20, and the fields above fill 16 bytes, up to 36. A
  // `format_size` of 14 cuts off the bits-per-sample field, and a larger one would add zeros.
  b.resize(20 + format_size);
  b.insert(b.end(), extra.begin(), extra.end());
  PutId(b, "data");
  Put32(b, static_cast<std::uint32_t>(samples.size()));
  b.insert(b.end(), samples.begin(), samples.end());
  return b;
}

// Takes 13 bytes in all, so in a normal image "data" starts at offset 36 + 13 = 49. A reader that
// rounded the size up to an even number would step past the first byte of that identifier.
Bytes ListChunk() {
  Bytes c;
  PutId(c, "LIST");
  Put32(c, 5);  // odd size, no padding byte
  c.insert(c.end(), {'I', 'N', 'F', 'O', 'x'});
  return c;
}

// Neighbouring bytes differ and the pattern repeats only after 256 bytes, because 7 and 256 share
// no factor. A lost, shifted or overwritten sample therefore shows up in a comparison.
Bytes Ramp(std::size_t n) {
  Bytes b(n);
  for (std::size_t i = 0; i < n; ++i) b[i] = static_cast<std::uint8_t>(i * 7 + 1);
  return b;
}

// The iterator's own descriptor is counted too. It is there in each call, so only the difference
// between two counts means anything.
int OpenFdCount() {
  int n = 0;
  for (const auto& e : std::filesystem::directory_iterator("/proc/self/fd")) (void)e, ++n;
  return n;
}

// Runs the wave unit on a fake device that belongs to the fixture. The fake finishes blocks only
// when told to, so a test decides whether a sound is still playing.
class WaveTest : public ::testing::Test {
 protected:
  void SetUp() override {
    test_support::StartHeadlessConsole();
    // The fake goes in before the wave unit is restarted, so nothing the unit does at its start
    // can reach a real device.
    sound::UseAudioForTests(&fake_);
    txwav::EndWaveUnit();
    txwav::StartWaveUnit();
    char tmpl[] = "/tmp/kelbris-wave-XXXXXX";
    // mkdtemp replaces the X's in the array itself, which is why the template is a writable local
    // and not a literal. The name is then copied into `dir_`.
    dir_ = mkdtemp(tmpl);
  }
  void TearDown() override {
    // Comes first because a pending deadline holds a pointer to this fixture, and a failed ASSERT
    // can leave a test before its own StopAutoFinish. The wave unit ends next, while the fake it
    // plays on still exists.
    StopAutoFinish();
    txwav::EndWaveUnit();
    sound::EndAudio();
    TxCrt::ResetConsoleForTests();
    platform::ResetProgramForTests();
    std::filesystem::remove_all(dir_);
  }

  // Finishes every pending block each millisecond, on the main thread, while the
  // code under test waits (a device that keeps playing).
  static void AutoFinishTick(void* ctx) {
    auto* self = static_cast<WaveTest*>(ctx);
    self->fake_.FinishAll();
    // Each tick books the next one and stores its number, so StopAutoFinish cancels the tick still
    // to come and not one that has already run.
    self->deadline_ = platform::msgq::SetDeadline(platform::MonotonicMs() + 1, AutoFinishTick, self);
  }
  void StartAutoFinish() { deadline_ = platform::msgq::SetDeadline(platform::MonotonicMs(), AutoFinishTick, this); }
  // -1 means that no tick is booked. That makes a second call harmless, as when TearDown follows a
  // test that has already stopped the ticks.
  void StopAutoFinish() {
    if (deadline_ >= 0) platform::msgq::CancelDeadline(deadline_);
    deadline_ = -1;
  }

  std::string WriteFile(const std::string& name, const Bytes& bytes) {
    const std::string path = dir_ + "/" + name;
    // The stream is a temporary, destroyed at the end of this statement, so the file is flushed
    // and closed before its path is returned.
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                static_cast<std::streamsize>(bytes.size()));
    return path;
  }
  sound::FakeStream& Stream() { return fake_.last_stream(); }
  // Lists finished blocks as well as pending ones, in the order they were written, including those
  // of earlier sounds on the same stream.
  std::vector<std::size_t> BlockSizes() {
    std::vector<std::size_t> sizes;
    for (const auto& b : Stream().blocks()) sizes.push_back(b.bytes.size());
    return sizes;
  }

  sound::FakeAudio fake_;
  std::string dir_;
  int deadline_ = -1;
};

TEST_F(WaveTest, AShortEightBitMonoBufferIsPaddedWithSilence) {
  Bytes samples(100, 200);
  ASSERT_EQ(txwav::PlaySamples(samples.data(), 100, 11025, 8, 1), 0);
  ASSERT_EQ(Stream().blocks().size(), 1u);
  const Bytes& block = Stream().blocks()[0].bytes;
  ASSERT_EQ(block.size(), 256u);
  EXPECT_EQ(block[98], 200);
  // The silence starts at index 99, not 100: padding also replaces the last of the 100 samples.
  // 128 is the middle of the unsigned 8-bit range.
  for (std::size_t i = 99; i < 256; ++i) EXPECT_EQ(block[i], 128) << i;
  EXPECT_EQ(txwav::QueuedBlocks(), 1);
  EXPECT_EQ(txwav::LastBlock(), 1);
  Stream().FinishAll();
  EXPECT_FALSE(txwav::WaveBusy());  // the ring is empty: the device closes
  EXPECT_FALSE(txwav::DeviceOpen());
  EXPECT_EQ(Stream().closes(), 1);
}

// A block holds at most 65534 bytes. For 65600 the rest would be 66, under 256, so the first block
// gives up 256 bytes: 65534 - 256 = 65278, and 66 + 256 = 322. For 70000 the rest is 4466 and
// nothing has to move. A sound of 100 bytes has no earlier block to borrow from and is padded to
// 256.
TEST_F(WaveTest, FileDataIsChunkedSoNoPieceIsUnder256Bytes) {
  const struct {
    std::uint32_t size;
    std::vector<std::size_t> blocks;
  } cases[] = {
      {65600, {65278, 322}},
      {70000, {65534, 4466}},
      {65534, {65534}},
      {100, {256}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.size);
    const Bytes samples = Ramp(c.size);
    const std::string path = WriteFile("ramp.wav", WaveImage(samples, 11025, 8, 1, ListChunk()));
    const std::size_t streams_before = fake_.stream_count();
    // PlayWaveFile returns with nothing queued, so something must finish the blocks while it
    // waits.
    StartAutoFinish();
    EXPECT_EQ(txwav::PlayWaveFile(path), 0);
    StopAutoFinish();
    (void)streams_before;
    std::vector<std::size_t> sizes = BlockSizes();
    // Blocks of the earlier cases may still be in the list, so only the last ones, as many as this
    // case expects, are kept.
    sizes.erase(sizes.begin(), sizes.end() - static_cast<std::ptrdiff_t>(c.blocks.size()));
    EXPECT_EQ(sizes, c.blocks);
    const Bytes& last = Stream().blocks().back().bytes;
    if (c.size == 65534) {
      EXPECT_EQ(last.back(), samples.back());  // a full block is left as it is
    }
    if (c.size == 65600) {
      // The last byte of the 322-byte block. The ramp would have 186 here (65599 * 7 + 1, modulo
      // 256), so 128 shows that the end was silenced.
      EXPECT_EQ(last[321], 128);
    }
    EXPECT_EQ(txwav::QueuedBlocks(), 0);
    EXPECT_FALSE(txwav::DeviceOpen());
  }
}

TEST_F(WaveTest, FastPlaybackOpensAtOneAndAHalfTimesTheRate) {
  txwav::SetFastPlayback(true);
  Bytes samples(300, 128);
  txwav::PlaySamples(samples.data(), 300, 11025, 8, 1);
  // 11025 * 3 / 2 is 16537.5, and the half is dropped.
  EXPECT_EQ(Stream().format().rate, 16537u);
  fake_.FinishAll();
  // Polls until the ring is empty and the device closed, so the next sound has to open it again at
  // its own rate.
  while (txwav::WaveBusy()) {
  }
  txwav::PlaySamples(samples.data(), 300, 22050, 8, 1);
  EXPECT_EQ(Stream().format().rate, 33075u);
}

// A voiced signal: 110 Hz pulses through a decaying resonance.
Bytes Speech16(std::size_t samples) {
  Bytes b;
  const double period = 11025.0 / 110.0;
  for (std::size_t i = 0; i < samples; ++i) {
    // The position within the current pulse. It returns to 0 about every 100.2 samples, which
    // restarts the decay at full height.
    const double t = std::fmod(static_cast<double>(i), period);
    // The value goes through a signed type first, because converting a negative double straight to
    // an unsigned type is undefined. The peak of 20000 fits in 16 bits.
    Put16(b, static_cast<std::uint16_t>(static_cast<std::int16_t>(20000 * std::exp(-t / 25.0) * std::cos(t / 3.0))));
  }
  return b;
}

TEST_F(WaveTest, CutSpeechShortensMonoAndLeavesStereoAlone) {
  txwav::SetCutSpeech(true);
  Bytes mono = Speech16(20000);
  txwav::PlaySamples(mono.data(), static_cast<std::uint32_t>(mono.size()), 11025, 16, 1);
  EXPECT_EQ(Stream().format().bits, 8);
  ASSERT_EQ(Stream().blocks().size(), 1u);
  const std::size_t played = Stream().blocks()[0].bytes.size();
  // The input is 20000 samples and the output has one byte a sample, so the limits are 7000 and
  // 13000 bytes: about half the speech goes.
  EXPECT_GT(played, 20000u * 35 / 100);
  EXPECT_LT(played, 20000u * 65 / 100);

  // The mono block is still pending and the stereo format differs, so PlaySamples has to wait for
  // it. The ticks let that wait end.
  StartAutoFinish();
  Bytes stereo = Speech16(4000);
  // Copied before the call, so that a change made inside the caller's buffer would be noticed too.
  const Bytes original = stereo;
  txwav::PlaySamples(stereo.data(), static_cast<std::uint32_t>(stereo.size()), 11025, 16, 2);
  StopAutoFinish();
  EXPECT_EQ(Stream().format().bits, 16);
  EXPECT_EQ(Stream().format().channels, 2);
  EXPECT_EQ(Stream().blocks().back().bytes, original);

  StartAutoFinish();
  Bytes short_mono = Speech16(900);  // under 1000 samples: only made 8-bit
  txwav::PlaySamples(short_mono.data(), static_cast<std::uint32_t>(short_mono.size()), 11025, 16, 1);
  StopAutoFinish();
  EXPECT_EQ(Stream().blocks().back().bytes.size(), 900u);
}

TEST_F(WaveTest, AnotherFormatWaitsForTheFirstSoundAndReopens) {
  Bytes first(1000, 100);
  txwav::PlaySamples(first.data(), 1000, 11025, 8, 1);
  EXPECT_EQ(Stream().pending(), 1u);
  StartAutoFinish();
  Bytes second(1000, 0);
  txwav::PlaySamples(second.data(), 1000, 22050, 16, 1);
  StopAutoFinish();
  ASSERT_EQ(Stream().opens().size(), 2u);
  EXPECT_EQ(Stream().opens()[0].format.rate, 11025u);
  EXPECT_EQ(Stream().opens()[1].format.rate, 22050u);
  EXPECT_EQ(Stream().closes(), 1);  // closed between the two
  // A tick may or may not have finished the second block by now, so the sum is checked: both
  // blocks are accounted for, either released or still playing.
  ASSERT_EQ(Stream().unprepared().size() + Stream().pending(), 2u);
}

// No ticks run here, so a call that waited for the first sound would never return.
TEST_F(WaveTest, TheSameFormatAddsBlocksBehindThosePlaying) {
  Bytes a(500, 1), b(500, 2);
  txwav::PlaySamples(a.data(), 500, 11025, 8, 1);
  txwav::PlaySamples(b.data(), 500, 11025, 8, 1);
  EXPECT_EQ(Stream().opens().size(), 1u);
  EXPECT_EQ(txwav::QueuedBlocks(), 2);
  EXPECT_EQ(txwav::LastBlock(), 2);
}

TEST_F(WaveTest, AKeyStopsPlaybackAndStaysInTheQueue) {
  TxCrt::PushKey('x');
  // The waiting key is seen before the file is looked for: the result is 0, where a missing file
  // otherwise gives -1.
  EXPECT_EQ(txwav::PlayWaveFile(dir_ + "/does-not-exist.wav"), 0);  // not even opened
  EXPECT_EQ(fake_.stream_count(), 0u);
  EXPECT_EQ(TxCrt::KeyQueueCount(), 1);

  // Removes the key, which would otherwise stop the next sound before it began.
  TxCrt::TakeKey();
  // Five full blocks, one more than the ring holds. Nothing finishes a block in this part, so only
  // the key can end the wait for a free place.
  Bytes long_sound(5 * 65534, 128);
  // The ring fills with four blocks, then a key arrives while PlaySamples waits.
  platform::msgq::SetDeadline(platform::MonotonicMs() + 20, [](void*) { TxCrt::PushKey('k'); }, nullptr);
  EXPECT_EQ(txwav::PlaySamples(long_sound.data(), static_cast<std::uint32_t>(long_sound.size()), 11025, 8, 1), 0);
  EXPECT_EQ(Stream().blocks().size(), 4u);
  EXPECT_EQ(Stream().resets(), 1);
  EXPECT_FALSE(txwav::DeviceOpen());
  EXPECT_EQ(txwav::QueuedBlocks(), 0);
  EXPECT_EQ(TxCrt::KeyQueueCount(), 1);
}

TEST_F(WaveTest, FilesThatCannotBePlayedGiveMinusOneAndAreClosed) {
  const int fds = OpenFdCount();
  Bytes lying_data = WaveImage(Bytes(10, 1), 11025, 8, 1);
  // In this 54-byte image the data size is at offsets 40 to 43, and 54 - 12 = 42 is its third
  // byte. The size becomes 0x10000A, or 1048586, with only 10 bytes present.
  lying_data[lying_data.size() - 12] = 0x10;  // "data" size far beyond the file: what is there plays, then -1
  // Most of these fail in the header and give -1, while zero channels or zero bits give the
  // device's bad-format code. The JUNK chunk is present in full (8 + 100000 bytes), so its refusal
  // is not caused by the file ending early.
  const struct {
    const char* name;
    Bytes bytes;
    std::int32_t result;
  } cases[] = {
      {"text.wav", Bytes{'h', 'e', 'l', 'l', 'o', ' ', 'w', 'o', 'r', 'l', 'd', '\n', 'x', 'y'}, -1},
      {"short.wav", Bytes{'R', 'I', 'F', 'F'}, -1},
      {"nofmt.wav", [] { Bytes b = WaveImage(Bytes(10, 1), 11025, 8, 1); b[12] = 'X'; return b; }(), -1},
      {"small-format.wav", WaveImage(Bytes(10, 1), 11025, 8, 1, {}, 14), -1},
      {"no-data.wav", [] { Bytes b = WaveImage({}, 11025, 8, 1); b.resize(36); return b; }(), -1},
      {"huge-chunk.wav", [] { Bytes c; PutId(c, "JUNK"); Put32(c, 100000); c.resize(100008); return WaveImage(Bytes(10, 1), 11025, 8, 1, c); }(), -1},
      {"lying-data.wav", lying_data, -1},
      {"zero-channels.wav", WaveImage(Bytes(10, 1), 11025, 8, 0), sound::kDeviceBadFormat},
      {"zero-bits.wav", WaveImage(Bytes(10, 1), 11025, 0, 1), sound::kDeviceBadFormat},
  };
  StartAutoFinish();
  for (const auto& c : cases) EXPECT_EQ(txwav::PlayWaveFile(WriteFile(c.name, c.bytes)), c.result) << c.name;
  EXPECT_EQ(txwav::PlayWaveFile(dir_ + "/missing.wav"), -1);
  StopAutoFinish();
  // One comparison after all the files covers each way out of PlayWaveFile that was taken above.
  EXPECT_EQ(OpenFdCount(), fds);
}

TEST_F(WaveTest, FileNamesDifferingInCaseAreFound) {
  WriteFile("_Domingo.wav", WaveImage(Bytes(300, 90), 11025, 8, 1));
  StartAutoFinish();
  EXPECT_EQ(txwav::PlayWaveFile(dir_ + "/_DOMINGO.WAV"), 0);
  StopAutoFinish();
  EXPECT_EQ(Stream().blocks().size(), 1u);
}

TEST_F(WaveTest, ImagesAreParsedWithinTheirLength) {
  const Bytes samples = Ramp(300);
  Bytes image = WaveImage(samples, 22050, 16, 2, ListChunk());
  std::uint32_t total = 0, data_length = 0;
  txwav::WaveFormatRecord format{};
  const std::uint8_t* data = nullptr;
  ASSERT_TRUE(txwav::ParseWaveHeader(image.data(), image.size(), total, format, data_length, data));
  // 44 header bytes, 13 of LIST and 300 of samples make 357, although the RIFF field says 0.
  EXPECT_EQ(total, image.size());
  EXPECT_EQ(data_length, 300u);
  // The result points into the caller's image, at offset 57, so it is valid only as long as the
  // image is.
  EXPECT_EQ(data, image.data() + image.size() - 300);
  EXPECT_EQ(format.nSamplesPerSec, 22050u);
  EXPECT_EQ(format.wBitsPerSample, 16);
  EXPECT_EQ(format.nChannels, 2);

  // Each entry breaks one length or identifier. The LIST size 0xFFFFFFF0 tests for wrapping: its
  // body starts at 44, and 44 + 0xFFFFFFF0 in 32 bits is 28, an offset back inside the image.
  const struct {
    const char* name;
    Bytes bytes;
  } bad[] = {
      {"data size beyond the image", [&] { Bytes b = image; b.pop_back(); return b; }()},
      {"chunk size beyond the image", [] { Bytes c; PutId(c, "LIST"); Put32(c, 0xFFFFFFF0u); return WaveImage({}, 11025, 8, 1, c); }()},
      {"format record of 14 bytes", WaveImage(samples, 11025, 8, 1, {}, 14)},
      {"format size beyond the image", [] { Bytes b = WaveImage({}, 11025, 8, 1); b[16] = 0xFF; b[17] = 0xFF; return b; }()},
      {"no RIFF", [&] { Bytes b = image; b[0] = 'X'; return b; }()},
      {"truncated header", Bytes{'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A', 'V', 'E', 'f', 'm', 't', ' '}},
  };
  for (const auto& c : bad) {
    EXPECT_FALSE(txwav::ParseWaveHeader(c.bytes.data(), c.bytes.size(), total, format, data_length, data)) << c.name;
  }
  Bytes lower = image;
  std::memcpy(lower.data(), "riff", 4);  // identifiers compare without case
  EXPECT_TRUE(txwav::ParseWaveHeader(lower.data(), lower.size(), total, format, data_length, data));

  txwav::PlayWaveBuffer(image.data(), image.size());
  ASSERT_EQ(Stream().blocks().size(), 1u);
  EXPECT_EQ(Stream().blocks()[0].bytes, samples);  // 16-bit stereo: no padding change
}

TEST_F(WaveTest, ABusyDeviceIsTriedAgainAndOtherErrorsAreReturned) {
  fake_.FailOpens(sound::kDeviceAllocated, 2);
  Bytes samples(300, 128);
  EXPECT_EQ(txwav::PlaySamples(samples.data(), 300, 11025, 8, 1), 0);
  // Failed attempts are counted as well: two refusals and the one that succeeded.
  EXPECT_EQ(Stream().opens().size(), 3u);
  fake_.FinishAll();
  // The device must be closed again, or a sound of the same format would join the open stream and
  // never meet the next failure.
  while (txwav::WaveBusy()) {
  }
  fake_.FailOpens(7, 1);
  EXPECT_EQ(txwav::PlaySamples(samples.data(), 300, 11025, 8, 1), 7);
  EXPECT_EQ(Stream().opens().size(), 4u);  // tried once
}

TEST_F(WaveTest, ARefusedBlockIsGivenBackToTheRing) {
  Bytes a(300, 1), b(300, 2);
  txwav::PlaySamples(a.data(), 300, 11025, 8, 1);
  // Set after the first sound, so the refusal hits the second block while block 1 is still
  // playing.
  fake_.FailNextWrite();
  txwav::PlaySamples(b.data(), 300, 11025, 8, 1);
  EXPECT_EQ(txwav::QueuedBlocks(), 1);
  EXPECT_EQ(txwav::LastBlock(), 1);  // the next block reuses number 2
  txwav::PlaySamples(b.data(), 300, 11025, 8, 1);
  EXPECT_EQ(txwav::LastBlock(), 2);
  fake_.FinishAll();
  EXPECT_FALSE(txwav::WaveBusy());
}

TEST_F(WaveTest, AnUnprepareErrorIsShownAndWaitsForEnter) {
  Bytes a(300, 1);
  txwav::PlaySamples(a.data(), 300, 11025, 8, 1);
  // Set before the block finishes, so that the error is waiting when the block is released.
  fake_.FailNextUnprepare(5);
  fake_.FinishAll();
  EXPECT_FALSE(txwav::WaveBusy());  // the block is released all the same
  std::string row;
  for (int c = 1; c <= 80; ++c) row += static_cast<char>(TxCrt::ReadScreenChar(c, 1));
  // rfind with position 0 matches only at the start of the row, so the blanks after the message do
  // not matter.
  EXPECT_EQ(row.rfind("Specified device handle is invalid.", 0), 0u) << row;
  EXPECT_EQ(TxCrt::CursorRow(), 2);  // the Enter that was waited for ended the line
}

// ---- The wave unit and the device back-end at the program's end ------------------

class WaveEndTest : public ::testing::Test {
 protected:
  // The console starts first, as in the programs (its end is registered first).
  void SetUp() override {
    txwav::EndWaveUnit();
    test_support::StartHeadlessConsole();
  }
  void TearDown() override {
    txwav::EndWaveUnit();
    sound::EndAudio();
    TxCrt::ResetConsoleForTests();
    platform::ResetProgramForTests();
  }
  // Some silence queued, so that the device is open.
  static void PlaySome() {
    // An ASSERT that fails in here leaves only this helper; the calling test goes on.
    Bytes silence(1000, 128);
    ASSERT_EQ(txwav::PlaySamples(silence.data(), static_cast<std::uint32_t>(silence.size()), 11025, 8, 1), 0);
    ASSERT_TRUE(txwav::DeviceOpen());
  }
};

using WaveEndDeathTest = WaveEndTest;

TEST_F(WaveEndTest, TheDeviceStartsBeforeTheWaveUnitAndSoEndsAfterIt) {
  txwav::StartSoundUnits("null,fast");
  // The index is the order of starting. Units end in the reverse order, so the wave unit lets go
  // of its stream while the device is still there, and the console goes last.
  ASSERT_EQ(platform::RegisteredUnitCount(), 3);
  EXPECT_STREQ(platform::RegisteredUnit(0), "TxCrt");
  EXPECT_STREQ(platform::RegisteredUnit(1), "audio");
  EXPECT_STREQ(platform::RegisteredUnit(2), "txwav");
}

TEST_F(WaveEndTest, TheEndOfTheBackEndClosesTheWaveUnitsStream) {
  txwav::StartSoundUnits("null,fast");
  PlaySome();
  // Ends the device while a block is queued, the reverse of the usual order. The wave unit must
  // forget its stream here, or its own end below would use one that is gone.
  sound::EndAudio();
  EXPECT_FALSE(txwav::DeviceOpen());
  EXPECT_EQ(txwav::QueuedBlocks(), 0);
  txwav::EndWaveUnit();  // nothing is left to close
  // A back-end started again gives the wave unit a new stream.
  txwav::StartSoundUnits("null,fast");
  PlaySome();
}

// The real units (console, device, wave unit) playing, then the program's end, in
// the designed start order and with the wave unit first: no end routine touches
// what another has destroyed.
TEST_F(WaveEndDeathTest, TheProgramEndsCleanlyWhicheverUnitStartedFirst) {
  for (const bool device_first : {true, false}) {
    // The body runs in a child process, so each order starts from the same state and the parent
    // lives on. Code 6 tells the requested exit from a crash or a plain return.
    EXPECT_EXIT(
        {
          if (device_first) {
            txwav::StartSoundUnits("null,fast");
          } else {
            txwav::StartWaveUnit();
            sound::StartAudio("null,fast");
          }
          PlaySome();
          platform::ExitProgramWithCode(6);
        },
        testing::ExitedWithCode(6), "")
        << (device_first ? "device first" : "wave unit first");
  }
}

TEST(ShortenSpeech, DropsEveryOtherPeriodWithinTheBlock) {
  // A 100-sample period with one clear peak per period.
  const std::uint32_t n = 4000;
  std::vector<std::uint8_t> block(n);
  // The background climbs only from 128 to 152 within a period, so the 250 at position 50 is the
  // one clear peak.
  for (std::uint32_t i = 0; i < n; ++i) block[i] = (i % 100 == 50) ? 250 : static_cast<std::uint8_t>(128 + (i % 100) / 4);
  // Works in place and returns the new length; only the first `m` bytes count afterwards.
  const std::uint32_t m = txwav::ShortenSpeech(block.data(), n, 8, 11025);
  EXPECT_GT(m, n * 40 / 100);
  EXPECT_LT(m, n * 65 / 100);
  EXPECT_EQ(block[250], 250);  // the first peak after the start window stays in place

  // Rates other than 11025 near 1000 samples: windows reach past the block, which
  // must not be read beyond its end (the sanitizers check the exact-size vector).
  for (std::uint32_t size : {1000u, 1100u, 1320u, 1321u}) {
    std::vector<std::uint8_t> edge(size, 128);
    // The only peak is the very last sample, which draws a search for peaks to the edge of the
    // block.
    edge[size - 1] = 255;
    EXPECT_LE(txwav::ShortenSpeech(edge.data(), size, 8, 16537), size);
  }
  // 16-bit samples become 8-bit ones: the high byte with its sign flipped.
  std::vector<std::uint8_t> wide = {0x00, 0x00, 0xFF, 0x7F, 0x00, 0x80};
  // The length goes in as bytes and comes back as 8-bit samples. With the low byte first, 0x0000
  // gives 0x00 ^ 0x80 = 128, 0x7FFF gives 255 and 0x8000 gives 0. Three samples are too few to be
  // shortened.
  EXPECT_EQ(txwav::ShortenSpeech(wide.data(), 6, 16, 11025), 3u);
  EXPECT_EQ(wide[0], 128);
  EXPECT_EQ(wide[1], 255);
  EXPECT_EQ(wide[2], 0);
}

}  // namespace
