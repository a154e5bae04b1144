// The diphone synthesizer library through its C entry points, as the engine
// driver calls it (write a line, read what is ready, flush at the end), on a
// synthetic database: synthesis speed in times real time on one core over a
// long phoneme text, and the time from the first line to the first samples.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>
#include <vector>

#include "mbrola/synthetic_db.h"
#include "mbrola/talixa_mbrola.h"

namespace {

std::string Database() {
  static const std::string path = [] {
    const std::string dir = std::filesystem::temp_directory_path().string() + "/talixa-mbrola-bench";
    std::filesystem::create_directories(dir);
    synthetic_db::Write(dir + "/db");
    return dir + "/db";
  }();
  return path;
}

// Word-like runs of phonemes with pitch targets, pauses between phrases, as
// the prosody stage writes them.
std::vector<std::string> Text(int phonemes, double& total_ms) {
  const char* names[] = {"a", "s", "i", "a", "i", "s", "a"};
  std::vector<std::string> lines = {"_ 50\r\n"};
  total_ms = 50;
  for (int i = 0; i < phonemes; ++i) {
    if (i % 40 == 39) {
      lines.push_back(";frase\r\n");
      lines.push_back("_ 200\r\n");
      total_ms += 200;
      continue;
    }
    const int ms = 60 + (i * 17) % 70;
    std::string line = std::string(names[i % 7]) + " " + std::to_string(ms);
    if (i % 3 == 0) line += " 50 " + std::to_string(180 + (i * 13) % 80);
    lines.push_back(line + "\r\n");
    total_ms += ms;
  }
  return lines;
}

void BM_MbrolaSynthesis(benchmark::State& state) {
  std::string db = Database();
  if (init_MBR(db.data()) < 0) {
    state.SkipWithError("the synthetic database cannot be opened");
    return;
  }
  setNoError_MBR(1);
  double total_ms = 0;
  std::vector<std::string> lines = Text(static_cast<int>(state.range(0)), total_ms);
  std::vector<short> buffer(16000);
  std::int64_t samples = 0;
  for (auto _ : state) {
    reset_MBR();
    for (std::string& line : lines) {
      write_MBR(line.data());
      for (int n; (n = read_MBR(buffer.data(), 16000)) > 0;) samples += n;
    }
    flush_MBR();
    for (int n; (n = read_MBR(buffer.data(), 16000)) > 0;) samples += n;
  }
  // Seconds of speech made per second of running: times real time.
  state.counters["x_realtime"] = benchmark::Counter(static_cast<double>(samples) / 16000.0, benchmark::Counter::kIsRate);
  state.counters["speech_s"] = total_ms / 1000.0;
  close_MBR();
}
BENCHMARK(BM_MbrolaSynthesis)->Arg(2000)->Unit(benchmark::kMillisecond);

// From reset to the first samples of a text: the lines are written one by one
// and read after each, as the driver does, until samples come.
void BM_MbrolaFirstSound(benchmark::State& state) {
  std::string db = Database();
  if (init_MBR(db.data()) < 0) {
    state.SkipWithError("the synthetic database cannot be opened");
    return;
  }
  setNoError_MBR(1);
  double total_ms = 0;
  std::vector<std::string> lines = Text(400, total_ms);
  std::vector<short> buffer(16000);
  std::int64_t lines_needed = 0;
  for (auto _ : state) {
    reset_MBR();
    int got = 0;
    std::size_t i = 0;
    while (got <= 0 && i < lines.size()) {
      write_MBR(lines[i++].data());
      got = read_MBR(buffer.data(), 16000);
    }
    lines_needed += static_cast<std::int64_t>(i);
    benchmark::DoNotOptimize(got);
  }
  state.counters["lines_to_first_sound"] = benchmark::Counter(static_cast<double>(lines_needed), benchmark::Counter::kAvgIterations);
  close_MBR();
}
BENCHMARK(BM_MbrolaFirstSound)->Unit(benchmark::kMicrosecond);

}  // namespace
