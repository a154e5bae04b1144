// A small server object for the automation layer's tests: a property, an indexed
// property, methods with several and optional arguments, a method that writes a
// text argument back, and a method that fails.
#pragma once

#include <string>
#include <vector>

#include "automation/automation.h"
#include "platform/cp1252_literal.h"

namespace automation {

using namespace platform::literals;

class SampleObject : public DispatchObject<> {
 public:
  static constexpr DISPID kName = 1;
  static constexpr DISPID kJoin = 2;
  static constexpr DISPID kItem = 3;
  static constexpr DISPID kRename = 4;
  static constexpr DISPID kFail = 5;
  static constexpr DISPID kCount = 6;
  static constexpr DISPID kChild = 7;
  static constexpr DISPID kTitle = 8;

  SampleObject() {
    Members()
        .Property("Name", kName, [this](Arguments) { return Variant(name); },
                  [this](Arguments, const Variant& v) { name = v.AsText(); })
        // Its arguments joined with '|', in the order received.
        .Method("Join", kJoin, {1, 2},
                [](Arguments args) {
                  std::string joined;
                  for (std::size_t i = 0; i < args.size(); ++i) {
                    joined += (i ? "|" : "") + args[i].AsText();
                  }
                  return Variant(joined);
                })
        .Property("Item", kItem, [this](Arguments args) { return Variant(items.at(args[0].AsInteger() - 1)); },
                  [this](Arguments args, const Variant& v) { items.at(args[0].AsInteger() - 1) = v.AsText(); },
                  1)
        .Method("Rename", kRename, 1,
                [](Arguments args) {
                  if (std::string* text = args[0].TextTarget()) *text = "novo " + *text;
                  return Variant();
                })
        .Method("Fail", kFail, 0,
                [](Arguments) -> Variant { throw AutomationError(E_INVALIDARG, std::string("Índice inválido"_cp1252)); })
        .Property("Count", kCount, [this](Arguments) { return Variant(static_cast<std::int32_t>(items.size())); })
        .Property("Child", kChild, [this](Arguments) { return Variant(child.Get()); })
        .Property(std::string("Título"_cp1252), kTitle, [this](Arguments) { return Variant(name); });
  }

  std::string name{"Apresentação"_cp1252};
  std::vector<std::string> items = {"um", "dois", std::string("três"_cp1252)};
  ComPtr<IDispatch> child;
};

}  // namespace automation
