// The builder's speaker: espeak-ng's Brazilian Portuguese voice, synchronous,
// its 16-bit output at its own rate (22050 Hz) collected in memory.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace voicebuild {

class Speaker {
 public:
  // Opens espeak-ng with the "pt-br" voice; ok() tells whether that worked.
  Speaker();
  ~Speaker();
  Speaker(const Speaker&) = delete;
  Speaker& operator=(const Speaker&) = delete;

  bool ok() const { return rate_ == 22050; }
  int rate() const { return rate_; }

  // Words per minute, and a flat pitch (no intonation) or the voice's own.
  void SetRate(int words_per_minute);
  void SetFlatPitch(bool flat);

  // Speaks UTF-8 text; "[[...]]" holds phonemes in the speaker's notation.
  std::vector<std::int16_t> Say(const std::string& text);

 private:
  int rate_ = 0;
};

}  // namespace voicebuild
