// The engines the selector dispatches to on Linux, as operation tables: SAPI 4
// over espeak-ng, SAPI 5 over Speech Dispatcher, SAPI 5.4 over espeak-ng.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engines/txsapglb.h"

namespace txsapglb {

extern const Engine kSapi4Engine;
extern const Engine kSapi5Engine;
extern const Engine kSapi54Engine;

// The voices a user can choose for an engine type ("SERVFALA" "VOZ" is the
// number, from 1): false, with the reason, when the engine cannot start.
struct VoiceChoice {
  std::int32_t number;
  std::string name;      // UTF-8, as the platform names it
  std::string language;
};
bool ListEngineVoices(std::int32_t engine_type, std::vector<VoiceChoice>& voices, std::string& reason);

}  // namespace txsapglb
