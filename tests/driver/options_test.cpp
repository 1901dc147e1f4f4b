/*
 * Drives the option scanner over command lines that startRun installs. queryOption reports whether
 * a letter appears and its argument, findFileName and fileNameIndex find the first word that is
 * not an option, informationRequest chooses help, version or a normal run, and a malformed word
 * ends the run with a framed error. Scanning runs only as far as a query needs, so a bad word is
 * reported only when a scan reaches it. The parameterised suites keep queries and rejections as
 * data; the plain tests cover grouped letters, file names and where the scan stops.
 */
#include "driver/options.h"

#include "support/test_support.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace arborist {
namespace {

using testing::CommandLine;
using testing::framedError;
using testing::runCatchingFatal;

// One query: the words after the program name, the letter asked for, whether it is present and the
// argument expected.
struct Query {
    std::vector<std::string> words;
    char letter;
    bool present;
    std::string argument;
};

class OptionScannerReads : public ::testing::TestWithParam<Query> {};

TEST_P(OptionScannerReads, AnswersTheQuery) {
    const Query& q = GetParam();
    // The program name is put in front, as argv[0] would be.
    std::vector<std::string> words{"arborist"};
    words.insert(words.end(), q.words.begin(), q.words.end());
    CommandLine commandLine(words);
    testing::startRun(commandLine);
    // Starting from "stale" shows the query always sets the argument: every case expects "" when
    // the letter is a flag or missing.
    std::string argument = "stale";
    EXPECT_EQ(queryOption(q.letter, argument), q.present);
    EXPECT_EQ(argument, q.argument);
}

// An argument may be attached or in the next word; in "-iX base" -i is a flag and X takes the next
// word; only the first -a counts; scanning stops at the first plain word or after "--", but a lone
// "-" does not stop it.
INSTANTIATE_TEST_SUITE_P(
    Cases, OptionScannerReads,
    ::testing::Values(Query{{"-S512", "tree"}, 'S', true, "512"},
                      Query{{"-S", "512", "tree"}, 'S', true, "512"},
                      Query{{"-a-30", "tree"}, 'a', true, "-30"},
                      Query{{"-vi", "tree"}, 'v', true, ""}, Query{{"-vi", "tree"}, 'i', true, ""},
                      Query{{"-iX", "base", "tree"}, 'i', true, ""},
                      Query{{"-iX", "base", "tree"}, 'X', true, "base"},
                      Query{{"-Xbase", "tree"}, 'X', true, "base"},
                      Query{{"-a", "1", "-a", "2", "tree"}, 'a', true, "1"},
                      Query{{"tree", "-v"}, 'v', false, ""},
                      Query{{"-", "-v", "tree"}, 'v', true, ""},
                      Query{{"--", "-v"}, 'v', false, ""},
                      Query{{"-eh", "tree"}, 'h', true, ""},
                      Query{{"-v", "tree"}, 'd', false, ""}));

// The query for v stops inside "-vdi"; the later queries still find i and d, and an absent letter
// gives false without an error.
TEST(OptionScanner, FindsGroupedLettersAfterAQueryStoppedInsideTheWord) {
    CommandLine commandLine({"arborist", "-vdi", "tree"});
    testing::startRun(commandLine);
    EXPECT_TRUE(queryOption('v'));
    EXPECT_TRUE(queryOption('i'));
    EXPECT_TRUE(queryOption('d'));
    EXPECT_FALSE(queryOption('B'));
}

TEST(OptionScanner, FindsTheFileNameAfterTheOptions) {
    CommandLine plain({"arborist", "-S", "8", "-v", "tree", "more"});
    testing::startRun(plain);
    // Only the first word after the options is the file name; "more" is ignored.
    EXPECT_EQ(findFileName(), "tree");
    CommandLine doubleDash({"arborist", "-v", "--", "-name"});
    testing::startRun(doubleDash);
    // After "--" the next word is the file name even when it starts with '-'.
    EXPECT_EQ(findFileName(), "-name");
    // A 2000-character name comes back whole.
    const std::string longName(2000, 'n');
    CommandLine longWord({"arborist", longName});
    testing::startRun(longWord);
    EXPECT_EQ(findFileName(), longName);
}

// Each pair holds the command line and the argv index of the file name, or 0 when there is none or
// the scan meets an unknown option or an option without its argument, as after -X; in no case is
// there output or a fatal end.
TEST(OptionScanner, FileNameIndexNeverEndsTheRun) {
    const std::pair<std::vector<std::string>, int> cases[] = {
        {{"arborist", "-S", "8", "tree", "-v"}, 3},
        {{"arborist", "--", "-name"}, 2},
        {{"arborist", "-v"}, 0},
        {{"arborist", "-G", "tree"}, 0},
        {{"arborist", "-X", "-v", "tree"}, 0},
    };
    for (const auto& [words, index] : cases) {
        CommandLine commandLine(words);
        testing::startRun(commandLine);
        const auto outcome = runCatchingFatal([&] { EXPECT_EQ(fileNameIndex(), index) << words[1]; });
        EXPECT_FALSE(outcome.fatal);
        EXPECT_EQ(outcome.output, "");
    }
}

TEST(OptionScanner, AsksForHelpOrTheVersionOnlyWithoutAFileName) {
    using Request = InformationRequest;
    // A request is made only when no file name follows: -h wins over a later --version, and an
    // unknown option, a letter left without its argument as in -hX, or a word after -r all give
    // None.
    const std::pair<std::vector<std::string>, Request> cases[] = {
        {{"--help"}, Request::Help},          {{"-h"}, Request::Help},
        {{"-vh"}, Request::Help},             {{"-v", "--help"}, Request::Help},
        {{"-h", "--"}, Request::Help},        {{"-h", "--version"}, Request::Help},
        {{"--version"}, Request::Version},    {{"-v", "--version"}, Request::Version},
        {{}, Request::None},                  {{"-h", "tree"}, Request::None},
        {{"--help", "tree"}, Request::None},  {{"--version", "tree"}, Request::None},
        {{"tree", "--help"}, Request::None},  {{"-v"}, Request::None},
        {{"--verbose"}, Request::None},       {{"-h", "-G"}, Request::None},
        {{"-hX"}, Request::None},             {{"-r", "--help"}, Request::None},
    };
    for (const auto& [arguments, request] : cases) {
        std::vector<std::string> words{"arborist"};
        words.insert(words.end(), arguments.begin(), arguments.end());
        CommandLine commandLine(words);
        testing::startRun(commandLine);
        // want = request copies the structured binding into the lambda, because C++17 lambdas
        // cannot capture structured bindings.
        const auto outcome = runCatchingFatal([&, want = request] {
            EXPECT_EQ(informationRequest(), want) << (arguments.empty() ? "" : arguments[0]);
        });
        EXPECT_FALSE(outcome.fatal);
    }
}

// A letter of 0 makes the test call findFileName instead of queryOption.
struct Rejection {
    std::vector<std::string> words;
    char letter;
    std::string message;
};

class OptionScannerRejects : public ::testing::TestWithParam<Rejection> {};

TEST_P(OptionScannerRejects, WithThisMessage) {
    const Rejection& r = GetParam();
    std::vector<std::string> words{"arborist"};
    words.insert(words.end(), r.words.begin(), r.words.end());
    CommandLine commandLine(words);
    testing::startRun(commandLine);
    const auto outcome = runCatchingFatal([&] {
        if (r.letter == 0) {
            findFileName();
        } else {
            queryOption(r.letter);
        }
    });
    EXPECT_TRUE(outcome.fatal);
    EXPECT_EQ(outcome.output, framedError(r.message));
}

// A word starting with '-' is not taken as an argument; -t at the end has none; an unknown option
// is reported whatever letter is asked, once the scan reaches it; and "--" with nothing after it
// leaves no file name.
INSTANTIATE_TEST_SUITE_P(
    Cases, OptionScannerRejects,
    ::testing::Values(
        Rejection{{"-a", "-30", "tree"}, 'a', "No argument for option -a but found -30 instead"},
        Rejection{{"-v", "-t"}, 'i', "No argument for option -t"},
        Rejection{{"-t"}, 'v', "No argument for option -t"},
        Rejection{{"-G", "tree"}, 'v', "Option -G not known"},
        Rejection{{"-v", "-G", "tree"}, 'i', "Option -G not known"},
        Rejection{{"-:", "tree"}, 'v', "Option -: not known"},
        Rejection{{"-v"}, 0, "Ran out of arguments before finding file name"},
        Rejection{{"-v", "--"}, 0, "Ran out of arguments before finding file name"}));

TEST(OptionScanner, StopsOnlyWhenAScanReachesTheBadWord) {
    CommandLine commandLine({"arborist", "-v", "-G", "tree"});
    testing::startRun(commandLine);
    // -v is found before the scan reaches -G, so nothing is printed and the run does not end.
    EXPECT_TRUE(runCatchingFatal([] { EXPECT_TRUE(queryOption('v')); }).output.empty());
}

}  // namespace
}  // namespace arborist
