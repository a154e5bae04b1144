// The translator's state, shared by the files of the unit only.
#pragma once

#include <string>
#include <vector>

#include "synth/txtradut.h"

namespace txTradut::detail {

struct TranslatorState {
  Rule* chains[kChainCount] = {};
  Rule* chain_tails[kChainCount] = {};  // last rule of each chain, where the next one is linked
  std::vector<palavra_alias> exceptions;  // entry n is exceptions[n - 1]
  std::string word;                       // WordBuffer
  int vowel_count = 0;
  bool accent_flag = false;
};

TranslatorState& S();

// Upper case of a to z only; every other byte stays as it is.
inline unsigned char UpperAscii(unsigned char c) { return (c >= 'a' && c <= 'z') ? c - 32 : c; }
inline unsigned char LowerAscii(unsigned char c) { return (c >= 'A' && c <= 'Z') ? c + 32 : c; }

// True when `rule` matches the word at 0-based index `at`.
bool RuleMatches(const Rule& rule, std::string_view word, std::size_t at);

}  // namespace txTradut::detail
