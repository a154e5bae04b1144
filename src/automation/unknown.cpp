// The count of live objects, kept for the tests' leak checks.
#include "automation/unknown.h"

namespace automation {

namespace {
std::size_t& Live() {
  static std::size_t live = 0;
  return live;
}
}  // namespace

std::size_t LiveObjectCount() { return Live(); }

void detail::CountObject(int delta) { Live() += delta; }

}  // namespace automation
