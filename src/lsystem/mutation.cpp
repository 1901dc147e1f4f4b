/*
 * Mutates the file rules, the slots before the first '+' slot, in place, and saves the result as
 * an ls file. mutateRules draws one of six outcomes: symbol replacement takes two of them, and
 * insertion, appending and the two kinds of flip take one each. Each edit changes one rule text in
 * ruleTable and, when the length changes, its successorLength. Edits that would overflow a slot,
 * or that find no match, change nothing. saveMutationFile writes the header, the L-string and the
 * file rules in the layout readLsFile reads, ending with '@'.
 */
#include "lsystem/mutation.h"

#include "driver/console.h"
#include "driver/run_settings.h"
#include "driver/working_buffers.h"
#include "distributions/random.h"
#include "lsystem/rule_table.h"
#include "output/atomic_output.h"
#include "output/output_paths.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace arborist {

namespace {

// Bounds each search, so a rule set with nothing to change ends without an edit.
constexpr int kSearchTries = 1000;

struct SymbolFlip {
    char from;
    char to;
};

// Every pair appears in both directions, so a later flip can undo an earlier one.
constexpr SymbolFlip kOrientationFlips[] = {
    {'+', '-'}, {'-', '+'}, {'&', '^'}, {'^', '&'}, {'>', '<'},  {'<', '>'},
    {'|', '%'}, {'%', '|'}, {':', ';'}, {';', ':'}, {'\'', '"'}, {'"', '\''},
};
constexpr SymbolFlip kSegmentFlips[] = {
    {'F', 'Z'}, {'Z', 'F'}, {'f', 'z'}, {'z', 'f'}, {'!', '?'}, {'?', '!'},
};

int ruleLength(int slot) {
    return static_cast<int>(std::strlen(ruleTable.rules[slot]));
}

void updateSuccessorLength(int slot) {
    ruleTable.successorLength[slot] = static_cast<int16_t>(ruleLength(slot) - 2);
}

// Only slot 0 is compared with the others: any different predecessor proves that two exist.
bool hasTwoPredecessors(int fileRules) {
    for (int slot = 1; slot < fileRules; ++slot) {
        if (predecessorOf(slot) != predecessorOf(0)) {
            return true;
        }
    }
    return false;
}

// Each character of a drawn successor gets a drawn pair; the first match is flipped.
template <std::size_t N>
void flipSymbol(int fileRules, const SymbolFlip (&flips)[N]) {
    // A character matches only when the drawn pair's source equals it, so the scan may pass
    // several flippable characters before one is flipped. After 1000 drawn rules without a flip,
    // nothing changes.
    for (int tries = 0; tries < kSearchTries; ++tries) {
        for (char* c = ruleTable.rules[randomIndex(fileRules)] + 2; *c != '\0'; ++c) {
            const SymbolFlip& flip = flips[randomIndex(static_cast<int>(N))];
            if (*c == flip.from) {
                *c = flip.to;
                return;
            }
        }
    }
}

}  // namespace

// Turns the first occurrence of one rule's predecessor, in some successor, into another's.
void replaceSymbol(int fileRules) {
    if (!hasTwoPredecessors(fileRules)) {
        return;  // no pair of different predecessors exists: the pair draw could never end
    }
    int a = 0;
    int b = 0;
    // This loop ends because hasTwoPredecessors already found a differing pair.
    do {
        a = randomIndex(fileRules);
        b = randomIndex(fileRules);
    } while (predecessorOf(a) == predecessorOf(b));
    const char from = predecessorOf(a);
    const char to = predecessorOf(b);
    for (int tries = 0; tries < kSearchTries; ++tries) {
        // strchr finds the first occurrence in the drawn successor; a successor without the symbol
        // costs one try.
        char* successor = ruleTable.rules[randomIndex(fileRules)] + 2;
        if (char* found = std::strchr(successor, from); found != nullptr) {
            *found = to;
            return;
        }
    }
}

void insertBranch(int fileRules) {
    const char symbol = predecessorOf(randomIndex(fileRules));
    const int slot = randomIndex(fileRules);
    const auto r = static_cast<float>(uniformRandom());
    const int length = ruleLength(slot);
    // The position is a fraction of the whole rule, raised to 2 so the branch goes after "P=". For
    // "F=FF" (length 4) and r of 0.5 it is 2, giving "F=[X]FF".
    int position = static_cast<int>(static_cast<float>(length) * r);
    if (position < 2) {
        position = 2;
    }
    // With three more characters the rule must stay within kMaxRuleLength, 499.
    if (length + 3 > kMaxRuleLength) {
        return;  // the rule would no longer fit its slot
    }
    char* rule = ruleTable.rules[slot];
    // Moves the tail, with its terminator, three places right to open the gap.
    std::memmove(rule + position + 3, rule + position, static_cast<std::size_t>(length - position + 1));
    rule[position] = '[';
    rule[position + 1] = symbol;
    rule[position + 2] = ']';
    updateSuccessorLength(slot);
}

void appendSymbol(int fileRules) {
    // The appended symbol is always some file rule's predecessor.
    const char symbol = predecessorOf(randomIndex(fileRules));
    const int slot = randomIndex(fileRules);
    const int length = ruleLength(slot);
    if (length + 1 > kMaxRuleLength) {
        return;
    }
    ruleTable.rules[slot][length] = symbol;
    ruleTable.rules[slot][length + 1] = '\0';
    updateSuccessorLength(slot);
}

void flipOrientationCommand(int fileRules) {
    flipSymbol(fileRules, kOrientationFlips);
}

void flipSegmentCommand(int fileRules) {
    flipSymbol(fileRules, kSegmentFlips);
}

void mutateRules() {
    const int fileRules = fileRuleCount();
    // The draw is made before the empty check, so one random value is used even when there are no
    // file rules.
    const int operatorDraw = randomIndex(6);
    if (fileRules == 0) {
        return;
    }
    switch (operatorDraw) {
        case 0:
        case 2: replaceSymbol(fileRules); break;
        case 1: insertBranch(fileRules); break;
        case 3: appendSymbol(fileRules); break;
        case 4: flipOrientationCommand(fileRules); break;
        default: flipSegmentCommand(fileRules); break;
    }
}

void saveMutationFile() {
    const std::string path = runFilePath(RunFile::MutationFile);
    std::FILE* file = createOutputFile(path, "Cannot write file");
    printMessage("Saving ls file : %s\n", path.c_str());
    const RunSettings& s = runSettings;
    // The generation count is written, not the depth that was read: a depth of 3.5 was stored as 4
    // generations and is saved as 4.
    std::fprintf(file, "%d\n", s.generationCount);
    // Radians and the fraction go back to degrees and percent, the units readLsFile expects.
    std::fprintf(file, "%g\n", s.angle / 3.141592654 * 180.0);
    std::fprintf(file, "%g\n", s.thickness * 100.0);
    std::fprintf(file, "%s\n", workingBuffers.lString);
    const int fileRules = fileRuleCount();
    for (int slot = 0; slot < fileRules; ++slot) {
        std::fprintf(file, "%s\n", ruleTable.rules[slot]);
    }
    // The '@' line ends the rules for readRules.
    std::fputs("@\n", file);
    commitOutputFile(file);
}

}  // namespace arborist
