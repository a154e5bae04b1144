// Test support: speech on the built-in path with no voice and a silent device
// that finishes at once, on a console the test has started; what is heard is
// read back through the audible-event trace.
#pragma once

#include <stdlib.h>

#include <fstream>
#include <string>
#include <vector>

#include "console/txcrt.h"
#include "engines/txsapglb.h"
#include "platform/paths.h"
#include "platform/trace.h"
#include "sound/audio_device.h"
#include "sound/txwav.h"
#include "speech/txwin.h"

namespace test_support {

// Starts the wave unit on "null,fast" and the front end at speed 3 (the default
// pauses), tracing into `trace_file`.
inline void StartQuietSpeech(const std::string& trace_file) {
  sound::StartAudio("null,fast");
  txwav::EndWaveUnit();
  txwav::StartWaveUnit();
  txsapglb::ResetSelectorForTests();
  txwin::ResetFrontEndForTests();
  txwin::StartFrontEndUnit();
  txwin::ApplySynthesizerSettings(3);
  platform::SetTraceFileForTests(trace_file);
}

// Ends speech and the console, and forgets the settings directory.
inline void StopQuietSpeech() {
  platform::SetTraceFileForTests("");
  txwav::EndWaveUnit();
  sound::EndAudio();
  txsapglb::ResetSelectorForTests();
  TxCrt::ResetConsoleForTests();
  unsetenv("TALIXA_WINDIR");
  platform::ResetPathsForTests();
}

// The lines traced since the last call; the trace file starts again empty.
inline std::vector<std::string> TakeTrace(const std::string& trace_file) {
  std::ifstream in(trace_file);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  std::ofstream(trace_file, std::ios::trunc).flush();
  platform::SetTraceFileForTests(trace_file);
  return lines;
}

}  // namespace test_support
