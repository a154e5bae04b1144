// The speech front end's state, shared by the files of the unit only.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace txwin::detail {

struct FrontEndState {
  std::int32_t speech_speed = 0;
  bool engine_active = false;
  std::int32_t chosen_engine_type = 4;
  std::string engine_text;  // the last text handed to the outside engine
  bool wait_armed = true;
  bool speech_stopped = false;
  std::string prompt_dir;
  std::string shared_prompt_dir;
  std::int32_t period_pause = 0;
  std::int32_t comma_pause = 0;
  std::int32_t colon_pause = 0;
  std::uint8_t click[44 + 256] = {};  // the Click image; samples set at unit start
};

FrontEndState& S();

// Tells the user, on the console and with the built-in voice, that the outside
// engine is not speaking (`why`, CP1252) and that the built-in voice goes on.
void ReportEngineFallback(std::string_view why);

}  // namespace txwin::detail
