/*
 * Tests readLsFile as a run uses it: each test builds a command line with options and an ls path
 * given without ".ls", starts a run, reads the file, and captures what it prints. The tests then
 * check the global runSettings, the axiom in workingBuffers.lString, and ruleTable. In ruleTable
 * the file's rules come first and 46 identity rules follow. Rejection cases run the read under
 * runCatchingFatal and compare the end of the output with the framed error message.
 */
#include "lsystem/ls_reader.h"

#include "driver/run_settings.h"
#include "driver/working_buffers.h"
#include "lsystem/rule_table.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace arborist {
namespace {

using testing::CommandLine;
using testing::fixture;

// Puts the ls file fixture/name (given without ".ls") and the extra options on the command line.
void startFixture(const std::string& name, const std::vector<std::string>& options = {}) {
    std::vector<std::string> words{"arborist"};
    words.insert(words.end(), options.begin(), options.end());
    words.push_back(fixture("ls/" + name));
    // The command line is kept in a static so it stays alive after this function returns, for the
    // reads that follow; each call replaces, and so destroys, the one before.
    static std::unique_ptr<CommandLine> commandLine;
    commandLine = std::make_unique<CommandLine>(words);
    testing::startRun(*commandLine);
}

// Reads the fixture as the run would; returns the echo.
std::string readFixture(const std::string& name, const std::vector<std::string>& options = {}) {
    startFixture(name, options);
    return testing::captureOutput(readLsFile);
}

// Only slots below fileRuleCount() hold rules from the file; the identity rules sit after them in
// the same table.
std::vector<std::string> fileRules() {
    std::vector<std::string> rules;
    for (int slot = 0; slot < fileRuleCount(); ++slot) {
        rules.emplace_back(ruleTable.rules[slot]);
    }
    return rules;
}

// --- reads correctly ---

TEST(LsReaderReads, EchoesTheFileExactly) {
    const std::string echo = readFixture("branching_example");
    EXPECT_EQ(echo, "Arborist file  : " + fixture("ls/branching_example") +
                        ".ls\n"
                        "Recursion depth: 2\n"
                        "Basic angle    : 90\n"
                        "Thickness      : 50\n"
                        "Axiom          : A\n"
                        "Rule           : A=F[+A][-A]\n"
                        "Rule           : F=FF\n");
    const RunSettings& s = runSettings;
    EXPECT_EQ(s.generationCount, 2);
    EXPECT_FALSE(s.fractionalGeneration);
    // The file's angle of 90 is stored in radians as a float, its thickness of 50 as 0.5, and the
    // segment length as 100 with half of it kept beside it.
    EXPECT_EQ(s.angle, 1.5707963705062866f);  // the float nearest to pi/2
    EXPECT_EQ(s.thickness, 0.5f);
    EXPECT_EQ(s.segmentLength, 100.0f);
    EXPECT_EQ(s.halfSegmentLength, 50.0f);
    EXPECT_STREQ(workingBuffers.lString, "A");
}

TEST(LsReaderReads, FillsTheRuleTableWithFileRulesThenTheIdentityRules) {
    readFixture("branching_example");
    // There are 2 file rules plus 46 identity rules. The successor "F[+A][-A]" has 9 characters
    // and "FF" has 2.
    ASSERT_EQ(ruleTable.ruleCount, 2 + 46);
    EXPECT_EQ(fileRules(), (std::vector<std::string>{"A=F[+A][-A]", "F=FF"}));
    EXPECT_EQ(ruleTable.successorLength[0], 9);
    EXPECT_EQ(ruleTable.successorLength[1], 2);
    EXPECT_TRUE(ruleTable.fractionalWrap[0]);
    EXPECT_FALSE(ruleTable.fractionalWrap[1]);  // F, f, Z and z are never wrapped
    // The identity rules start at slot 2, right after the file rules, each of the form X=X; the
    // last one, "_=_", is in slot 47.
    EXPECT_STREQ(ruleTable.rules[2], "+=+");
    EXPECT_STREQ(ruleTable.rules[2 + 12], "'='");
    EXPECT_STREQ(ruleTable.rules[2 + 13], "\"=\"");
    EXPECT_STREQ(ruleTable.rules[47], "_=_");
    for (int slot = 2; slot < ruleTable.ruleCount; ++slot) {
        EXPECT_EQ(ruleTable.successorLength[slot], 1);
        EXPECT_FALSE(ruleTable.fractionalWrap[slot]);
    }
}

TEST(LsReaderReads, DepthsWholeAndFractional) {
    struct Case {
        std::vector<std::string> options;
        int generations;
        bool fractional;
        float fraction;
        const char* echo;
    };
    // The generation count is the depth rounded up, and the fraction is the depth's fractional
    // part: 3.5 gives 4 generations with fraction 0.5, and 2.25 gives 3 with 0.25. A whole depth
    // sets no fraction, and an -r value that does not parse leaves the file's 3.5.
    const Case cases[] = {
        {{}, 4, true, 0.5f, "Recursion depth: 3.5\n"},
        {{"-r", "3"}, 3, false, 0.0f, "Recursion depth: 3\n"},
        {{"-r", "2.25"}, 3, true, 0.25f, "Recursion depth: 2.25\n"},
        {{"-r0"}, 0, false, 0.0f, "Recursion depth: 0\n"},
        {{"-r", "many"}, 4, true, 0.5f, "Recursion depth: 3.5\n"},  // does not parse: the file's depth
    };
    for (const Case& c : cases) {
        const std::string echo = readFixture("fractional_depth", c.options);
        EXPECT_NE(echo.find(c.echo), std::string::npos) << echo;
        EXPECT_EQ(runSettings.generationCount, c.generations) << c.echo;
        EXPECT_EQ(runSettings.fractionalGeneration, c.fractional) << c.echo;
        EXPECT_EQ(runSettings.depthFraction, c.fraction) << c.echo;
    }
}

TEST(LsReaderReads, AngleOptionReplacesTheFilesAngleBeforeTheEcho) {
    const std::string echo = readFixture("branching_example", {"-a", "30"});
    EXPECT_NE(echo.find("Basic angle    : 30\n"), std::string::npos);
    // The degrees given with -a are turned to radians in double using 3.141592654 and then stored
    // as a float.
    EXPECT_EQ(runSettings.angle, static_cast<float>(30 / 180.0 * 3.141592654));
}

TEST(LsReaderReads, TokensEndAtBlanksAndRemarks) {
    readFixture("trailing_remarks");
    EXPECT_EQ(fileRules(), (std::vector<std::string>{"F=FF", "A=F", "rule"}));
}

TEST(LsReaderReads, CarriageReturnsAreDropped) {
    readFixture("crlf_lines");
    EXPECT_EQ(fileRules(), (std::vector<std::string>{"A=F[+A][-A]", "F=FF"}));
    EXPECT_EQ(runSettings.thickness, 0.5f);
}

TEST(LsReaderReads, AFileWithoutRulesHasOnlyTheIdentityRules) {
    const std::string echo = readFixture("no_rules");
    EXPECT_EQ(ruleTable.ruleCount, 46);
    EXPECT_EQ(echo.find("Rule"), std::string::npos);
}

TEST(LsReaderReads, APlusRuleEndsTheFileRules) {
    const std::string echo = readFixture("plus_rule_ends_file_rules");
    // ruleTable.ruleCount counts three slots before the 46 identity rules, while fileRuleCount
    // reports only "A=B". The rule C=D, which comes after the '+' rule, is neither echoed nor
    // listed among the file rules.
    EXPECT_EQ(ruleTable.ruleCount, 3 + 46);
    EXPECT_EQ(fileRules(), (std::vector<std::string>{"A=B"}));
    EXPECT_EQ(echo.find("Rule           : C=D"), std::string::npos);
    EXPECT_FALSE(ruleTable.fractionalWrap[2]);
}

TEST(LsReaderReads, AnEmptyAxiomLineGivesAnEmptyString) {
    readFixture("empty_axiom");
    EXPECT_STREQ(workingBuffers.lString, "");
    EXPECT_EQ(fileRules(), (std::vector<std::string>{"A=B"}));
}

TEST(LsReaderReads, RulesEndAtTheEndOfTheFileWithoutAnEndLine) {
    readFixture("no_end_line");
    EXPECT_EQ(fileRules(), (std::vector<std::string>{"A=F[+A]", "F=FF"}));
}

// A header line with no number leaves its setting at zero rather than rejecting the file.
TEST(LsReaderReads, HeaderLinesWithoutANumberKeepZero) {
    readFixture("header_without_numbers");
    EXPECT_EQ(runSettings.generationCount, 0);
    EXPECT_EQ(runSettings.angle, 0.0f);
    EXPECT_EQ(runSettings.thickness, 0.0f);
}

TEST(LsReaderReads, AtMost150RuleLinesAndEmptyLinesCount) {
    testing::ScratchDirectory scratch;
    // After the four header lines, the empty line and the 149 copies of A=B make 150 counted
    // lines, and comment lines are not counted. C=D would be the 151st, so only 149 rules fill
    // slots 0 to 148.
    std::string text = "1\n90\n10\nA\n# comments do not count\n\n";
    for (int i = 1; i < 150; ++i) {
        text += "A=B\n";
    }
    text += "C=D\n@\n";  // the 151st line that is not a comment: never read
    testing::writeFile(scratch.file("many.ls"), text);
    CommandLine commandLine({"arborist", scratch.file("many")});
    testing::startRun(commandLine);
    testing::captureOutput(readLsFile);
    EXPECT_EQ(fileRuleCount(), 149);
    EXPECT_STREQ(ruleTable.rules[148], "A=B");
}

TEST(LsReaderReads, LongLinesAreReadWhole) {
    testing::ScratchDirectory scratch;
    const std::string successor(497, 'F');
    testing::writeFile(scratch.file("long.ls"),
                       "1\n90\n10\nA" + std::string(498, 'B') + "\nA=" + successor + "   " +
                           std::string(5000, 'x') + "\n@\n");
    CommandLine commandLine({"arborist", scratch.file("long")});
    testing::startRun(commandLine);
    testing::captureOutput(readLsFile);
    EXPECT_EQ(std::string(ruleTable.rules[0]), "A=" + successor);
    EXPECT_EQ(ruleTable.successorLength[0], 497);
    EXPECT_EQ(std::string(workingBuffers.lString).size(), 499u);
}

TEST(LsReaderReads, ANulEndsTheTextOfItsLine) {
    // A rule line that began with a NUL, or had one as its second character, used to leave a
    // rule whose successor length was negative, which later copies took as a huge size.
    readFixture("nul_in_rule_lines");
    // Only A=F is kept from these lines, so the lines cut short by a NUL add no slots: 1 file rule
    // plus 46 identity rules.
    EXPECT_EQ(fileRules(), (std::vector<std::string>{"A=F"}));
    EXPECT_EQ(ruleTable.ruleCount, 1 + 46);
    EXPECT_EQ(ruleTable.successorLength[0], 1);
}

// --- rejects with this message ---

struct Rejection {
    std::string name;
    std::string message;
};

class LsReaderRejects : public ::testing::TestWithParam<Rejection> {};

TEST_P(LsReaderRejects, WithThisMessage) {
    startFixture(GetParam().name);
    const auto outcome = testing::runCatchingFatal(readLsFile);
    EXPECT_TRUE(outcome.fatal);
    const std::string expected = testing::framedError(GetParam().message);
    // The size check comes first because substr with a start beyond the output's size would throw
    // out_of_range instead of failing the test.
    ASSERT_GE(outcome.output.size(), expected.size());
    EXPECT_EQ(outcome.output.substr(outcome.output.size() - expected.size()), expected);
}

// A missing file is reported with ".ls" appended to its path and the system's error text; depths
// of 1e+09 and nan are both reported as out of range.
INSTANTIATE_TEST_SUITE_P(
    Cases, LsReaderRejects,
    ::testing::Values(
        Rejection{"missing", "Cannot find file [" + fixture("ls/missing") + ".ls]: No such file or directory"},
        Rejection{"single_character_rule",
                  "Rule [F] has no successor: write a rule as P=S, without blanks"},
        Rejection{"depth_out_of_range", "Recursion depth 1e+09 out of range"},
        Rejection{"depth_not_a_number", "Recursion depth nan out of range"}));

TEST(LsReaderRejects, TokensLongerThan499Characters) {
    testing::ScratchDirectory scratch;
    // A 500-character axiom and a rule of "A=" plus 498 F's, 500 characters in all, each pass the
    // 499 limit by one character, unlike the 499-character lines read whole above.
    testing::writeFile(scratch.file("axiom.ls"), "1\n90\n10\n" + std::string(500, 'A') + "\n@\n");
    testing::writeFile(scratch.file("rule.ls"),
                       "1\n90\n10\nA\nA=" + std::string(498, 'F') + "\n@\n");
    for (const char* name : {"axiom", "rule"}) {
        // Tests the two line readers used on ls text, run over in-memory streams. readLineStart
        // returns the start of the next line that is not a comment, cut to a character limit;
        // readFirstToken returns the first blank-delimited token of the next line, stopping at a
        // remark. TextStream gives each test a FILE* over its own copy of the text for as long as
        // the object lives. Both readers take the stream and a limit, and each call goes on from
        // where the last one stopped.
        CommandLine commandLine({"arborist", scratch.file(name)});
        testing::startRun(commandLine);
        const auto outcome = testing::runCatchingFatal(readLsFile);
        EXPECT_TRUE(outcome.fatal) << name;
        EXPECT_NE(outcome.output.find("longer than 499 characters"), std::string::npos)
            << outcome.output;
    }
}

}  // namespace
}  // namespace arborist
