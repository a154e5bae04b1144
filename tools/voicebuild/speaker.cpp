// espeak-ng as the builder's speaker (see speaker.h).
#include "speaker.h"

#include <espeak-ng/speak_lib.h>

#include <cstring>

namespace voicebuild {

namespace {

// The samples of one Say call arrive through this callback; the buffer is the
// call's user data, so no state lives outside the call.
int Collect(short* wav, int count, espeak_EVENT* events) {
  if (!wav || count <= 0 || !events) return 0;
  auto* out = static_cast<std::vector<std::int16_t>*>(events->user_data);
  if (out) out->insert(out->end(), wav, wav + count);
  return 0;
}

}  // namespace

Speaker::Speaker() {
  rate_ = espeak_Initialize(AUDIO_OUTPUT_SYNCHRONOUS, 0, nullptr, 0);
  if (rate_ <= 0 || espeak_SetVoiceByName("pt-br") != EE_OK) {
    rate_ = 0;
    return;
  }
  espeak_SetSynthCallback(Collect);
}

Speaker::~Speaker() {
  if (rate_ > 0) espeak_Terminate();
}

void Speaker::SetRate(int words_per_minute) { espeak_SetParameter(espeakRATE, words_per_minute, 0); }

void Speaker::SetFlatPitch(bool flat) { espeak_SetParameter(espeakRANGE, flat ? 0 : 50, 0); }

std::vector<std::int16_t> Speaker::Say(const std::string& text) {
  std::vector<std::int16_t> out;
  if (!ok()) return out;
  espeak_Synth(text.c_str(), text.size() + 1, 0, POS_CHARACTER, 0, espeakCHARS_UTF8 | espeakPHONEMES, nullptr, &out);
  espeak_Synchronize();
  return out;
}

}  // namespace voicebuild
