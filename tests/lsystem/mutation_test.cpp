/*
 * Tests the rule-table mutation operators and the writing of mutated rules back to an ls file.
 * Each test first loads a small ls file through readRules, then runs one operator and reads
 * ruleTable afterwards. Where the outcome depends on chance, the test fixes the generator with
 * seedRandom. Some tests try many seeds and collect the distinct results, and one compares
 * generator states to count how many numbers an operator drew. The file tests run saveMutationFile
 * in the scratch directory and check the written text, the reread rules and the fatal messages.
 */
#include "lsystem/mutation.h"

#include "distributions/random.h"
#include "driver/run_settings.h"
#include "driver/working_buffers.h"
#include "lsystem/ls_reader.h"
#include "lsystem/rule_table.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <iterator>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace arborist {
namespace {

using testing::CommandLine;
using testing::FileSizeLimit;

void readRules(const testing::ScratchDirectory& scratch, const std::vector<std::string>& rules,
               const std::string& depth = "2") {
    std::string text = depth + "\n30\n15\nA\n";
    for (const std::string& rule : rules) {
        text += rule + "\n";
    }
    testing::writeFile(scratch.file("rules.ls"), text + "@\n");
    // The command line is kept in a static so it outlives this call; each call destroys the
    // previous one when it replaces it.
    static std::unique_ptr<CommandLine> commandLine;
    commandLine = std::make_unique<CommandLine>(std::vector<std::string>{"arborist", scratch.file("rules")});
    testing::startRun(*commandLine);
    testing::captureOutput(readLsFile);
}

// Copies only the first fileRuleCount() entries of the rule table, so any rule outside that count
// is not compared.
std::vector<std::string> fileRules() {
    std::vector<std::string> rules;
    for (int slot = 0; slot < fileRuleCount(); ++slot) {
        rules.emplace_back(ruleTable.rules[slot]);
    }
    return rules;
}

TEST(Mutation, ReplaceASymbolSwapsOnePredecessorForAnother) {
    testing::ScratchDirectory scratch;
    const std::set<std::vector<std::string>> allowed{
        {"A=F[+A]", "B=FB"}, {"A=F[+B]", "B=FB"}, {"A=F[+A]", "B=FA"}};
    std::set<std::vector<std::string>> seen;
    // The rules are reread before every seed, so each seed mutates the same starting pair rather
    // than the previous result.
    for (uint32_t seed = 0; seed < 40; ++seed) {
        readRules(scratch, {"A=F[+A]", "B=FB"});
        seedRandom(seed);
        replaceSymbol(2);
        seen.insert(fileRules());
    }
    for (const auto& rules : seen) {
        EXPECT_TRUE(allowed.count(rules)) << rules[0] << " " << rules[1];
    }
    EXPECT_EQ(seen.size(), 2u);  // each try finds something: the rules never stay unchanged
}

TEST(Mutation, InsertABranchPutsTheBracketedPredecessorIntoTheSuccessor) {
    testing::ScratchDirectory scratch;
    std::set<std::string> seen;
    // Forty seeds all give the branch in front of F, so the position draw lands at the start for
    // every one of them.
    for (uint32_t seed = 0; seed < 40; ++seed) {
        readRules(scratch, {"A=F"});
        seedRandom(seed);
        insertBranch(1);
        seen.insert(ruleTable.rules[0]);
        EXPECT_EQ(ruleTable.successorLength[0], 4);
    }
    EXPECT_EQ(seen, (std::set<std::string>{"A=[A]F"}));
}

TEST(Mutation, InsertABranchAtTheEndWhenThePositionDrawRoundsToOne) {
    testing::ScratchDirectory scratch;
    readRules(scratch, {"A=F"});
    uint32_t seed = 0;
    // The loop is unbounded: it relies on some seed giving 32767 as its third draw, the draw that
    // places the branch.
    for (;; ++seed) {  // a seed whose third draw is the largest generator value
        seedRandom(seed);
        nextRandom();
        nextRandom();
        if (nextRandom() == 32767) {
            break;
        }
    }
    seedRandom(seed);
    // With a one-character successor only the largest draw moves the branch past F, giving
    // "A=F[A]" instead of "A=[A]F".
    insertBranch(1);
    EXPECT_STREQ(ruleTable.rules[0], "A=F[A]");
}

TEST(Mutation, AppendASymbolExtendsTheSuccessor) {
    testing::ScratchDirectory scratch;
    readRules(scratch, {"A=F"});
    // No seed is set because with a single rule A is the only symbol that can be appended, so
    // every draw gives the same text.
    appendSymbol(1);
    EXPECT_STREQ(ruleTable.rules[0], "A=FA");
    EXPECT_EQ(ruleTable.successorLength[0], 2);
}

TEST(Mutation, FlipsTurnACommandIntoItsCounterpart) {
    testing::ScratchDirectory scratch;
    readRules(scratch, {"A=+"});
    // The same seed is used for both flips; each rule has one flippable character, so the result
    // does not depend on which character is picked.
    seedRandom(1);
    flipOrientationCommand(1);
    EXPECT_STREQ(ruleTable.rules[0], "A=-");
    readRules(scratch, {"A=!"});
    seedRandom(1);
    flipSegmentCommand(1);
    EXPECT_STREQ(ruleTable.rules[0], "A=?");
}

TEST(Mutation, RulesWithoutFlippableSymbolsStayUnchanged) {
    testing::ScratchDirectory scratch;
    readRules(scratch, {"A=BC[X]", "B=C"});
    seedRandom(3);
    // Neither rule holds '+', '-', '!' or '?', so both flips leave the text as it was.
    flipOrientationCommand(2);
    flipSegmentCommand(2);
    EXPECT_EQ(fileRules(), (std::vector<std::string>{"A=BC[X]", "B=C"}));
}

TEST(Mutation, DrawsExactlyTheNumbersItsOperatorNeeds) {
    testing::ScratchDirectory scratch;
    struct Case {
        std::vector<std::string> rules;
        std::function<void()> action;
        int draws;
    };
    const std::vector<Case> cases = {
        {{"A=F"}, [] { appendSymbol(1); }, 2},
        {{"A=F"}, [] { insertBranch(1); }, 3},
        // An insertion that would pass 499 characters is skipped after its three draws.
        {{"A=" + std::string(495, 'F')}, [] { insertBranch(1); }, 3},
        // Without two different predecessors replace-a-symbol draws nothing.
        {{"A=F", "A=G"}, [] { replaceSymbol(2); }, 0},
        // 1000 tries of one rule draw and one pair draw per successor character.
        {{"A=BC"}, [] { flipOrientationCommand(1); }, 3000},
        {{"A="}, [] { flipSegmentCommand(1); }, 1000},
        // With no file rules only the operator is drawn.
        {{"+=F"}, [] { mutateRules(); }, 1},
    };
    // For each case, the generator state after the operator is compared with the state after
    // reseeding and drawing the expected count by hand. An operator drawing one more or one fewer
    // number leaves a different state.
    for (const Case& c : cases) {
        readRules(scratch, c.rules);
        const std::vector<std::string> before = fileRules();
        seedRandom(7);
        c.action();
        // Only the state field is compared, so the whole RandomState is copied before the
        // generator is reseeded.
        const RandomState after = randomState;
        seedRandom(7);
        for (int i = 0; i < c.draws; ++i) {
            nextRandom();
        }
        EXPECT_EQ(randomState.state, after.state) << c.rules[0];
    }
}

TEST(Mutation, OverlongAppendIsSkipped) {
    testing::ScratchDirectory scratch;
    // The rule text "A=" plus 497 F's is 499 characters, and appending one symbol would make it
    // 500, so the operator leaves the rule alone.
    readRules(scratch, {"A=" + std::string(497, 'F')});
    appendSymbol(1);
    EXPECT_EQ(ruleTable.successorLength[0], 497);
}

TEST(MutationFile, WritesTheRulesAsAnLsFileThatReadsBack) {
    testing::ScratchDirectory scratch;
    CommandLine commandLine({"arborist", testing::fixture("ls/mutable_rules")});
    testing::startRun(commandLine);
    const std::string echo = testing::captureOutput([] {
        readLsFile();
        saveMutationFile();
    });
    EXPECT_NE(echo.find("Saving ls file : mutation.ls\n"), std::string::npos);
    // The depth 2.5 is written as its 3 generations; a '+' rule and the rules after it are left out.
    EXPECT_EQ(testing::readFile("mutation.ls"), "3\n30\n15\nA\nA=F[+A]B\nB=F-B\n@\n");

    // Reading the written file back through a fresh run checks that it is a valid ls file, not
    // only that its text matches.
    CommandLine readBack({"arborist", scratch.file("mutation")});
    testing::startRun(readBack);
    testing::captureOutput(readLsFile);
    EXPECT_STREQ(workingBuffers.lString, "A");
    EXPECT_EQ(fileRules(), (std::vector<std::string>{"A=F[+A]B", "B=F-B"}));
}

TEST(MutationFile, RejectsAFileThatCannotBeCreated) {
    testing::ScratchDirectory scratch;
    testing::writeFile(scratch.file("rules.ls"), "1\n90\n10\nA\n@\n");
    // A directory with an entry in it stands where mutation.ls would go, so opening the output
    // file fails.
    std::filesystem::create_directories(scratch.file("mutation.ls/keep"));
    CommandLine commandLine({"arborist", scratch.file("rules")});
    testing::startRun(commandLine);
    const auto outcome = testing::runCatchingFatal([] {
        readLsFile();
        saveMutationFile();
    });
    EXPECT_TRUE(outcome.fatal);
    EXPECT_NE(outcome.output.find(testing::framedError("Cannot open file [mutation.ls]: Is a directory")),
              std::string::npos);
}

TEST(MutationFile, RejectsAFileThatCannotBeWrittenWholeAndKeepsTheEarlierOne) {
    testing::ScratchDirectory scratch;
    // Each line is 499 characters plus its newline, so 150 rules come to 75000 bytes, well past
    // the 16 KiB limit below.
    readRules(scratch, std::vector<std::string>(150, "A=" + std::string(497, 'F')));  // 75 Kbytes
    testing::writeFile(scratch.file("mutation.ls"), "an earlier mutation\n");
    testing::FatalOutcome outcome;
    {
        // The limit is scoped to this block, so the reads and checks afterwards are not bound by
        // it.
        const FileSizeLimit limit(16 * 1024);  // the console text stays far below it
        outcome = testing::runCatchingFatal(saveMutationFile);
    }
    EXPECT_TRUE(outcome.fatal);
    EXPECT_EQ(outcome.output, "Saving ls file : mutation.ls\n" +
                                  testing::framedError("Cannot write file [mutation.ls]: File too large"));
    // The earlier mutation.ls still holds its old text, so the failed save never overwrote it.
    EXPECT_EQ(testing::readFile(scratch.file("mutation.ls")), "an earlier mutation\n");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(scratch.path()),
                            std::filesystem::directory_iterator()),
              2);  // rules.ls and mutation.ls: no temporary file is left
}

}  // namespace
}  // namespace arborist
