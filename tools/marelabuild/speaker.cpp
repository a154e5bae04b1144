// espeak-ng as the database builder's speaker (see speaker.h).
#include "speaker.h"

#include <espeak-ng/speak_lib.h>

#include <cstring>

namespace marelabuild {

namespace {

// The samples and phoneme events of one Say call arrive through this callback;
// the recording is the call's user data, so no state lives outside the call.
int Collect(short* wav, int count, espeak_EVENT* events) {
  if (!events) return 0;
  auto* out = static_cast<Recording*>(events->user_data);
  if (!out) return 0;
  for (espeak_EVENT* e = events; e->type != espeakEVENT_LIST_TERMINATED; ++e) {
    if (e->type != espeakEVENT_PHONEME) continue;
    char name[sizeof e->id.string + 1] = {};
    std::memcpy(name, e->id.string, sizeof e->id.string);
    out->phonemes.push_back({name, static_cast<std::size_t>(e->sample < 0 ? 0 : e->sample)});
  }
  if (wav && count > 0) out->samples.insert(out->samples.end(), wav, wav + count);
  return 0;
}

}  // namespace

Speaker::Speaker(int words_per_minute) {
  rate_ = espeak_Initialize(AUDIO_OUTPUT_SYNCHRONOUS, 0, nullptr, espeakINITIALIZE_PHONEME_EVENTS);
  if (rate_ <= 0 || espeak_SetVoiceByName("pt-br") != EE_OK) {
    if (rate_ > 0) espeak_Terminate();
    rate_ = 0;
    return;
  }
  espeak_SetSynthCallback(Collect);
  espeak_SetParameter(espeakRATE, words_per_minute, 0);
  espeak_SetParameter(espeakRANGE, 0, 0);
}

Speaker::~Speaker() {
  if (rate_ > 0) espeak_Terminate();
}

Recording Speaker::Say(const std::string& text) {
  Recording out;
  if (!ok()) return out;
  espeak_Synth(text.c_str(), text.size() + 1, 0, POS_CHARACTER, 0, espeakCHARS_UTF8 | espeakPHONEMES, nullptr, &out);
  espeak_Synchronize();
  return out;
}

}  // namespace marelabuild
