// A stand-in for an MBROLA synthesizer library, loaded by the tests through the
// driver's binding. It accepts databases whose file starts with "FAKEDB",
// records every call and every line written, and answers each phoneme line
// with a tone as long as the line's duration (16 samples a millisecond) at the
// line's first pitch target. The audio of a line is held back until the next line
// or a flush, as a real synthesizer holds it for the next diphone. The tests steer
// it through the fake_mbrola_* functions.
//
// Built with FAKE_MBROLA_PARTIAL, it lacks the last entry point (appendf0_Phone).
#include <cmath>
#include <cstdio>
#include <cstring>
#include <deque>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct Fake {
  std::map<std::string, int> calls;
  std::vector<std::string> written;
  std::string database;
  std::string rejected_phoneme;
  std::string error_text;
  std::deque<short> ready;    // samples read_MBR hands out
  std::vector<short> held;    // the last line's samples, until the next line or a flush
  int last_error = 0;
  int no_error = 0;
  int fixed_samples = -1;     // samples per line; -1: from the duration
  int total_limit = -1;       // samples of a text at most (-1: no limit)
  int produced = 0;           // samples since the last reset
  bool fail_init = false;
  bool fail_reads = false;
  bool endless = false;
};

Fake& F() {
  static Fake f;
  return f;
}

void Release() {
  Fake& f = F();
  f.ready.insert(f.ready.end(), f.held.begin(), f.held.end());
  f.held.clear();
}

std::vector<short> Tone(const std::string& line) {
  std::istringstream in(line);
  std::string phoneme;
  double duration = 0, position = 0, pitch = 120;
  in >> phoneme >> duration;
  if (!(in >> position >> pitch)) pitch = 120;
  int count = F().fixed_samples >= 0 ? F().fixed_samples : static_cast<int>(duration * 16);
  if (F().total_limit >= 0 && count > F().total_limit - F().produced) count = F().total_limit - F().produced;
  if (count > 0) F().produced += count;
  std::vector<short> samples(count > 0 ? count : 0);
  for (std::size_t i = 0; i < samples.size(); ++i)
    samples[i] = phoneme == "_" ? 0 : static_cast<short>(8000 * std::sin(2 * M_PI * pitch * i / 16000.0));
  return samples;
}

}  // namespace

#define EXPORT extern "C" __attribute__((visibility("default")))

EXPORT int init_MBR(char* path) {
  Fake& f = F();
  f.calls["init_MBR"]++;
  f.database = path ? path : "";
  char head[6] = {};
  std::FILE* file = std::fopen(f.database.c_str(), "rb");
  const bool ours = file && std::fread(head, 1, 6, file) == 6 && std::memcmp(head, "FAKEDB", 6) == 0;
  if (file) std::fclose(file);
  if (f.fail_init || !ours) {
    f.error_text = file ? "not a database of this synthesizer" : "database not found";
    return -1;
  }
  return 0;
}
EXPORT int init_rename_MBR(char*, char*, char*) { return -1; }
EXPORT int write_MBR(char* line) {
  Fake& f = F();
  f.calls["write_MBR"]++;
  const std::string text = line ? line : "";
  f.written.push_back(text);
  if (!text.empty() && text[0] == ';') return 1;
  std::istringstream in(text);
  std::string phoneme;
  in >> phoneme;
  if (!f.rejected_phoneme.empty() && phoneme == f.rejected_phoneme) {
    f.last_error = 1;
    f.error_text = "unknown phoneme " + phoneme;
    return -1;
  }
  Release();
  f.held = Tone(text);
  return 1;
}
EXPORT int flush_MBR(void) {
  F().calls["flush_MBR"]++;
  Release();
  return 1;
}
EXPORT int read_MBR(short* buffer, int wanted) {
  Fake& f = F();
  f.calls["read_MBR"]++;
  if (f.fail_reads) {
    f.last_error = 2;
    return -1;
  }
  if (f.endless) {
    for (int i = 0; i < wanted; ++i) buffer[i] = 100;
    return wanted;
  }
  int n = 0;
  while (n < wanted && !f.ready.empty()) {
    buffer[n++] = f.ready.front();
    f.ready.pop_front();
  }
  return n;
}
EXPORT int readtype_MBR(void*, int, int) { return 0; }
EXPORT void close_MBR(void) { F().calls["close_MBR"]++; }
EXPORT int reset_MBR(void) {
  Fake& f = F();
  f.calls["reset_MBR"]++;
  f.ready.clear();
  f.held.clear();
  f.last_error = 0;
  f.produced = 0;
  return 1;
}
EXPORT int lastError_MBR(void) { return F().last_error; }
EXPORT int lastErrorStr_MBR(char* buffer, int size) {
  if (!buffer || size <= 0) return 0;
  std::snprintf(buffer, static_cast<std::size_t>(size), "%s", F().error_text.c_str());
  return static_cast<int>(std::strlen(buffer));
}
EXPORT void setNoError_MBR(int no_error) {
  F().calls["setNoError_MBR"]++;
  F().no_error = no_error;
}
EXPORT int getNoError_MBR(void) { return F().no_error; }
EXPORT void setFreq_MBR(int) {}
EXPORT int getFreq_MBR(void) { return 16000; }
EXPORT void setVolumeRatio_MBR(float) {}
EXPORT float getVolumeRatio_MBR(void) { return 1.0f; }
EXPORT int getVersion_MBR(char*, int) { return 0; }
EXPORT int getDatabaseInfo_MBR(char*, int, int) { return 0; }
EXPORT void setParser_MBR(void*) {}
EXPORT void* init_Phone(void*, float) { return nullptr; }
EXPORT void reset_Phone(void*) {}
EXPORT void close_Phone(void*) {}
#ifndef FAKE_MBROLA_PARTIAL
EXPORT void appendf0_Phone(void*, float, float) {}
#endif

// Steering and reading back.
EXPORT void fake_mbrola_reset(void) { F() = Fake{}; }
EXPORT void fake_mbrola_fail_init(int on) { F().fail_init = on != 0; }
EXPORT void fake_mbrola_reject(const char* phoneme) { F().rejected_phoneme = phoneme ? phoneme : ""; }
EXPORT void fake_mbrola_samples_per_line(int count) { F().fixed_samples = count; }
EXPORT void fake_mbrola_total_samples(int count) { F().total_limit = count; }
EXPORT void fake_mbrola_fail_reads(int on) { F().fail_reads = on != 0; }
EXPORT void fake_mbrola_endless(int on) { F().endless = on != 0; }
EXPORT int fake_mbrola_calls(const char* name) { return F().calls[name ? name : ""]; }
EXPORT int fake_mbrola_written_count(void) { return static_cast<int>(F().written.size()); }
EXPORT const char* fake_mbrola_written(int i) {
  return i >= 0 && i < static_cast<int>(F().written.size()) ? F().written[i].c_str() : nullptr;
}
EXPORT const char* fake_mbrola_database(void) { return F().database.c_str(); }
EXPORT int fake_mbrola_no_error(void) { return F().no_error; }
