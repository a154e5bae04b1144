// Creatable classes by programmatic identifier ("PowerPoint.Application"): a
// server registers a factory under its identifier, and CreateOleObject makes a
// new object of the class. Identifiers are compared without regard to letter
// case, as the registry compares them.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "automation/dispatch.h"

namespace automation {

using ClassFactory = std::function<ComPtr<IDispatch>()>;

// Registers (or replaces) the class of an identifier.
void RegisterOleClass(std::string_view progId, ClassFactory factory);
void UnregisterOleClass(std::string_view progId);

// A new object of the class. Throws an AutomationError: CO_E_CLASSSTRING for an
// identifier nobody registered, the factory's own error (or E_FAIL when it gives
// nothing) when the object cannot be made.
ComPtr<IDispatch> CreateOleObject(std::string_view progId);

// Forgets every registered class.
void ResetClassRegistryForTests();

}  // namespace automation
