// The real engines (SAPI 4, SAPI 5 and SAPI 5.4 over espeak-ng and Speech
// Dispatcher) plugged into the selector as the program plugs them, on a headless
// console, playing into a fake audio device.
#pragma once

#include "engines/linux_engines.h"
#include "engines/txsapglb.h"
#include "engines/txsapi4.h"
#include "engines/txsapi5.h"
#include "sound/audio_device.h"
#include "sound/fake_audio.h"
#include "support/headless_console.h"

namespace real_engines {

inline void Plug(sound::FakeAudio& audio) {
  test_support::StartHeadlessConsole();
  sound::UseAudioForTests(&audio);
  txsapglb::ResetSelectorForTests();
  txsapglb::RegisterEngine(txsapglb::EngineKind::Sapi4, &txsapglb::kSapi4Engine);
  txsapglb::RegisterEngine(txsapglb::EngineKind::Sapi5, &txsapglb::kSapi5Engine);
  txsapglb::RegisterEngine(txsapglb::EngineKind::Sapi54, &txsapglb::kSapi54Engine);
  txsapi4::UsePlatformForTests(nullptr);
  txsapi5::UsePlatformsForTests(true, nullptr, nullptr);
  txsapi5::UsePlatformsForTests(false, nullptr, nullptr);
}

}  // namespace real_engines
