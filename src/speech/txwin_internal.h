// The speech front end's state, shared by the files of the unit only.
#pragma once

#include <cstdint>
#include <string>

namespace txwin::detail {

struct FrontEndState {
  std::int32_t speech_speed = 0;
  bool engine_active = false;
  std::int32_t chosen_engine_type = 4;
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

}  // namespace txwin::detail
