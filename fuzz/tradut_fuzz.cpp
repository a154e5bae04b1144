// libFuzzer harness for the translator: the input is split in three by the first
// two NUL bytes into a rules file, an exceptions file and a text; both files are
// loaded and the text (and the rules file itself, as text) translated. Checks that
// the phonetic string starts and ends as a bracketed word.
#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <fstream>
#include <string>
#include <string_view>

#include "synth/txtradut.h"

namespace {

std::string g_rules, g_exceptions;

std::string TempName() {
  char tmpl[] = "/tmp/kelbris-tradut-fuzz-XXXXXX";
  const int fd = mkstemp(tmpl);
  close(fd);
  return tmpl;
}

void Check(const std::string& out) {
  if (!out.empty() && (out.front() != '[' || out.back() != ']')) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static bool ready = (g_rules = TempName(), g_exceptions = TempName(), txTradut::StartTranslatorUnit(), true);
  (void)ready;
  const std::string_view in(reinterpret_cast<const char*>(data), size);
  const std::size_t a = in.find('\0');
  const std::size_t b = a == std::string_view::npos ? a : in.find('\0', a + 1);
  const std::string_view rules = in.substr(0, a);
  const std::string_view exceptions = a == std::string_view::npos ? std::string_view() : in.substr(a + 1, b - a - 1);
  const std::string_view text = b == std::string_view::npos ? rules : in.substr(b + 1);
  std::ofstream(g_rules, std::ios::binary | std::ios::trunc) << rules;
  std::ofstream(g_exceptions, std::ios::binary | std::ios::trunc) << exceptions;
  if (!txTradut::LoadRules(g_rules) || !txTradut::LoadExceptions(g_exceptions)) __builtin_trap();
  if (txTradut::ExceptionCount() > txTradut::kMaxExceptions) __builtin_trap();
  std::string out;
  txTradut::TranslateToPhonemes(text, out);
  Check(out);
  return 0;
}
