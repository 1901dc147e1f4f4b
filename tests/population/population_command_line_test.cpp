// The command line of arborist-population: the population's options first, then the
// arborist arguments; and the command lines it refuses, with their messages.
#include "population/population_program.h"

#include "population/population_error.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace arborist {
namespace {

// Puts the program's name in word 0 and ends the pointer list with a null, as a real argv has. The
// pointers point into words, which stays unchanged while the call runs.
PopulationCommand read(std::vector<std::string> words) {
    words.insert(words.begin(), "arborist-population");
    std::vector<char*> pointers;
    for (std::string& word : words) {
        pointers.push_back(word.data());
    }
    pointers.push_back(nullptr);
    return readPopulationCommandLine(static_cast<int>(words.size()), pointers.data());
}

// This case uses all three value forms: a separate word, "=value" and an attached "-j2". The "--"
// ends the population's options, so the "-q" after it goes to arborist unchanged. Giving --first
// marks the request as a slice.
TEST(PopulationCommandLine, ReadsTheOptionsThenTheArboristArguments) {
    const PopulationCommand command =
        read({"-n", "1000", "--first=26", "--seed", "7", "-j2", "-q", "--out", "cells", "--", "-q", "-H", "a.prm"});
    EXPECT_EQ(command.kind, PopulationCommand::Kind::Grow);
    const PopulationRequest& request = command.request;
    EXPECT_EQ(request.count, 1000);
    EXPECT_EQ(request.first, 26);
    EXPECT_TRUE(request.slice);
    EXPECT_EQ(request.seed, 7);
    EXPECT_EQ(request.jobs, 2);
    EXPECT_TRUE(request.quiet);
    EXPECT_EQ(request.folder, "cells");
    EXPECT_EQ(request.arboristArguments, (std::vector<std::string>{"-q", "-H", "a.prm"}));
}

// With no "--", the arborist arguments begin at the first word that is not a population option,
// here -M. The other fields show their defaults: first 1, no slice, seed 1, not quiet.
TEST(PopulationCommandLine, StartsTheArboristArgumentsAtTheFirstWordOfTheirs) {
    const PopulationCommand command = read({"-n5", "--out=d", "-M", "-T", "m.prm"});
    EXPECT_EQ(command.request.count, 5);
    EXPECT_EQ(command.request.first, 1);
    EXPECT_FALSE(command.request.slice);
    EXPECT_EQ(command.request.seed, 1);
    EXPECT_EQ(command.request.jobs, 0);  // one per core
    EXPECT_FALSE(command.request.quiet);
    EXPECT_EQ(command.request.arboristArguments, (std::vector<std::string>{"-M", "-T", "m.prm"}));
}

// A -h after other options still makes the command Help.
TEST(PopulationCommandLine, ReadsMergeHelpAndVersion) {
    const PopulationCommand merge = read({"--merge", "cells"});
    EXPECT_EQ(merge.kind, PopulationCommand::Kind::Merge);
    EXPECT_EQ(merge.mergeFolder, "cells");
    EXPECT_EQ(read({"--help"}).kind, PopulationCommand::Kind::Help);
    EXPECT_EQ(read({"-n", "3", "-h"}).kind, PopulationCommand::Kind::Help);
    EXPECT_EQ(read({"--version"}).kind, PopulationCommand::Kind::Version);
}

struct Refusal {
    std::vector<std::string> words;
    std::string message;
};

class PopulationCommandLineRejects : public ::testing::TestWithParam<Refusal> {};

// Each refused command line must throw PopulationError with exactly the case's message.
TEST_P(PopulationCommandLineRejects, WithThisMessage) {
    try {
        read(GetParam().words);
        FAIL() << "accepted";
    } catch (const PopulationError& error) {
        EXPECT_EQ(std::string(error.what()), GetParam().message);
    }
}

// Values are checked as they are read, so a bad --seed or -j is reported before the missing --out.
// The -j option refuses 0 even though 0 is the default that means one worker per core. A whole
// number excludes exponents, decimals and the empty string.
INSTANTIATE_TEST_SUITE_P(
    Cases, PopulationCommandLineRejects,
    ::testing::Values(
        Refusal{{}, "Give the number of cells with -n N (see --help)"},
        Refusal{{"-n", "10", "-T", "plant"}, "Give the population's folder with --out DIR (see --help)"},
        Refusal{{"-n", "1e3", "--out", "d"}, "Option -n needs a whole number, not \"1e3\""},
        Refusal{{"-n", "", "--out", "d"}, "Option -n needs a whole number, not \"\""},
        Refusal{{"--seed", "1.5", "-n", "3"}, "Option --seed needs a whole number, not \"1.5\""},
        Refusal{{"-n", "3", "-j", "0"}, "Option -j needs 1 or more workers"},
        Refusal{{"-n", "3", "--out"}, "Option --out needs a value"},
        Refusal{{"-n", "3", "--count", "3"}, "Option --count not known (arborist's options have one dash)"},
        Refusal{{"--merge="}, "Option --merge needs the population's folder"}));

}  // namespace
}  // namespace arborist
