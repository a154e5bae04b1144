#include "console/visorama.h"

namespace visorama {

void ScreenReview() {}

}  // namespace visorama
