/*
 * Tests the expansion of the axiom by the rule table, generation by generation. Each test writes
 * an ls file with readLs, reads it as the run would, then calls rewriteLString or expandLString
 * and checks workingBuffers.lString, the printed size line and the returned outcome. Fixed cases
 * cover whole and fractional depths, symbols without rules, duplicate rules and the size limit. A
 * randomised test then compares the expansion with referenceRewrite, a one-symbol-at-a-time model
 * that uses the same rule table and run settings.
 */
#include "lsystem/rewriting.h"

#include "driver/run_settings.h"
#include "driver/working_buffers.h"
#include "lsystem/ls_reader.h"
#include "lsystem/rule_table.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace arborist {
namespace {

using testing::CommandLine;

// The depth is kept as text so fractional depths such as "1.5" are written exactly as given.
struct LsText {
    std::string depth;
    std::string axiom;
    std::vector<std::string> rules;
};

// Writes the ls file into the scratch directory and reads it as the run would.
void readLs(const testing::ScratchDirectory& scratch, const LsText& ls,
            const std::vector<std::string>& options = {}) {
    // The angle and step lines are always 90 and 10; only the depth, axiom and rules vary between
    // tests.
    std::string text = ls.depth + "\n90\n10\n" + ls.axiom + "\n";
    for (const std::string& rule : ls.rules) {
        text += rule + "\n";
    }
    testing::writeFile(scratch.file("case.ls"), text + "@\n");
    std::vector<std::string> words{"arborist"};
    words.insert(words.end(), options.begin(), options.end());
    words.push_back(scratch.file("case"));
    static std::unique_ptr<CommandLine> commandLine;
    commandLine = std::make_unique<CommandLine>(words);
    testing::startRun(*commandLine);
    // The string size is set straight from the -S value in kilobytes, so "-S 4096" gives 4194304
    // bytes. "-S" must be followed by a value.
    if (const auto size = std::find(options.begin(), options.end(), "-S"); size != options.end()) {
        runSettings.stringSize = std::stol(*(size + 1)) * 1024;
    }
    testing::captureOutput(readLsFile);
}

std::string rewrite() {
    return testing::captureOutput(rewriteLString);
}

// --- rewrites correctly ---

TEST(Rewriting, WholeAndFractionalDepths) {
    testing::ScratchDirectory scratch;
    const std::vector<std::string> rules{"A=F[+A][-A]", "F=FF"};
    readLs(scratch, {"1", "A", rules});
    rewrite();
    EXPECT_STREQ(workingBuffers.lString, "F[+A][-A]");
    readLs(scratch, {"2", "A", rules});
    // Two generations of A give "F[+A][-A]", then F doubles and each A expands again: 2 + 2 × 12 =
    // 26 characters.
    EXPECT_EQ(rewrite(), "\r100%\r\r    \rSize of string : 26 chars \n");
    EXPECT_STREQ(workingBuffers.lString, "FF[+F[+A][-A]][-F[+A][-A]]");
    readLs(scratch, {"1.5", "A", rules});
    rewrite();
    // In the last, fractional generation the successor of A is enclosed in '@' while that of F is
    // not, so the wrapping is chosen per rule.
    EXPECT_STREQ(workingBuffers.lString, "FF[+@F[+A][-A]@][-@F[+A][-A]@]");
}

TEST(Rewriting, AOneGenerationFractionalDepthWrapsAtOnce) {
    testing::ScratchDirectory scratch;
    readLs(scratch, {"0.5", "AF", {"A=FA", "F=FF", "+=X"}});
    rewrite();
    // With depth 0.5 the single generation is also the last, so it wraps at once; the '+' rule
    // never applies because the axiom holds no '+'.
    EXPECT_STREQ(workingBuffers.lString, "@FA@FF");
}

TEST(Rewriting, NoGenerationLeavesTheAxiom) {
    testing::ScratchDirectory scratch;
    readLs(scratch, {"0", "A+B", {"A=FF"}});
    // No generation runs, so only the size line is printed, without the progress text.
    EXPECT_EQ(rewrite(), "\r    \rSize of string : 3 chars \n");
    EXPECT_STREQ(workingBuffers.lString, "A+B");
}

TEST(Rewriting, SymbolsWithoutARuleBecomeUnderscores) {
    testing::ScratchDirectory scratch;
    readLs(scratch, {"1", "AF(1.5)Q", {}});
    rewrite();
    // A and Q have no rule and become '_', while F and the parameter text "(1.5)" are copied
    // unchanged.
    EXPECT_STREQ(workingBuffers.lString, "_F(1.5)_");
}

TEST(Rewriting, TheFirstOfSeveralRulesWins) {
    testing::ScratchDirectory scratch;
    readLs(scratch, {"1", "AA", {"A=B", "A=C"}});
    rewrite();
    EXPECT_STREQ(workingBuffers.lString, "BB");
}

TEST(Rewriting, RuleForASymbolBeforeAParameterReplacesTheSymbolAlone) {
    testing::ScratchDirectory scratch;
    readLs(scratch, {"1", "F(1.5)", {"F=FF"}});
    rewrite();
    EXPECT_STREQ(workingBuffers.lString, "FF(1.5)");
}

TEST(Rewriting, StopsAtTheSizeLimitAndReportsTheStringIncomplete) {
    testing::ScratchDirectory scratch;
    readLs(scratch, {"21", "F", {"F=FF"}});
    const std::string printed = rewrite();
    // F=FF doubles the string, so 21 generations would need 2^21 = 2097152 characters; the default
    // size stops it short at 2097140.
    EXPECT_NE(printed.find("Size of string : 2097140 chars (incomplete)\n"), std::string::npos);
    EXPECT_EQ(std::strlen(workingBuffers.lString), 2097140u);
    // A larger string size holds the whole 21st generation.
    readLs(scratch, {"21", "F", {"F=FF"}}, {"-S", "4096"});
    EXPECT_NE(rewrite().find("Size of string : 2097152 chars \n"), std::string::npos);
}

// --- agrees with the plain one-symbol-at-a-time definition ---

std::string referenceRewrite(const std::string& axiom, int64_t stringSize, bool& incomplete) {
    // Maps each first character of a rule to its slot. A symbol with no rule falls to the last
    // slot, ruleCount - 1.
    std::array<int, 256> slotOf;
    slotOf.fill(ruleTable.ruleCount - 1);
    // Walking the slots downward lets the lowest slot overwrite the others, so the first of
    // several rules for a symbol wins.
    for (int slot = ruleTable.ruleCount - 1; slot >= 0; --slot) {
        slotOf[static_cast<unsigned char>(ruleTable.rules[slot][0])] = slot;
    }
    // The string stops growing 10 characters before the buffer size: a symbol whose successor
    // would bring the running total to the limit ends the expansion.
    const int64_t limit = stringSize - 10;
    std::string current = axiom;
    incomplete = false;
    for (int g = 0; g < runSettings.generationCount && !incomplete; ++g) {
        // Only the last generation wraps, and only when the depth had a fractional part.
        const bool wrapping = g == runSettings.generationCount - 1 && runSettings.fractionalGeneration;
        std::string next;
        int64_t total = 0;
        for (const char symbol : current) {
            const int slot = slotOf[static_cast<unsigned char>(symbol)];
            const bool wrap = wrapping && ruleTable.fractionalWrap[slot];
            // A wrapped successor costs two more characters for its '@' pair: "A=F[+A]" adds 5, or
            // 7 when wrapped.
            total += ruleTable.successorLength[slot] + (wrap ? 2 : 0);
            // The symbol that reaches the limit is dropped along with the rest of the generation,
            // and the partial text becomes the result.
            if (total >= limit) {
                incomplete = true;
                break;
            }
            // Skipping the predecessor and '=' leaves the successor text.
            const std::string successor = ruleTable.rules[slot] + 2;
            next += wrap ? "@" + successor + "@" : successor;
        }
        current = next;
    }
    return current;
}

TEST(Rewriting, AgreesWithTheSymbolBySymbolDefinitionOnRandomRuleSets) {
    testing::ScratchDirectory scratch;
    // A fixed seed makes the 300 rounds the same on every run, so a failing round number can be
    // reproduced.
    std::mt19937 random(20261215);
    const std::string alphabet = "ABCFfZz+-[]X(1)_";
    auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
    auto word = [&](int maxLength) {
        std::string text;
        for (int i = pick(maxLength + 1); i > 0; --i) {
            text += alphabet[static_cast<std::size_t>(pick(static_cast<int>(alphabet.size())))];
        }
        return text;
    };
    for (int round = 0; round < 300; ++round) {
        LsText ls;
        // Depths run from 0 to 6, each possibly with ".5", so whole and fractional expansions are
        // both covered.
        ls.depth = std::to_string(pick(7)) + (pick(2) ? ".5" : "");
        ls.axiom = word(12);
        for (int r = pick(5); r > 0; --r) {
            // Successors are usually at most 6 symbols long, in a third of rules up to 40. A
            // quarter are replaced by a run of up to 29 F's.
            std::string successor = word(pick(3) == 0 ? 40 : 6);
            if (pick(4) == 0) {
                successor = std::string(static_cast<std::size_t>(pick(30)), 'F');  // long uniform runs
            }
            ls.rules.push_back(std::string(1, "ABCFfXZ"[pick(7)]) + "=" + successor);
        }
        // Sizes of 1 to 3 kilobytes are small enough that many rounds hit the limit and report the
        // string incomplete.
        const std::string size = std::to_string(1 + pick(3));
        readLs(scratch, ls, {"-S", size});
        bool expectedIncomplete = false;
        const std::string expected =
            referenceRewrite(ls.axiom, runSettings.stringSize, expectedIncomplete);
        const RewriteOutcome outcome = [] {
            RewriteOutcome result;
            testing::captureOutput([&] { result = expandLString(); });
            return result;
        }();
        // ASSERT stops at the first round that disagrees, so only that round's number is reported.
        ASSERT_EQ(std::string(workingBuffers.lString), expected) << "round " << round;
        ASSERT_EQ(outcome.incomplete, expectedIncomplete) << "round " << round;
        ASSERT_EQ(outcome.length, static_cast<int64_t>(expected.size()));
    }
}

}  // namespace
}  // namespace arborist
