// The library's C entry points, as the engine driver uses them: linked, and
// loaded by path through dlopen with every entry point called by pointer.
#include "mbrola/talixa_mbrola.h"

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "mbrola/synthetic_db.h"

namespace {

namespace fs = std::filesystem;

// Error text comes back through a caller's buffer, so its size is passed along with it; 256 bytes
// is what the tests allow for one message.
std::string Reason() {
  char buffer[256];
  lastErrorStr_MBR(buffer, sizeof buffer);
  return buffer;
}

// The C interface takes a plain char*, so each line is copied into a writable string first. It is
// read as a C string: a null byte inside the line ends it there, which matters for the random
// lines further down.
int Write(const std::string& line) {
  std::string copy = line;
  return write_MBR(copy.data());
}

// Drains the library until a read gives zero or less, so an error ends the loop just as an empty
// stream does. Callers flush first; otherwise the last phoneme, which still waits for its
// successor, would be left out of the count.
std::vector<short> ReadAll() {
  std::vector<short> out;
  short buffer[16000];
  for (int n; (n = read_MBR(buffer, 16000)) > 0;) out.insert(out.end(), buffer, buffer + n);
  return out;
}

// The linked library keeps one state for the whole process, so the tests share it. The fixture
// gives each test a new database file but opens nothing; a test that needs the voice calls Init
// itself.
class MbrolaApi : public ::testing::Test {
 protected:
  // The database is written again for every test because one of them replaces it with a file
  // lacking a diphone under the same name.
  void SetUp() override {
    dir_ = ::testing::TempDir() + "/mbrola-api";
    fs::create_directories(dir_);
    ASSERT_TRUE(synthetic_db::Write(dir_ + "/db"));
  }
  // Both settings are put back before closing, so that bridging or a changed volume cannot carry
  // over into the next test. Closing is harmless for tests that never opened a database.
  void TearDown() override {
    setNoError_MBR(0);
    setVolumeRatio_MBR(1.0f);
    close_MBR();
  }
  int Init() { return init_MBR(const_cast<char*>((dir_ + "/db").c_str())); }
  std::string dir_;
};

TEST_F(MbrolaApi, CallsBeforeInitFailCleanly) {
  // Guarantees the uninitialised state whatever ran earlier in this process.
  close_MBR();
  short buffer[10];
  EXPECT_LT(Write("a 100"), 0);
  EXPECT_EQ(lastError_MBR(), TALIXA_MBR_ERR_NOT_READY);
  EXPECT_FALSE(Reason().empty());
  EXPECT_LT(flush_MBR(), 0);
  EXPECT_LT(read_MBR(buffer, 10), 0);
  EXPECT_LT(reset_MBR(), 0);
  EXPECT_LT(getFreq_MBR(), 0);
  char info[64];
  EXPECT_LT(getDatabaseInfo_MBR(info, sizeof info, 0), 0);
  close_MBR();  // twice is harmless
}

TEST_F(MbrolaApi, ADatabaseThatCannotBeUsedIsRefusedWithAReason) {
  // A real MBROLA voice begins with its own header, not ours.
  std::ofstream(dir_ + "/br4", std::ios::binary) << std::string("MBROLA\x02\x00 a voice of another format", 32);
  // Flipping bits in the middle byte leaves the start of the file as it was, so the refusal must
  // be "damaged" and not the one for a foreign format.
  std::string damaged;
  {
    std::ifstream in(dir_ + "/db", std::ios::binary);
    damaged.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    damaged[damaged.size() / 2] ^= 0x55;
  }
  std::ofstream(dir_ + "/damaged", std::ios::binary) << damaged;
  // The temporary stream creates the file and closes it at once, leaving it with no bytes.
  std::ofstream(dir_ + "/empty", std::ios::binary);
  struct Case {
    std::string path;
    std::string reason;
  } cases[] = {
      {dir_ + "/missing", "cannot open"},
      {dir_ + "/br4", "not a database of this synthesizer"},
      {dir_ + "/damaged", "damaged"},
      {dir_ + "/empty", "not a database of this synthesizer"},
      {dir_, "a folder"},
  };
  for (const Case& c : cases) {
    EXPECT_LT(init_MBR(const_cast<char*>(c.path.c_str())), 0) << c.path;
    EXPECT_EQ(lastError_MBR(), TALIXA_MBR_ERR_DATABASE) << c.path;
    EXPECT_NE(Reason().find(c.reason), std::string::npos) << Reason();
    EXPECT_LT(Write("a 100"), 0);  // no database is open after a failed init
  }
  EXPECT_LT(init_MBR(nullptr), 0);
}

TEST_F(MbrolaApi, WriteFlushReadAndReset) {
  ASSERT_EQ(Init(), 0) << Reason();
  EXPECT_EQ(getFreq_MBR(), 16000);
  // A comment is accepted but returns 0; only a line that adds a phoneme returns 1. The lines here
  // end in CR LF, in LF and in nothing, and all three endings must be taken.
  EXPECT_EQ(Write("; a comment\r\n"), 0);
  EXPECT_EQ(Write("_ 50\r\n"), 1);
  EXPECT_EQ(Write("a 100 50 120\n"), 1);
  EXPECT_EQ(Write("_ 50"), 1);
  EXPECT_EQ(lastError_MBR(), 0);
  EXPECT_EQ(flush_MBR(), 0);
  // 50 + 100 + 50 ms is 200 ms, and at 16 samples to the millisecond that is exactly 3200 samples.
  // No rounding is allowed for.
  EXPECT_EQ(ReadAll().size(), 200u * 16);
  short buffer[100];
  // A drained stream answers 0, which a caller can tell from the negative value of a library that
  // is not ready.
  EXPECT_EQ(read_MBR(buffer, 100), 0);

  // Reset discards what is queued and what is synthesised.
  Write("_ 50");
  Write("a 300");
  Write("_ 50");
  // The first pause can be read without a flush because its successor is known. Reading just 100
  // samples leaves both finished sound and waiting phonemes for the reset to throw away.
  EXPECT_GT(read_MBR(buffer, 100), 0);
  EXPECT_EQ(reset_MBR(), 0);
  EXPECT_EQ(flush_MBR(), 0);
  EXPECT_EQ(read_MBR(buffer, 100), 0);
  // The database stays open across a reset, and exactly 1600 samples show that nothing of the
  // earlier 400 ms came back.
  Write("a 100");
  flush_MBR();
  EXPECT_EQ(ReadAll().size(), 100u * 16);

  // "#" flushes as flush_MBR does.
  Write("a 100");
  EXPECT_EQ(Write("#"), 0);
  EXPECT_EQ(ReadAll().size(), 100u * 16);
}

TEST_F(MbrolaApi, BadLinesAreRefusedAndTheErrorIsClearedByTheNext) {
  ASSERT_EQ(Init(), 0) << Reason();
  // 5 characters and 1000 pairs of 7 make a line of 7005 characters.
  std::string thousand_pairs = "a 100";
  for (int i = 0; i < 1000; ++i) thousand_pairs += " 50 100";
  // The explicit length of 4 keeps exactly the bytes of the binary line. The other cases cover an
  // unknown name, a duration out of range, a missing name, a missing duration and an overlong
  // name.
  const std::string lines[] = {"x 100", "a -5", "a 99999999", thousand_pairs, std::string("a\x01\x02\xff", 4),
                               "\t100", "a", "aaaaaaaaaaaa 50"};
  for (const std::string& line : lines) {
    EXPECT_LT(Write(line), 0) << line.substr(0, 20);
    EXPECT_NE(lastError_MBR(), 0) << line.substr(0, 20);
    EXPECT_FALSE(Reason().empty());
    // A good line after each bad one must be accepted and must clear the error, so a caller can go
    // on without a reset.
    EXPECT_EQ(Write("a 100"), 1);
    EXPECT_EQ(lastError_MBR(), 0);
  }
  EXPECT_LT(write_MBR(nullptr), 0);
  // The refused lines left nothing behind.
  flush_MBR();
  // Eight bad lines were each followed by one good line of 100 ms: 8 * 100 * 16 is 12800 samples.
  EXPECT_EQ(ReadAll().size(), 8u * 100 * 16);
}

TEST_F(MbrolaApi, AMissingDiphoneIsAnErrorUnlessBridged) {
  // Replaces the fixture's file before it is opened, this time without the "a-s" unit.
  ASSERT_TRUE(synthetic_db::Write(dir_ + "/db", {"a-s"}));
  ASSERT_EQ(Init(), 0) << Reason();
  EXPECT_EQ(getNoError_MBR(), 0);
  // "a" alone is accepted, since a diphone is looked up only when the second of its two phonemes
  // arrives. The refusal therefore falls on "s".
  EXPECT_EQ(Write("a 100"), 1);
  EXPECT_LT(Write("s 100"), 0);
  EXPECT_EQ(lastError_MBR(), TALIXA_MBR_ERR_UNKNOWN_DIPHONE);
  EXPECT_NE(Reason().find("a-s"), std::string::npos) << Reason();

  setNoError_MBR(1);
  EXPECT_EQ(getNoError_MBR(), 1);
  // The same line now passes. The refused "s" did not disturb the queue, so "a" is still the
  // phoneme before it and the total below is 100 + 100 ms.
  EXPECT_EQ(Write("s 100"), 1);
  EXPECT_EQ(lastError_MBR(), 0);
  EXPECT_LT(Write("x 100"), 0);  // an unknown phoneme is still refused
  EXPECT_EQ(lastError_MBR(), TALIXA_MBR_ERR_UNKNOWN_PHONEME);
  flush_MBR();
  EXPECT_EQ(ReadAll().size(), 200u * 16);
}

TEST_F(MbrolaApi, SettingsInformationAndOtherSampleTypes) {
  ASSERT_EQ(Init(), 0) << Reason();
  char text[256];
  EXPECT_GT(getVersion_MBR(text, sizeof text), 0);
  EXPECT_GT(getDatabaseInfo_MBR(text, sizeof text, 0), 0);
  EXPECT_NE(std::string(text).find("synthetic"), std::string::npos) << text;
  EXPECT_GT(getDatabaseInfo_MBR(text, sizeof text, 1), 0);
  EXPECT_EQ(std::string(text), "_ a i s");
  // An index with no information gives 0, not an error.
  EXPECT_EQ(getDatabaseInfo_MBR(text, sizeof text, 7), 0);
  // Four bytes hold three characters and the terminating null; the return value counts the
  // characters.
  EXPECT_EQ(getVersion_MBR(text, 4), 3);  // cut to the buffer
  EXPECT_LT(getVersion_MBR(nullptr, 4), 0);

  // This setter returns nothing, so the refusal shows only in the last error and in the unchanged
  // rate.
  setFreq_MBR(22050);
  EXPECT_EQ(lastError_MBR(), TALIXA_MBR_ERR_UNSUPPORTED);
  EXPECT_EQ(getFreq_MBR(), 16000);
  setVolumeRatio_MBR(0.5f);
  EXPECT_FLOAT_EQ(getVolumeRatio_MBR(), 0.5f);
  // A negative ratio is ignored and the previous one stays in force.
  setVolumeRatio_MBR(-1.0f);
  EXPECT_FLOAT_EQ(getVolumeRatio_MBR(), 0.5f);
  // Only a null parser is accepted; a pointer to anything else is refused.
  EXPECT_EQ(setParser_MBR(nullptr), 0);
  int dummy = 0;
  EXPECT_LT(setParser_MBR(&dummy), 0);

  // 10 ms gives 160 samples, and mu-law takes one byte for each, so the byte buffer is filled
  // exactly.
  Write("a 10");
  flush_MBR();
  unsigned char bytes[160];
  EXPECT_EQ(readtype_MBR(bytes, 160, TALIXA_MBR_ULAW), 160);
  EXPECT_LT(readtype_MBR(bytes, 10, 9), 0);

  TalixaPhone* phone = init_Phone("a", 100);
  ASSERT_NE(phone, nullptr);
  EXPECT_EQ(appendf0_Phone(phone, 50, 120), 0);
  // The position is a percentage of the duration, so 150 lies outside the phoneme.
  EXPECT_LT(appendf0_Phone(phone, 150, 120), 0);
  EXPECT_EQ(reset_Phone(phone), 0);
  // The caller gives the phone back here and must not use the pointer afterwards.
  close_Phone(phone);
  EXPECT_EQ(init_Phone(nullptr, 100), nullptr);
  EXPECT_EQ(init_Phone("a", -1), nullptr);
}

TEST_F(MbrolaApi, RenamesAndClones) {
  // Both lists hold pairs of old and new name. A rename takes the old name away, so "a" is refused
  // later on, while a clone adds "ii" and leaves "i" usable.
  std::string path = dir_ + "/db", renames = "a A2", clones = "i ii";
  ASSERT_EQ(init_rename_MBR(path.data(), renames.data(), clones.data()), 0) << Reason();
  EXPECT_EQ(Write("A2 100"), 1);
  EXPECT_EQ(Write("ii 100"), 1);
  EXPECT_EQ(Write("i 100"), 1);
  EXPECT_LT(Write("a 100"), 0);
  // A single name cannot form a pair, and the whole init fails.
  std::string odd = "a";
  EXPECT_LT(init_rename_MBR(path.data(), odd.data(), nullptr), 0);
}

TEST_F(MbrolaApi, InitAfterCloseWorks) {
  // Each round must give exactly 800 samples, so neither sound nor queued phonemes survive a
  // close.
  for (int round = 0; round < 3; ++round) {
    ASSERT_EQ(Init(), 0) << Reason();
    Write("a 50");
    flush_MBR();
    EXPECT_EQ(ReadAll().size(), 50u * 16);
    close_MBR();
  }
}

// Many random lines, good and bad, with reads and resets between them: every
// good line is heard for its duration and nothing else is.
TEST_F(MbrolaApi, RandomLinesAreHeardForTheirDurationsOnly) {
  ASSERT_EQ(Init(), 0) << Reason();
  // With bridging on, a missing diphone cannot cause a refusal, and acceptance depends on the line
  // itself.
  setNoError_MBR(1);
  // A fixed seed makes each run produce the same lines, so a failure can be repeated.
  std::uint32_t seed = 2026;
  // A linear congruential generator on wrapping unsigned arithmetic. The low 8 bits are dropped
  // because they repeat after short periods, which would show in small ranges such as next(5).
  auto next = [&](std::uint32_t n) {
    seed = seed * 1103515245u + 12345u;
    return (seed >> 8) % n;
  };
  const char* names[] = {"_", "a", "i", "s", "A", "x", ""};
  double expected_ms = 0;
  std::size_t heard = 0;
  short buffer[512];
  for (int i = 0; i < 3000; ++i) {
    std::string line;
    // About one line in ten is up to 39 random bytes, null and control characters included.
    if (next(10) == 0) {
      for (std::uint32_t k = next(40); k > 0; --k) line += static_cast<char>(next(256));
    } else {
      // The names mix those of the database with unknown ones and an empty one. Durations run from
      // 0 to 299 ms, and the pitch pairs stay within 0 to 100 % and 50 to 449 Hz.
      line = std::string(names[next(7)]) + " " + std::to_string(next(300));
      for (std::uint32_t k = next(4); k > 0; --k) line += " " + std::to_string(next(101)) + " " + std::to_string(50 + next(400));
    }
    // Only a positive return adds to the expected time; comments, flushes and refusals return zero
    // or less. The duration is read back from behind the first space.
    if (Write(line + "\r\n") > 0) expected_ms += std::stod(line.substr(line.find(' ') + 1));
    if (next(5) == 0) flush_MBR();
    // Reads of 1 to 512 samples cut the stream at arbitrary places, so that losing or repeating
    // samples between two reads would change the total.
    for (int n; (n = read_MBR(buffer, 1 + static_cast<int>(next(512)))) > 0;) heard += static_cast<std::size_t>(n);
  }
  flush_MBR();
  heard += ReadAll().size();
  // The 1 ms tolerance covers the whole run of 3000 lines, so rounding may not add up from phoneme
  // to phoneme.
  EXPECT_NEAR(heard / 16.0, expected_ms, 1.0);
}

// The entry points the driver binds, in its order.
const char* const kEntryPoints[] = {
    "init_MBR",          "init_rename_MBR",     "write_MBR",       "flush_MBR",     "read_MBR",       "readtype_MBR",
    "close_MBR",         "reset_MBR",           "lastError_MBR",   "lastErrorStr_MBR", "setNoError_MBR", "getNoError_MBR",
    "setFreq_MBR",       "getFreq_MBR",         "setVolumeRatio_MBR", "getVolumeRatio_MBR", "getVersion_MBR",
    "getDatabaseInfo_MBR", "setParser_MBR",     "init_Phone",      "reset_Phone",   "close_Phone",    "appendf0_Phone"};

// Typed pointers for the calls the tests make through a loaded library. The struct does not unload
// anything itself: whoever calls Load also calls dlclose, and the pointers are dead after the last
// release.
struct Loaded {
  void* handle = nullptr;
  int (*init)(char*) = nullptr;
  int (*write)(char*) = nullptr;
  int (*flush)() = nullptr;
  int (*read)(short*, int) = nullptr;
  int (*last_error)() = nullptr;
  void (*close)() = nullptr;
  int (*reset)() = nullptr;
  void (*set_no_error)(int) = nullptr;
};

// RTLD_NOW makes an unresolved symbol fail here and not at a later call; RTLD_LOCAL keeps the
// library's names from serving other libraries. On failure the handle stays null and the caller
// must check it. All entry points are looked up, though only eight are kept.
Loaded Load(const std::string& path) {
  Loaded l;
  l.handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (l.handle == nullptr) return l;
  for (const char* name : kEntryPoints) EXPECT_NE(dlsym(l.handle, name), nullptr) << name;
  // dlsym yields an untyped address, so the compiler cannot check these casts; each signature must
  // be kept equal to the header's by hand.
  l.init = reinterpret_cast<int (*)(char*)>(dlsym(l.handle, "init_MBR"));
  l.write = reinterpret_cast<int (*)(char*)>(dlsym(l.handle, "write_MBR"));
  l.flush = reinterpret_cast<int (*)()>(dlsym(l.handle, "flush_MBR"));
  l.read = reinterpret_cast<int (*)(short*, int)>(dlsym(l.handle, "read_MBR"));
  l.last_error = reinterpret_cast<int (*)()>(dlsym(l.handle, "lastError_MBR"));
  l.close = reinterpret_cast<void (*)()>(dlsym(l.handle, "close_MBR"));
  l.reset = reinterpret_cast<int (*)()>(dlsym(l.handle, "reset_MBR"));
  l.set_no_error = reinterpret_cast<void (*)(int)>(dlsym(l.handle, "setNoError_MBR"));
  return l;
}

// Speaks one short utterance and returns the number of samples heard, or 0 if init fails. It
// leaves the database open, so closing is up to the caller.
std::size_t SpeakThrough(const Loaded& l, const std::string& db) {
  std::string path = db;
  if (l.init(path.data()) < 0) return 0;
  l.set_no_error(1);
  l.reset();
  std::size_t total = 0;
  short buffer[16000];
  for (std::string line : {"_ 50\r\n", "a 100 50 120\r\n", "s 80\r\n", "i 100 50 130\r\n", "_ 50\r\n"}) {
    l.write(line.data());
    EXPECT_EQ(l.last_error(), 0);
    // Only the closing pause flushes: at the first one nothing has been heard yet and total is
    // still 0. Without this flush the final phoneme would keep waiting for a successor.
    if (line[0] == '_' && total > 0) l.flush();
    for (int n; (n = l.read(buffer, 16000)) > 0;) total += static_cast<std::size_t>(n);
  }
  return total;
}

TEST_F(MbrolaApi, LoadedByPathAndCalledThroughPointers) {
  Loaded l = Load(TALIXA_MBROLA_LIBRARY);
  ASSERT_NE(l.handle, nullptr) << dlerror();
  // 50 + 100 + 80 + 100 + 50 ms is 380 ms, or 6080 samples.
  EXPECT_EQ(SpeakThrough(l, dir_ + "/db"), 380u * 16);
  // The library exports nothing beyond its entry points.
  EXPECT_EQ(dlsym(l.handle, "_ZN11mbrola_pho9ParseLineESt17basic_string_viewIcSt11char_traitsIcEE"), nullptr);
  // Loaded a second time: the same library, still working after one release.
  Loaded again = Load(TALIXA_MBROLA_LIBRARY);
  ASSERT_NE(again.handle, nullptr);
  // dlopen counts its users, so this release only undoes the second load and the pointers in l
  // stay valid.
  dlclose(again.handle);
  EXPECT_EQ(SpeakThrough(l, dir_ + "/db"), 380u * 16);
  l.close();
  dlclose(l.handle);
}

TEST_F(MbrolaApi, TwoCopiesOfTheLibraryKeepTheirOwnState) {
  // A copy under another name loads as a separate library, as another program
  // loading it would: init in one leaves the other uninitialised.
  const std::string copy = dir_ + "/libcopy.so";
  // A real copy is needed because the loader recognises a file it already has, even through a
  // link, and would return the same handle.
  fs::copy_file(TALIXA_MBROLA_LIBRARY, copy, fs::copy_options::overwrite_existing);
  Loaded a = Load(TALIXA_MBROLA_LIBRARY);
  Loaded b = Load(copy);
  ASSERT_NE(a.handle, nullptr);
  ASSERT_NE(b.handle, nullptr) << dlerror();
  ASSERT_NE(a.handle, b.handle);
  std::string db = dir_ + "/db";
  ASSERT_EQ(a.init(db.data()), 0);
  std::string line = "a 100";
  // Only a was given a database, so b must still report that it is not ready.
  EXPECT_LT(b.write(line.data()), 0);
  EXPECT_EQ(b.last_error(), TALIXA_MBR_ERR_NOT_READY);
  // b now speaks from the same database file while a still holds it open.
  EXPECT_EQ(SpeakThrough(b, db), 380u * 16);
  a.close();
  b.close();
  dlclose(b.handle);
  dlclose(a.handle);
}

}  // namespace
