// The builder's speaker: espeak-ng's Brazilian Portuguese voice in-process,
// synchronous, monotone (pitch range 0) at a fixed rate, its 16-bit output at
// its own rate collected in memory with where each phoneme begins. One speaker
// a process: espeak-ng hangs when started again after it ends. Its output
// depends on what it said before (it keeps state from one call to the next), so
// the same calls in the same order give the same samples.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace marelabuild {

struct PhonemeStart {
  std::string name;         // espeak-ng's phoneme name: "n^"
  std::size_t sample = 0;   // first sample of the phoneme in the recording
};

struct Recording {
  std::vector<std::int16_t> samples;
  std::vector<PhonemeStart> phonemes;
};

class Speaker {
 public:
  // Opens espeak-ng with the "pt-br" voice and phoneme events; ok() tells
  // whether that worked.
  explicit Speaker(int words_per_minute);
  ~Speaker();
  Speaker(const Speaker&) = delete;
  Speaker& operator=(const Speaker&) = delete;

  bool ok() const { return rate_ > 0; }
  int rate() const { return rate_; }

  // Says "[[...]]" phonemes (or UTF-8 text).
  Recording Say(const std::string& text);

 private:
  int rate_ = 0;
};

}  // namespace marelabuild
