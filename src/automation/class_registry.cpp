// The table of creatable classes, owned by this unit for the life of the program.
#include "automation/class_registry.h"

#include <vector>

#include "automation/error.h"
#include "platform/cp1252.h"

namespace automation {

namespace {

struct RegisteredClass {
  // Keeps the spelling of the first registration; lookups ignore case.
  std::string progId;
  ClassFactory factory;
};

struct ClassRegistry {
  std::vector<RegisteredClass> classes;
};

// Built on first use, so classes can be registered even from another unit's static initialiser.
ClassRegistry& Registry() {
  static ClassRegistry registry;
  return registry;
}

// The pointer goes into the vector: adding or removing a class can invalidate it.
RegisteredClass* Find(std::string_view progId) {
  for (RegisteredClass& c : Registry().classes) {
    if (platform::EqualsIgnoreCaseCp1252(c.progId, progId)) return &c;
  }
  return nullptr;
}

}  // namespace

// Replacing in place keeps one entry per identifier, whatever its case.
void RegisterOleClass(std::string_view progId, ClassFactory factory) {
  if (RegisteredClass* c = Find(progId)) {
    c->factory = std::move(factory);
  } else {
    Registry().classes.push_back({std::string(progId), std::move(factory)});
  }
}

void UnregisterOleClass(std::string_view progId) {
  // An unknown identifier removes nothing.
  std::erase_if(Registry().classes, [progId](const RegisteredClass& c) {
    return platform::EqualsIgnoreCaseCp1252(c.progId, progId);
  });
}

ComPtr<IDispatch> CreateOleObject(std::string_view progId) {
  const RegisteredClass* c = Find(progId);
  if (c == nullptr) {
    throw AutomationError(CO_E_CLASSSTRING, ResultText(CO_E_CLASSSTRING) + " " + std::string(progId));
  }
  // Copied: the factory may register or unregister classes.
  const ClassFactory factory = c->factory;
  // An empty factory is tested first, as calling it would throw std::bad_function_call; it ends as
  // E_FAIL, like a null object. The factory's own exceptions pass through.
  ComPtr<IDispatch> object = factory ? factory() : nullptr;
  if (!object) throw AutomationError(E_FAIL);
  return object;
}

void ResetClassRegistryForTests() { Registry().classes.clear(); }

}  // namespace automation
