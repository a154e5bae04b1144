// Tests of identifiers in their registry form.
#include "automation/guid.h"

#include <gtest/gtest.h>

namespace automation {
namespace {

// Checks that identifiers convert to and from the registry form: output is upper case in braces,
// while input may be lower case and may leave both braces out.
TEST(Guid, ReadsAndWritesTheRegistryForm) {
  EXPECT_EQ(GuidToString(IID_IDispatch), "{00020400-0000-0000-C000-000000000046}");
  EXPECT_EQ(ParseGuid("{B196B284-BAB4-101A-B69C-00AA00341D07}"), IID_IConnectionPointContainer);
  EXPECT_EQ(ParseGuid("b196b286-bab4-101a-b69c-00aa00341d07"), IID_IConnectionPoint);
  EXPECT_EQ(ParseGuid(GuidToString(IID_IProvideClassInfo)), IID_IProvideClassInfo);
  // In turn: empty, closing brace missing, G as a hex digit, plus in place of a hyphen, one digit
  // too many.
  for (const char* bad : {"", "{00020400-0000-0000-C000-000000000046",
                          "00020400-0000-0000-C000-00000000004G", "00020400+0000-0000-C000-000000000046",
                          "{00020400-0000-0000-C000-0000000000461}"}) {
    EXPECT_FALSE(ParseGuid(bad)) << bad;
  }
  EXPECT_TRUE(IsNullGuid(GUID{}));
  EXPECT_FALSE(IsNullGuid(IID_IUnknown));
}

}  // namespace
}  // namespace automation
