// The rewriting rules of a run: the rules of the ls file first, then one identity
// rule for each turtle symbol, so that rewriting keeps those symbols unchanged.
#pragma once

#include <cstdint>

namespace arborist {

constexpr int kRuleSlots = 200;
constexpr int kRuleTextSize = 500;          // a rule text holds at most 499 characters
constexpr int kMaxRuleLength = kRuleTextSize - 1;
constexpr int kMaxRuleLines = 150;

// The identity rules, in slot order. '+' comes first, so it ends the file rules when the
// file has no rule for '+'; '_' comes last and rewrites every symbol that has no rule.
constexpr char kIdentitySymbols[] = "+-&^<>%|!?:;'\"c[]{}FftxywsgZz*$~.1234567890()_";
constexpr int kIdentityRuleCount = sizeof kIdentitySymbols - 1;
static_assert(kIdentityRuleCount == 46);

struct RuleTable {
    char rules[kRuleSlots][kRuleTextSize] = {};
    int16_t ruleCount = 0;
    int16_t successorLength[kRuleSlots] = {};
    bool fractionalWrap[kRuleSlots] = {};
};
extern RuleTable ruleTable;

inline char predecessorOf(int slot) { return ruleTable.rules[slot][0]; }
inline const char* successorOf(int slot) { return ruleTable.rules[slot] + 2; }

// The file rules end at the first slot whose predecessor is '+'.
int fileRuleCount();

}  // namespace arborist
