/*
 * Holds the run's single rule table. fileRuleCount counts the slots before the first '+'
 * predecessor, or all slots when no slot has one.
 */
#include "lsystem/rule_table.h"

namespace arborist {

RuleTable ruleTable;

int fileRuleCount() {
    int count = 0;
    while (count < ruleTable.ruleCount && predecessorOf(count) != '+') {
        ++count;
    }
    return count;
}

}  // namespace arborist
