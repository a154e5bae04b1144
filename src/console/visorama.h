// visorama: screen review. Lets the user explore every cell of the console by
// character, word, field, line and screen, search it and copy it, hearing each
// step. The review starts at the console cursor and ends with Esc, restoring the
// cursor; the screen's contents are never changed.
#pragma once

namespace visorama {

// Runs the review until Esc.
void ScreenReview();

}  // namespace visorama
