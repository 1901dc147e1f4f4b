// The command line a newcomer meets, through the real binary: help and version, output
// paths (-o), the quiet run (-q), seeds on the ls road, and the warnings that mistakes get.
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <string>
#include <vector>

namespace arborist {
namespace {

using testing::fixture;
using testing::framedError;
using testing::kBanner;
using testing::readFile;
using testing::runArborist;
using testing::ScratchDirectory;

// Gives the names of a folder's entries, sorted so comparisons do not depend on the order the file
// system lists them in.
std::vector<std::string> filesIn(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

// The console text of a run without its progress meter.
std::string withoutMeter(const std::string& text) {
    // One meter frame is a carriage return, then a percentage right-aligned in up to three spaces
    // and digits or the four spaces left by progressClear, then another carriage return.
    static const std::regex meter("\r( {0,2}[0-9]{1,3}%|    )\r");
    return std::regex_replace(text, meter, "");
}

// --- Help and version ---------------------------------------------------------------------

TEST(CommandLineHelp, HelpAndVersionPrintOnStandardOutputAndExitZero) {
    // The scratch folder is the working folder, so any file a help or version run wrote would show
    // up in the check at the end.
    ScratchDirectory scratch;
    for (const std::vector<std::string>& words :
         {std::vector<std::string>{"--help"}, {"-h"}, {"-v", "--help"}, {"-vh"}, {"-h", "--"}}) {
        const auto result = runArborist(words, scratch.path());
        EXPECT_EQ(result.exitStatus, 0) << words[0];
        EXPECT_TRUE(result.standardOutput.starts_with("arborist grows")) << result.standardOutput;
        EXPECT_EQ(result.standardError, "");
    }
    const auto version = runArborist({"--version"}, scratch.path());
    EXPECT_EQ(version.exitStatus, 0);
    EXPECT_EQ(version.standardOutput, "arborist 1.08\n");
    // No help or version run writes a file.
    EXPECT_EQ(filesIn(scratch.path()), std::vector<std::string>{});
}

TEST(CommandLineHelp, HelpNamesBothRoadsEveryOptionAndAnExamplePerRoad) {
    ScratchDirectory scratch;
    const std::string help = runArborist({"--help"}, scratch.path()).standardOutput;
    EXPECT_NE(help.find("arborist [options] ls-name"), std::string::npos);
    EXPECT_NE(help.find("arborist -M|-H|-Y [options] parameter-file"), std::string::npos);
    // Each option letter must appear followed by a space, as in "-V ".
    for (const char letter : std::string("VPOLSiecBbRd3vXptuarglHTYMsoqhW")) {
        EXPECT_NE(help.find(std::string("-") + letter + " "), std::string::npos) << letter;
    }
    for (const char* group : {"Output", "L-system", "Neurons", "Seeding", "Limits"}) {
        // Each group heading starts its own line.
        EXPECT_NE(help.find(std::string("\n") + group), std::string::npos) << group;
    }
    EXPECT_NE(help.find("Where the output goes"), std::string::npos);
    EXPECT_NE(help.find("examples/plant\n"), std::string::npos);
    EXPECT_NE(help.find("examples/motoneuron.prm\n"), std::string::npos);
}

TEST(CommandLineHelp, HelpWordsWithAFileNameStillRunAsBefore) {
    ScratchDirectory scratch;
    // -h with a file name does nothing; after "--help" the next word is the file name.
    const auto plain = runArborist({fixture("ls/branching_example")}, scratch.path());
    EXPECT_EQ(runArborist({"-h", fixture("ls/branching_example")}, scratch.path()).standardOutput,
              plain.standardOutput);
    EXPECT_EQ(runArborist({"--help", fixture("ls/branching_example")}, scratch.path()).standardOutput,
              plain.standardOutput);
    // A command line that the scanner cannot read keeps its error.
    const auto unknown = runArborist({"-h", "-G"}, scratch.path());
    EXPECT_EQ(unknown.exitStatus, 1);
    EXPECT_EQ(unknown.standardOutput, kBanner + framedError("Option -G not known"));
}

// --- Output paths: -o PATH ------------------------------------------------------------------

struct FormatCase {
    // Name of the file the run writes in the working folder when no -o is given.
    std::string option;  // empty: the default VOL
    std::string fixedName;
    std::string input;
};

class OutputPath : public ::testing::TestWithParam<FormatCase> {};

TEST_P(OutputPath, WritesTheSameBytesToPathAndEchoesIt) {
    const FormatCase& c = GetParam();
    ScratchDirectory scratch;
    std::vector<std::string> fixedRun;
    // An empty option means the run uses the default format with no option word.
    if (!c.option.empty()) {
        fixedRun.push_back(c.option);
    }
    // pathRun copies the options before the input is added to fixedRun, then gets "-o", the path
    // and the input.
    std::vector<std::string> pathRun = fixedRun;
    fixedRun.push_back(c.input);
    // The folder of the path is made here; the rejection cases show -o does not make it.
    std::filesystem::create_directory(scratch.file("out"));
    pathRun.insert(pathRun.end(), {"-o", "out/grown.file", c.input});
    const auto fixed = runArborist(fixedRun, scratch.path());
    const auto atPath = runArborist(pathRun, scratch.path());
    ASSERT_EQ(fixed.exitStatus, 0);
    ASSERT_EQ(atPath.exitStatus, 0) << atPath.standardOutput;
    // The file at the -o path must hold the same bytes as the file at its fixed name.
    EXPECT_EQ(readFile(scratch.file("out/grown.file")), readFile(scratch.file(c.fixedName)));
    // Nothing else is written into the folder of the path.
    EXPECT_EQ(filesIn(scratch.file("out")), std::vector<std::string>{"grown.file"});
    std::string expected = fixed.standardOutput;
    const std::string echoed = ": " + c.fixedName + "\n";
    // The fixed run echoes its file name as ": output.vol" and the like; with that one echo
    // changed to the -o path, the two outputs must match exactly.
    expected.replace(expected.find(echoed), echoed.size(), ": out/grown.file\n");
    EXPECT_EQ(atPath.standardOutput, expected);
}

INSTANTIATE_TEST_SUITE_P(
    EveryFormat, OutputPath,
    ::testing::Values(FormatCase{"", "output.vol", fixture("ls/small_plant")},
                      FormatCase{"-v", "output.pov", fixture("ls/small_plant")},
                      FormatCase{"-cv", "output.inc", fixture("ls/small_plant")},
                      FormatCase{"-b", "output.pov", fixture("ls/small_plant")},
                      FormatCase{"-O", "output.blb", fixture("ls/small_plant")},
                      FormatCase{"-d", "output.dxf", fixture("ls/small_plant")},
                      FormatCase{"-3", "output.dxf", fixture("ls/small_plant")},
                      FormatCase{"-R", "output.raw", fixture("ls/small_plant")},
                      FormatCase{"-V", "output.wrl", fixture("ls/small_plant")},
                      FormatCase{"-MT", "output.swc", fixture("models/burke_constant_tree.prm")}));

// -B writes eight files, output0.pov to output7.pov; with -o the digit goes before the path's
// extension, or at the end of a path with none.
TEST(OutputPathOfBlobSet, PutsTheDigitBeforeTheExtension) {
    ScratchDirectory scratch;
    std::filesystem::create_directory(scratch.file("out"));
    const std::string input = fixture("models/burke_constant_tree.prm");
    ASSERT_EQ(runArborist({"-M", "-B", input}, scratch.path()).exitStatus, 0);
    ASSERT_EQ(runArborist({"-M", "-B", "-o", "out/cell.pov", input}, scratch.path()).exitStatus, 0);
    const auto bare = runArborist({"-M", "-B", "-o", "out/bare", input}, scratch.path());
    ASSERT_EQ(bare.exitStatus, 0);
    for (int k = 0; k < 8; ++k) {
        const std::string index = std::to_string(k);
        const std::string fixedFile = readFile(scratch.file("output" + index + ".pov"));
        EXPECT_EQ(readFile(scratch.file("out/cell" + index + ".pov")), fixedFile) << k;
        EXPECT_EQ(readFile(scratch.file("out/bare" + index)), fixedFile) << k;
        EXPECT_NE(bare.standardOutput.find("Pov file       : out/bare" + index + "\n"), std::string::npos);
    }
    // Eight files for out/cell plus eight for out/bare make 16.
    EXPECT_EQ(filesIn(scratch.file("out")).size(), 16u);
}

// A mutation run writes mutation.ls into the folder of the -o path instead of the working folder.
TEST(OutputPathWithMutation, WritesTheMutationFileIntoPathsFolder) {
    ScratchDirectory scratch;
    std::filesystem::create_directory(scratch.file("out"));
    const std::string input = fixture("ls/mutable_rules");
    // The first run, without -o, gives the reference mutation.ls in the working folder.
    ASSERT_EQ(runArborist({"-u", "7", "-L", "5", input}, scratch.path()).exitStatus, 0);
    const auto atPath = runArborist({"-u", "7", "-L", "5", "-o", "out/plant.vol", input}, scratch.path());
    ASSERT_EQ(atPath.exitStatus, 0);
    EXPECT_NE(atPath.standardOutput.find("Saving ls file : out/mutation.ls\n"), std::string::npos);
    EXPECT_EQ(readFile(scratch.file("out/mutation.ls")), readFile(scratch.file("mutation.ls")));
    EXPECT_EQ(filesIn(scratch.file("out")), (std::vector<std::string>{"mutation.ls", "plant.vol"}));
}

// A path that cannot be opened, the options that come before it and the system's reason that the
// error must name.
struct UnusablePath {
    std::vector<std::string> options;
    std::string path;
    std::string reason;
};

class OutputPathRejects : public ::testing::TestWithParam<UnusablePath> {};

TEST_P(OutputPathRejects, NamingPathAndTheSystemsReasonAndWritesNothing) {
    const UnusablePath& c = GetParam();
    ScratchDirectory scratch;
    // A plain file and a folder give the "Not a directory" and "Is a directory" cases.
    testing::writeFile(scratch.file("afile"), "x");
    std::filesystem::create_directory(scratch.file("folder"));
    std::vector<std::string> words = c.options;
    words.insert(words.end(), {"-o", c.path, fixture("ls/mutable_rules")});
    const auto result = runArborist(words, scratch.path());
    EXPECT_EQ(result.exitStatus, 1);
    EXPECT_TRUE(result.standardOutput.ends_with(framedError("Cannot open file [" + c.path + "]: " + c.reason)))
        << result.standardOutput;
    // No "Arborist file" line means the path is checked before the input file is read.
    EXPECT_EQ(result.standardOutput.find("Arborist file"), std::string::npos) << "stops before reading";
    // The failed run creates nothing: the working folder still holds only the two entries made
    // above.
    EXPECT_EQ(filesIn(scratch.path()), (std::vector<std::string>{"afile", "folder"}));
    EXPECT_EQ(filesIn(scratch.file("folder")), std::vector<std::string>{});
}

// A missing folder fails for a single file and for the -B file set with a mutation; a folder path
// fails with or without a trailing slash; an empty path fails as missing.
INSTANTIATE_TEST_SUITE_P(
    Cases, OutputPathRejects,
    ::testing::Values(UnusablePath{{"-v"}, "out/plant.pov", "No such file or directory"},
                      UnusablePath{{"-B", "-u", "3"}, "out/plant.pov", "No such file or directory"},
                      UnusablePath{{}, "afile/plant.vol", "Not a directory"},
                      UnusablePath{{"-R"}, "folder", "Is a directory"},
                      UnusablePath{{"-R"}, "folder/", "Is a directory"},
                      UnusablePath{{"-R"}, "", "No such file or directory"}));

// --- Quiet: -q ------------------------------------------------------------------------------

TEST(QuietRun, PrintsEverythingButTheProgressMeter) {
    // Three runs, one per road and format: ls with POV output, ls with a mutation and raw output,
    // and a neuron with SWC output.
    const std::vector<std::vector<std::string>> runs = {
        {"-v", "-r", "4", fixture("ls/branching_example")},
        {"-u", "3", "-L", "1", "-R", fixture("ls/mutable_rules")},
        {"-Y", "-T", fixture("models/hillman_constant_tree.prm")}};
    for (const std::vector<std::string>& words : runs) {
        ScratchDirectory scratch;
        const auto normal = runArborist(words, scratch.path());
        // The three formats are joined so one comparison covers whichever files a run wrote.
        const std::string normalFiles = readFile(scratch.file("output.pov")) + readFile(scratch.file("output.raw")) +
                                        readFile(scratch.file("output.swc"));
        std::vector<std::string> quietWords{"-q"};
        quietWords.insert(quietWords.end(), words.begin(), words.end());
        // The quiet run writes into the same folder, replacing the normal run's files before they
        // are read again.
        const auto quiet = runArborist(quietWords, scratch.path());
        EXPECT_EQ(quiet.exitStatus, 0);
        // This guard proves the normal run showed a meter, so the comparison below is not
        // trivially true.
        ASSERT_NE(normal.standardOutput, withoutMeter(normal.standardOutput)) << "the normal run shows a meter";
        EXPECT_EQ(quiet.standardOutput, withoutMeter(normal.standardOutput)) << words.back();
        EXPECT_EQ(readFile(scratch.file("output.pov")) + readFile(scratch.file("output.raw")) +
                      readFile(scratch.file("output.swc")),
                  normalFiles);
    }
}

// --- Seeds on the ls road -------------------------------------------------------------------

// The mutation file and the random turns of ~ that a run with these seed options writes.
std::string seededFiles(const ScratchDirectory& scratch, const std::vector<std::string>& seedOptions) {
    // One run mutates the rules 12 times and another draws random turns with raw output, both with
    // the same seed options, so one seed drives two kinds of random use.
    std::vector<std::string> mutate{"-u", "12"};
    mutate.insert(mutate.end(), seedOptions.begin(), seedOptions.end());
    mutate.push_back(fixture("ls/mutable_rules"));
    std::vector<std::string> turn{"-R"};
    turn.insert(turn.end(), seedOptions.begin(), seedOptions.end());
    turn.push_back(fixture("ls/random_turns"));
    EXPECT_EQ(runArborist(mutate, scratch.path()).exitStatus, 0);
    EXPECT_EQ(runArborist(turn, scratch.path()).exitStatus, 0);
    // The separator keeps the two files apart in the joined text.
    return readFile(scratch.file("mutation.ls")) + "\n--\n" + readFile(scratch.file("output.raw"));
}

TEST(LsRoadSeed, SameSeedSameFilesOtherSeedOtherFiles) {
    ScratchDirectory scratch;
    const std::string one = seededFiles(scratch, {"-s", "1"});
    EXPECT_EQ(seededFiles(scratch, {"-s", "1"}), one);
    // "-s1.0" seeds like "-s 1", since only the parsed value matters.
    EXPECT_EQ(seededFiles(scratch, {"-s1.0"}), one) << "the value counts, not its spelling";
    for (const char* other : {"2", "3", "-1", "1.5", "1000"}) {
        // Negative, fractional and large seeds each give different files.
        EXPECT_NE(seededFiles(scratch, {std::string("-s") + other}), one) << other;
    }
    // -s comes after what -L and -P seed; -s 0 seeds with 0, as they do.
    EXPECT_EQ(seededFiles(scratch, {"-P", "0.2", "-s", "1"}), one);
    // Both sides run in the same scratch folder, and each call reads the files its own runs just
    // wrote.
    EXPECT_EQ(seededFiles(scratch, {"-s", "0"}), seededFiles(scratch, {"-P", "0.2"}));
}

// --- Warnings for mistakes ------------------------------------------------------------------

struct Mistake {
    // The command line with the mistake in it.
    std::vector<std::string> words;
    std::vector<std::string> sameAs;  // a run that prints and writes the same, without the warning
    std::string warning;
};

class MistakeWarns : public ::testing::TestWithParam<Mistake> {};

TEST_P(MistakeWarns, OnStandardErrorAndChangesNothingElse) {
    const Mistake& c = GetParam();
    ScratchDirectory scratch;
    // The reference run goes first; its output.vol is read and then removed, so the check at the
    // end sees only the file the mistaken run wrote.
    const auto reference = runArborist(c.sameAs, scratch.path());
    const std::string referenceFile = readFile(scratch.file("output.vol"));
    std::filesystem::remove(scratch.file("output.vol"));
    const auto result = runArborist(c.words, scratch.path());
    EXPECT_EQ(result.standardError, c.warning);
    EXPECT_EQ(result.exitStatus, reference.exitStatus);
    EXPECT_EQ(result.standardOutput, reference.standardOutput);
    EXPECT_EQ(readFile(scratch.file("output.vol")), referenceFile);
}

// The ls fixture that most mistake cases run.
const std::string kBranching = fixture("ls/branching_example");

// Options after the file name are ignored; text that is not a number keeps the option's default,
// as with -r 2, -t 0 and -p 500000; text with a leading number keeps that number; an ls name given
// with .ls, a parameter file without -M, -H or -Y, and an object limit that cuts the walk each
// warn but run as before.
INSTANTIATE_TEST_SUITE_P(
    Cases, MistakeWarns,
    ::testing::Values(
        Mistake{{kBranching, "-v"}, {kBranching},
                "Warning: -v after the file name is not read; options come first\n"},
        Mistake{{"-r", "1", kBranching, "-g", "x", "-a45"}, {"-r", "1", kBranching},
                "Warning: -g after the file name is not read; options come first\n"
                "Warning: -a45 after the file name is not read; options come first\n"},
        Mistake{{"-r", "x", kBranching}, {kBranching},
                "Warning: option -r: x is not a number; 2 is used instead\n"},
        Mistake{{"-r", "3abc", kBranching}, {"-r", "3", kBranching},
                "Warning: option -r: 3abc is not a number; 3 is used instead\n"},
        Mistake{{"-a", "45x", kBranching}, {"-a", "45", kBranching},
                "Warning: option -a: 45x is not a number; 45 is used instead\n"},
        Mistake{{"-s", "x", "-L", "2", kBranching}, {"-s", "0", "-L", "2", kBranching},
                "Warning: option -s: x is not a number; 0 is used instead\n"},
        Mistake{{"-t", "thin", kBranching}, {kBranching},
                "Warning: option -t: thin is not a number; 0 is used instead\n"},
        Mistake{{"-p", "many", kBranching}, {kBranching},
                "Warning: option -p: many is not a number; 500000 is used instead\n"},
        Mistake{{"-p-5", kBranching}, {kBranching},
                "Warning: option -p: -5 is not a count; 4294967291 is used instead\n"},
        Mistake{{"-S", "64k", kBranching}, {"-S", "64", kBranching},
                "Warning: option -S: 64k is not a number; 64 is used instead\n"},
        Mistake{{"-u", "0x", "-L", "1", kBranching}, {"-u", "0", "-L", "1", kBranching},
                "Warning: option -u: 0x is not a number; 0 is used instead\n"},
        Mistake{{kBranching + ".ls"}, {kBranching + ".ls"},  // the file "...ls.ls" does not exist
                "Warning: name the ls file without .ls: " + kBranching + ", not " + kBranching + ".ls\n"},
        Mistake{{testing::example("motoneuron.prm")}, {testing::example("motoneuron.prm")},
                "Warning: " + testing::example("motoneuron.prm") +
                    " is a parameter file: grow a neuron from it with -M, -H or -Y\n"},
        Mistake{{"-p", "10", kBranching}, {"-p", "10", kBranching},
                "Warning: the object limit (-p 10) stopped the walk after 12 objects; the rest of the "
                "string is not drawn\n"}));

// Compartments come from the colour set by c, so a string without one gives an empty SWC file and
// a warning.
TEST(MistakeWarnings, NoCompartmentsWhenTheStringSetsNoColour) {
    ScratchDirectory scratch;
    const auto result = runArborist({"-T", kBranching}, scratch.path());
    EXPECT_EQ(result.exitStatus, 0);
    EXPECT_EQ(result.standardError, "Warning: no compartments: the string sets no colour with c\n");
    EXPECT_EQ(readFile(scratch.file("output.swc")), "");
    // A string that sets a colour writes compartments and gets no warning.
    const auto coloured = runArborist({"-T", fixture("ls/small_plant")}, scratch.path());
    EXPECT_EQ(coloured.standardError, "");
    // small_plant sets a colour, so the same option writes compartments silently.
    EXPECT_NE(readFile(scratch.file("output.swc")), "");
}

// A parameter file saved under a name without extension is run as an ls name, so the program looks
// for cell.ls and fails, yet the file's lines are recognised and the hint is given.
TEST(MistakeWarnings, AParameterFileWithoutItsExtensionIsRecognisedByItsLines) {
    ScratchDirectory scratch;
    testing::writeFile(scratch.file("cell"), readFile(fixture("models/hillman_constant_tree.prm")));
    const auto result = runArborist({"cell"}, scratch.path());
    EXPECT_EQ(result.exitStatus, 1);
    EXPECT_TRUE(result.standardOutput.ends_with(framedError("Cannot find file [cell.ls]: No such file or directory")));
    EXPECT_EQ(result.standardError, "Warning: cell is a parameter file: grow a neuron from it with -M, -H or -Y\n");
    // Any other file that happens to have the name gets no hint.
    testing::writeFile(scratch.file("notes"), "3 trees\nsome text\n");
    EXPECT_EQ(runArborist({"notes"}, scratch.path()).standardError, "");
}

// --- Mended faults --------------------------------------------------------------------------

TEST(LongMessages, ARuleLongerThanTheMessageBufferIsEchoedWholeOnItsOwnLine) {
    ScratchDirectory scratch;
    const auto result = runArborist({fixture("ls/long_rule")}, scratch.path());
    EXPECT_EQ(result.exitStatus, 0);
    // The rule is "A=" plus 248 × "F+" plus "F": 2 + 496 + 1 = 499 characters, and with the
    // 17-character "Rule           : " label the line is 516 characters, past the 511 of the
    // message buffer.
    std::string rule = "A=";
    for (int i = 0; i < 248; ++i) {
        rule += "F+";
    }
    rule += "F";
    // The B rule right after shows the long line was printed whole and ended with its own line
    // feed.
    EXPECT_NE(result.standardOutput.find("\nRule           : " + rule + "\nRule           : B=F\n"),
              std::string::npos)
        << result.standardOutput;
}

TEST(RecursionDepth, EveryDepthWhoseGenerationCountFitsSixteenBitsRuns) {
    ScratchDirectory scratch;
    // Each depth is echoed as typed, and each accepted depth grows the single segment to 6
    // objects.
    for (const char* depth : {"32767", "-32768.5", "32766.5", "-32768.9"}) {
        const auto result = runArborist({std::string("-r") + depth, fixture("ls/single_segment")}, scratch.path());
        EXPECT_EQ(result.exitStatus, 0) << depth;
        EXPECT_NE(result.standardOutput.find(std::string("Recursion depth: ") + depth + "\n"), std::string::npos);
        EXPECT_NE(result.standardOutput.find("Objects        : 6\n"), std::string::npos) << depth;
    }
    // These depths end the run with status 1 and an error that repeats the depth as typed.
    for (const char* depth : {"32767.5", "32768", "-32769"}) {
        const auto result = runArborist({std::string("-r") + depth, fixture("ls/single_segment")}, scratch.path());
        EXPECT_EQ(result.exitStatus, 1) << depth;
        EXPECT_TRUE(result.standardOutput.ends_with(
            framedError(std::string("Recursion depth ") + depth + " out of range")))
            << result.standardOutput;
    }
}

}  // namespace
}  // namespace arborist
