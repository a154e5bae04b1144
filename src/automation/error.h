// The automation error: what late-bound calls and variant conversions throw when
// they fail, carrying the result code and a message (CP1252).
#pragma once

#include <stdexcept>
#include <string>

#include "automation/hresult.h"

namespace automation {

class AutomationError : public std::runtime_error {
 public:
  AutomationError(HRESULT code, const std::string& message)
      : std::runtime_error(message), code_(code) {}
  explicit AutomationError(HRESULT code) : AutomationError(code, ResultText(code)) {}
  HRESULT Code() const { return code_; }

 private:
  HRESULT code_;
};

}  // namespace automation
