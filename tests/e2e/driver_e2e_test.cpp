// The real binary on small fixtures: what the console shows and the exit status.
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

namespace arborist {
namespace {

using testing::countOf;

using testing::fixture;
using testing::kBanner;
using testing::runArborist;

// With no arguments the binary prints the banner, then its own path with the usage line, then the
// option table, then a framed error, and exits 1.
TEST(DriverEndToEnd, WithoutArgumentsPrintsBannerUsageAndNeedArguments) {
    testing::ScratchDirectory scratch;
    const auto result = runArborist({}, scratch.path());
    EXPECT_EQ(result.exitStatus, 1);
    const std::string& out = result.standardOutput;
    // This is an ASSERT because the offsets used below assume the banner leads the output.
    ASSERT_EQ(out.substr(0, kBanner.size()), kBanner);
    // The 24 is the length of " [options] ls-filename\n\n": 10 + 12 + 2 characters.
    EXPECT_EQ(out.substr(kBanner.size(), std::string(ARBORIST_BINARY).size() + 24),
              std::string(ARBORIST_BINARY) + " [options] ls-filename\n\n");
    EXPECT_NE(out.find("\nvol \tnone      (default) output Glimmer VOL file\npov \t-v        output POV object file\n"),
              std::string::npos);
    // The table's last row is the seed option. The error follows it after a blank line, so it is
    // the last thing printed.
    EXPECT_NE(out.find("\n??? \t-s [num]  set random number generator seed to num\n\n\nError: Need arguments\n\n\n"),
              std::string::npos);
    EXPECT_EQ(countOf(out, " \t-"), 32u);  // 33 option lines, one of them "none"
    EXPECT_TRUE(out.ends_with("\n\nError: Need arguments\n\n\n"));
}

// The fixture's axiom A with depth 2 rewrites as A, then F[+A][-A], then
// FF[+F[+A][-A]][-F[+A][-A]], which is 2 + 12 + 12 = 26 characters, the size echoed below.
TEST(DriverEndToEnd, ReadsRewritesAndDrawsAnLsFile) {
    testing::ScratchDirectory scratch;
    const auto result = runArborist({fixture("ls/branching_example")}, scratch.path());
    EXPECT_EQ(result.exitStatus, 0);
    // The file name is echoed with ".ls" appended, though it was given without it. The "\r100%\r\r
    // \r" is the rewriting meter reaching 100 and then being blanked.
    const std::string expectedStart = kBanner + "Arborist file  : " + fixture("ls/branching_example") +
                                      ".ls\n"
                                      "Recursion depth: 2\n"
                                      "Basic angle    : 90\n"
                                      "Thickness      : 50\n"
                                      "Axiom          : A\n"
                                      "Rule           : A=F[+A][-A]\n"
                                      "Rule           : F=FF\n"
                                      "\r100%\r\r    \r"
                                      "Size of string : 26 chars \n"
                                      "Datafile       : output.vol\n"
                                      "\r  0%\r";  // the walk's meter starts after rewriting's 100
    // Only this prefix and the final line are compared. The walk's progress text between them is
    // not checked.
    EXPECT_EQ(result.standardOutput.substr(0, expectedStart.size()), expectedStart);
    // Four F in FF[+F[+A][-A]][-F[+A][-A]]: four blocks of six faces.
    EXPECT_TRUE(result.standardOutput.ends_with("\r    \rObjects        : 24\n\n")) << result.standardOutput;
}

// Passing -e and -h still exits 0, and the console output is identical byte for byte to a run
// without them.
TEST(DriverEndToEnd, OptionsThatDoNothingChangeNothing) {
    testing::ScratchDirectory scratch;
    const auto plain = runArborist({fixture("ls/branching_example")}, scratch.path());
    const auto withEH = runArborist({"-e", "-h", fixture("ls/branching_example")}, scratch.path());
    EXPECT_EQ(withEH.exitStatus, 0);
    EXPECT_EQ(withEH.standardOutput, plain.standardOutput);
}

// The fixture keeps doubling its string. Rewriting stops at the default size and marks the string
// "(incomplete)" instead of failing.
TEST(DriverEndToEnd, DoublingStopsAtTheDefaultStringSize) {
    testing::ScratchDirectory scratch;
    const auto result = runArborist({fixture("ls/doubling")}, scratch.path());
    EXPECT_EQ(result.exitStatus, 0);
    EXPECT_NE(result.standardOutput.find("Size of string : 2097140 chars (incomplete)\n"),
              std::string::npos);
}

// With zero mutations the rules are saved unchanged. The file holds depth, angle, thickness,
// axiom, each rule and a closing "@", matching the values echoed in the drawing test.
TEST(DriverEndToEnd, MutationZeroTimesStillWritesTheMutationFile) {
    testing::ScratchDirectory scratch;
    const auto result = runArborist({"-u", "0", fixture("ls/branching_example")}, scratch.path());
    EXPECT_EQ(result.exitStatus, 0);
    EXPECT_NE(result.standardOutput.find("Mutating       : ..\nSaving ls file : mutation.ls\n"),
              std::string::npos);
    EXPECT_EQ(testing::readFile(scratch.file("mutation.ls")), "2\n90\n50\nA\nA=F[+A][-A]\nF=FF\n@\n");
}

// Both runs write mutation.ls into the same scratch directory, so each copy is read right after
// its own run.
TEST(DriverEndToEnd, MutationWithAFixedSeedIsReproducible) {
    testing::ScratchDirectory scratch;
    std::string files[2];
    for (std::string& file : files) {
        const auto result = runArborist({"-u", "12", "-L", "5", fixture("ls/mutable_rules")}, scratch.path());
        ASSERT_EQ(result.exitStatus, 0);
        // The mutation counter is redrawn in place: two backspaces, then the next count padded
        // with a space.
        EXPECT_NE(result.standardOutput.find("Mutating       : ..\b\b1 \b\b2 "), std::string::npos);
        // The run ends with the counter at 12, the number passed to -u.
        EXPECT_NE(result.standardOutput.find("\b\b12\n"), std::string::npos);
        file = testing::readFile(scratch.file("mutation.ls"));
    }
    EXPECT_EQ(files[0], files[1]);
    EXPECT_NE(files[0], "3\n30\n15\nA\nA=F[+A]B\nB=F-B\n@\n");  // twelve mutations changed something
    // The saved file reads back: the axiom and the mutated rules are echoed as written.
    const auto readBack = runArborist({"-r", "0", scratch.file("mutation")}, scratch.path());
    EXPECT_EQ(readBack.exitStatus, 0);
    std::istringstream lines(files[0]);
    std::string line;
    for (int number = 1; std::getline(lines, line); ++number) {
        if (number > 4 && line != "@") {  // the rules follow the header and the axiom
            EXPECT_NE(readBack.standardOutput.find("Rule           : " + line + "\n"), std::string::npos)
                << line;
        }
    }
}

// This holds one rejected command line and the message expected inside the error frame that ends
// the output.
struct Failure {
    std::vector<std::string> arguments;
    std::string message;
};

class DriverEndToEndRejects : public ::testing::TestWithParam<Failure> {};

TEST_P(DriverEndToEndRejects, WithThisMessageAndStatusOne) {
    testing::ScratchDirectory scratch;
    const auto result = runArborist(GetParam().arguments, scratch.path());
    EXPECT_EQ(result.exitStatus, 1);
    // framedError puts the message in the same frame seen after "Need arguments" in the first
    // test, so only the tail is compared.
    EXPECT_TRUE(result.standardOutput.ends_with(testing::framedError(GetParam().message)))
        << result.standardOutput;
}

// A bare -v consumes the only argument, leaving no file name. "nowhere" is searched for as
// nowhere.ls. An -M file name is used exactly as given.
INSTANTIATE_TEST_SUITE_P(
    Cases, DriverEndToEndRejects,
    ::testing::Values(
        Failure{{"-G", "tree"}, "Option -G not known"},
        Failure{{"-v"}, "Ran out of arguments before finding file name"},
        Failure{{"nowhere"}, "Cannot find file [nowhere.ls]: No such file or directory"},
        Failure{{"-S", "nonsense", "tree"},
                "String size [nonsense] of option -S is not a positive number of Kbytes"},
        Failure{{"-S", "999999999999999", fixture("ls/branching_example")}, "Not enough memory to startup"},
        Failure{{"-M", "missing.prm"}, "Cannot find file [missing.prm]: No such file or directory"}));

}  // namespace
}  // namespace arborist
