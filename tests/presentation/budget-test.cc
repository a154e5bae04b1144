// The budget of one deck: text cut where the allowance ends, shapes counted, and
// the note that something was left out.
#include "presentation/budget.h"

#include <gtest/gtest.h>

namespace {

using presentation::ReadLimits;
using presentation::detail::Budget;

// Spends small allowances until they run out and checks that the budget then cuts, notes the
// omission and stops further slides.
TEST(Budget, TextIsCutWhereTheAllowanceEnds) {
  ReadLimits limits;
  limits.max_text_bytes = 10;
  Budget budget(limits);
  std::string out;
  budget.AppendText(out, "abcd");
  budget.AppendRepeated(out, 3, ' ');
  EXPECT_FALSE(budget.omitted());
  EXPECT_TRUE(budget.MayReadAnotherSlide());
  // "abcd" and three spaces took 7 of the 10 bytes, so 3 remain and "efgh" loses its last letter.
  budget.AppendText(out, "efgh");
  EXPECT_EQ(out, "abcd   efg");
  EXPECT_TRUE(budget.omitted());
  budget.AppendRepeated(out, 1000, ' ');
  EXPECT_EQ(budget.Text("more"), "");
  EXPECT_EQ(out, "abcd   efg");
  EXPECT_FALSE(budget.MayReadAnotherSlide());
}

TEST(Budget, ShapesAndTimeOfTheDeck) {
  ReadLimits limits;
  limits.max_shapes = 2;
  Budget shapes(limits);
  EXPECT_TRUE(shapes.TakeShape());
  EXPECT_TRUE(shapes.TakeShape());
  EXPECT_FALSE(shapes.omitted());
  EXPECT_FALSE(shapes.TakeShape());
  EXPECT_TRUE(shapes.omitted());
  EXPECT_FALSE(shapes.MayReadAnotherSlide());

  ReadLimits no_time;
  // An allowance of 0 is used up from the start; the refused slide itself sets the omission note.
  no_time.max_read_ms = 0;
  Budget time(no_time);
  EXPECT_FALSE(time.MayReadAnotherSlide());
  EXPECT_TRUE(time.omitted());
}

}  // namespace
