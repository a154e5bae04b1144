// Tests of creatable classes by programmatic identifier.
#include "automation/class_registry.h"

#include <gtest/gtest.h>

#include "automation/late_bound.h"
#include "sample_object.h"

namespace automation {
namespace {

// Checks that a class registered under a programmatic identifier can be created in any letter
// case, and that unknown, unregistered or null-producing classes raise the right AutomationError
// code. Registrations outlast a test body, so TearDown clears them before the next test.
class ClassRegistryTest : public ::testing::Test {
 protected:
  void TearDown() override { ResetClassRegistryForTests(); }
};

// Turns the raised error into a value to compare; S_OK means that nothing was thrown.
HRESULT CreationError(std::string_view progId) {
  try {
    CreateOleObject(progId);
  } catch (const AutomationError& e) {
    return e.Code();
  }
  return S_OK;
}

TEST_F(ClassRegistryTest, CreatesANewObjectByIdentifierIgnoringCase) {
  RegisterOleClass("Sample.Application", [] { return ComPtr<IDispatch>(MakeObject<SampleObject>()); });
  const ComPtr<IDispatch> first = CreateOleObject("sample.APPLICATION");
  const ComPtr<IDispatch> second = CreateOleObject("Sample.Application");
  ASSERT_TRUE(first);
  EXPECT_NE(first.Get(), second.Get());
  // Renaming the first object while the second keeps its default name shows that the factory ran
  // twice.
  Put(first, "Name", "um");
  EXPECT_EQ(Get(second, "Name").AsText(), "Apresentação"_cp1252);
}

TEST_F(ClassRegistryTest, UnknownOrFailingClassesRaise) {
  RegisterOleClass("Empty.Factory", [] { return ComPtr<IDispatch>(); });
  RegisterOleClass("Gone.Application", [] { return ComPtr<IDispatch>(MakeObject<SampleObject>()); });
  UnregisterOleClass("GONE.application");
  EXPECT_EQ(CreationError("PowerPoint.Application"), CO_E_CLASSSTRING);
  EXPECT_EQ(CreationError("Gone.Application"), CO_E_CLASSSTRING);
  // The lookup succeeds here; it is the factory's null pointer that gives E_FAIL.
  EXPECT_EQ(CreationError("Empty.Factory"), E_FAIL);
}

}  // namespace
}  // namespace automation
