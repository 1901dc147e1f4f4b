// The real arborist-fit binary on cells grown by the real arborist binary: the file it
// writes and what it says, every input problem with its warning or error, the check's exit
// status, and the report.
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace arborist {
namespace {

using testing::example;
using testing::linesOf;
using testing::namesIn;
using testing::runArborist;
using testing::runFit;

// This maps a name to its file under the fit fixtures.
std::string fitFixture(const std::string& name) {
    return testing::fixture("fit/" + name);
}

bool contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

// Cells first to first + count - 1 grown by the real program, one file each.
std::vector<std::string> grow(const std::string& option, const std::string& parameterFile, int first, int count,
                              const testing::ScratchDirectory& scratch) {
    // With first 1001 and count 3 this grows cell_1001.swc to cell_1003.swc. Each seed gives a
    // different but repeatable cell. EXPECT lets the loop continue past a failed run.
    std::vector<std::string> files;
    for (int seed = first; seed < first + count; ++seed) {
        files.push_back(scratch.file("cell_" + std::to_string(seed) + ".swc"));
        const auto grown = runArborist({option, "-T", "-q", "-s", std::to_string(seed), "-o", files.back(), parameterFile},
                                       scratch.path());
        EXPECT_EQ(grown.exitStatus, 0) << grown.standardError;
    }
    return files;
}

// The arguments are taken by value, and the files go after every option because arborist-fit reads
// its SWC files last.
std::vector<std::string> with(std::vector<std::string> arguments, const std::vector<std::string>& files) {
    arguments.insert(arguments.end(), files.begin(), files.end());
    return arguments;
}

TEST(FitCommand, WritesAParameterFileThatSaysWhereItComesFromAndThatTheModelGrows) {
    testing::ScratchDirectory scratch;
    const auto cells = grow("-H", example("granule_cell.prm"), 1001, 30, scratch);
    const auto fitted = runFit(with({"-H"}, cells), scratch.path());
    ASSERT_EQ(fitted.exitStatus, 0) << fitted.standardError;
    EXPECT_EQ(fitted.standardError, "");
    const auto lines = linesOf(fitted.standardOutput);
    EXPECT_EQ(lines[0], "# Hillman model (arborist -H): parameters fitted by arborist-fit 1.08");
    EXPECT_TRUE(lines[1].starts_with("# to 30 cells on 20") && lines[1].ends_with("Z.")) << lines[1];  // the date
    // The SHA-256 of the cells one after another, as sha256sum gives it.
    std::string command = "cat";
    for (const std::string& cell : cells) {
        command += " " + cell;
    }
    // sha256sum prints 64 hex digits followed by a name, so only the first 64 characters are the
    // digest of the concatenated cells.
    const auto sum = testing::runProgram("/bin/sh", {"-c", command + " | sha256sum"}, scratch.path());
    // The digest sits on its own comment line, indented after "#".
    EXPECT_TRUE(contains(fitted.standardOutput, "\n#   " + sum.standardOutput.substr(0, 64) + "\n"));
    EXPECT_TRUE(contains(fitted.standardOutput, "\n1 SOMADIAM "));
    EXPECT_TRUE(contains(fitted.standardOutput, "\n3 ZTROPISM K 0.05\n"));
    EXPECT_TRUE(contains(fitted.standardOutput, "\n3 FRAGMENTATION K 3\n"));
    // Every output line fits in 79 columns and is a comment or a row starting with 1 or 3.
    for (const std::string& line : lines) {
        EXPECT_LE(line.size(), 79u) << line;
        EXPECT_TRUE(line[0] == '#' || line[0] == '1' || line[0] == '3') << line;
    }
    // -o writes the same; arborist grows a cell from it.
    const auto written = runFit(with({"-H", "-o", "fitted.prm"}, cells), scratch.path());
    ASSERT_EQ(written.exitStatus, 0);
    EXPECT_EQ(written.standardOutput, "");
    const std::string file = testing::readFile(scratch.file("fitted.prm"));
    EXPECT_EQ(file.substr(file.find('\n', file.find('\n') + 1)),
              fitted.standardOutput.substr(fitted.standardOutput.find('\n', fitted.standardOutput.find('\n') + 1)));
    // arborist accepts the fitted file as a -H parameter file and grows a cell from it.
    const auto grown = runArborist({"-H", "-T", "-q", "fitted.prm"}, scratch.path());
    EXPECT_EQ(grown.exitStatus, 0) << grown.standardOutput << grown.standardError;
}

TEST(FitCommand, ChecksAFitByGrowingAndFailsTheWrongModel) {
    testing::ScratchDirectory scratch;
    const auto cells = grow("-H", example("granule_cell.prm"), 1001, 60, scratch);
    // --check 60 grows 60 cells from the fitted file and compares them with the input cells. Both
    // tables go to standard error as CSV, and --report writes HTML.
    const auto right = runFit(with({"-H", "--check", "60", "--report", "report.html"}, cells), scratch.path());
    EXPECT_EQ(right.exitStatus, 0) << right.standardError;
    EXPECT_TRUE(contains(right.standardError, "arborist-fit: the cells against the fitted file's distributions:\n"
                                              "feature,type,n,measured_mean,"));
    EXPECT_TRUE(contains(right.standardError, "arborist-fit: the cells against 60 cells grown from the fitted file:\n"
                                              "feature,n_cells,n_grown,cells_mean,cells_sd,grown_mean,grown_sd,ks_d,"
                                              "p_value,verdict\ntotal_length,60,60,"));
    EXPECT_FALSE(contains(right.standardError, "FAIL"));
    const std::string report = testing::readFile(scratch.file("report.html"));
    EXPECT_EQ(report.substr(0, 15), "<!DOCTYPE html>");
    // The report has no scripts. The only "http" it contains is the SVG namespace, so it links to
    // nothing outside.
    EXPECT_EQ(testing::countOf(report, "<script"), 0u);
    EXPECT_EQ(testing::countOf(report, "http"), testing::countOf(report, "xmlns=\"http://www.w3.org/2000/svg\""));
    EXPECT_TRUE(contains(report, "<table id=\"grown-against-cells\">"));
    // Granule cells' zigzags taken for Burke-Marks bins: grown cells that look nothing like them.
    const auto wrong = runFit(with({"-M", "--check", "60"}, cells), scratch.path());
    // Exit status 3 marks a failed check, and the table shows at least one FAIL row.
    EXPECT_EQ(wrong.exitStatus, 3);
    EXPECT_TRUE(contains(wrong.standardError, ",FAIL\n"));
    EXPECT_TRUE(contains(wrong.standardOutput, "\n3 BINLENGTH "));  // the file is written all the same
}

// Three cells are below the 10-cell threshold. The fit still succeeds, warns, and writes SOMADIAM
// as a constant (K) instead of a spread.
TEST(FitCommand, FitsWhatFewCellsAllowAndSaysHowManyAFitNeeds) {
    testing::ScratchDirectory scratch;
    const auto result = runFit(with({"-H"}, grow("-H", example("granule_cell.prm"), 1001, 3, scratch)), scratch.path());
    EXPECT_EQ(result.exitStatus, 0) << result.standardError;
    EXPECT_TRUE(contains(result.standardError,
                         "arborist-fit: warning: 3 cells are fewer than the 10 a fit needs to show the spread of what "
                         "is drawn once per cell (SOMADIAM, N_STEMS); the parameters are fitted as far as the cells "
                         "allow\n"));
    EXPECT_TRUE(contains(result.standardError, "arborist-fit: warning: SOMADIAM: 3 values (one per cell), fewer than "
                                               "the 10 a fitted spread needs; written as the constant "));
    EXPECT_TRUE(contains(result.standardOutput, "\n1 SOMADIAM K "));
    EXPECT_TRUE(contains(result.standardOutput, "\n3 IBF_BRANCH_PATHLENGTH "));
}

// Twelve grown cells plus one soma-less file: the header then counts 12 cells, not 13.
TEST(FitCommand, LeavesOutCellsWithoutASomaAndRefusesWhenNoneHasOne) {
    testing::ScratchDirectory scratch;
    auto cells = grow("-H", example("granule_cell.prm"), 1001, 12, scratch);
    cells.push_back(testing::fixture("swc/no_soma.swc"));
    const auto result = runFit(with({"-H"}, cells), scratch.path());
    EXPECT_EQ(result.exitStatus, 0) << result.standardError;
    EXPECT_TRUE(contains(result.standardError, "arborist-fit: " + testing::fixture("swc/no_soma.swc") +
                                                   ": warning: no soma (no sample of type 1); the cell is left out of "
                                                   "the fit\n"));
    EXPECT_TRUE(contains(result.standardOutput, "parameters fitted by arborist-fit 1.08\n# to 12 cells on "));
    // When the only cell has no soma, nothing is fitted. The run exits 1 with empty standard
    // output.
    const auto none = runFit({"-H", testing::fixture("swc/no_soma.swc")}, scratch.path());
    EXPECT_EQ(none.exitStatus, 1);
    EXPECT_EQ(none.standardOutput, "");
    EXPECT_TRUE(contains(none.standardError, "arborist-fit: no cell has a soma (a sample of type 1); the models grow "
                                             "every tree from one\n"));
}

TEST(FitCommand, WarnsOfCellsTooCoarseForTheSegmentsAndOfPixels) {
    testing::ScratchDirectory scratch;
    const auto coarse = runFit({"-H", fitFixture("coarse_branches.swc")}, scratch.path());
    EXPECT_EQ(coarse.exitStatus, 0) << coarse.standardError;
    // In this fixture all 7 type-3 branches are single compartments, so the warning reads "7 of
    // 7".
    EXPECT_TRUE(contains(coarse.standardError, "arborist-fit: warning: 7 of 7 branches of type 3 are a single "
                                               "compartment, too coarse to show their taper and contraction; TAPER_2 "
                                               "and CONTRACTION are fitted from the others\n"));
    // The pixel warning names each suspect file and its median neurite thickness. The fit then
    // goes ahead on the raw numbers.
    const auto pixels = runFit({"-Y", fitFixture("pixel_units.swc")}, scratch.path());
    EXPECT_EQ(pixels.exitStatus, 0) << pixels.standardError;
    EXPECT_TRUE(contains(pixels.standardError,
                         "arborist-fit: warning: 1 of 1 cells look measured in pixels, not micrometres (" +
                             fitFixture("pixel_units.swc") +
                             ": every coordinate and radius is a whole number and its median neurite is 24 thick); the "
                             "fit takes their numbers as micrometres: scale them by the microscope's micrometres per "
                             "pixel first\n"));
}

TEST(FitCommand, AFileThatCannotBeWrittenWholeLeavesTheEarlierOne) {
    testing::ScratchDirectory scratch;
    const auto cells = grow("-H", example("granule_cell.prm"), 1001, 12, scratch);
    testing::writeFile(scratch.file("fit.prm"), "earlier\n");
    testing::writeFile(scratch.file("fit.html"), "earlier\n");
    const auto before = namesIn(scratch.path());
    // Every file may grow to 2 kB (the fitted file is about 4 kB), then to 16 kB (the report is more).
    const auto file = runFit(with({"-H", "-o", "fit.prm"}, cells), scratch.path(), 2048);
    EXPECT_EQ(file.exitStatus, 1);
    EXPECT_EQ(file.standardError, "arborist-fit: cannot write the parameter file fit.prm: File too large\n");
    EXPECT_EQ(testing::readFile(scratch.file("fit.prm")), "earlier\n");
    // The directory lists the same names as before, so a failed write leaves no extra file behind.
    EXPECT_EQ(namesIn(scratch.path()), before);
    // At 16 kB the parameter file fits but the report does not. fit.prm now holds the new fit
    // while fit.html keeps its earlier text.
    const auto report = runFit(with({"-H", "-o", "fit.prm", "--report", "fit.html"}, cells), scratch.path(), 16384);
    EXPECT_EQ(report.exitStatus, 1);
    EXPECT_EQ(report.standardError, "arborist-fit: cannot write the report fit.html: File too large\n");
    EXPECT_EQ(testing::readFile(scratch.file("fit.html")), "earlier\n");
    EXPECT_TRUE(contains(testing::readFile(scratch.file("fit.prm")), "\n3 IBF_BRANCH_PATHLENGTH "));
    EXPECT_EQ(namesIn(scratch.path()), before);
    // Standard output that cannot take the file.
    testing::ProcessSetup full;
    full.standardOutput = "/dev/full";
    const auto stdoutFull = testing::finishProcess(testing::startProgram(ARBORIST_FIT_BINARY, with({"-H"}, cells),
                                                                         scratch.path(), full));
    EXPECT_EQ(stdoutFull.exitStatus, 1);
    EXPECT_EQ(stdoutFull.standardError,
              "arborist-fit: cannot write the parameter file to standard output: No space left on device\n");
}

// This holds one rejected command line and the first line it must print on standard error.
struct CommandError {
    std::vector<std::string> arguments;
    std::string message;  // the first line on standard error
};

class FitCommandRejects : public ::testing::TestWithParam<CommandError> {};

TEST_P(FitCommandRejects, WithThisMessageAndStatus1) {
    testing::ScratchDirectory scratch;
    const auto result = runFit(GetParam().arguments, scratch.path());
    EXPECT_EQ(result.exitStatus, 1);
    EXPECT_EQ(result.standardOutput, "");  // no file half written
    // Only the first line of standard error is compared, since some errors may add more lines
    // after it.
    EXPECT_EQ(result.standardError.substr(0, result.standardError.find('\n')), GetParam().message);
}

// The cycle error names the file with a position after the colon. --types accepts types 3 to 8,
// and --check accepts 1 to 100000 cells.
INSTANTIATE_TEST_SUITE_P(
    Cases, FitCommandRejects,
    ::testing::Values(
        CommandError{{"-H", "--types", "3,4", fitFixture("one_bifurcation.swc")},
                     "arborist-fit: no cell has a tree of type 4"},
        CommandError{{"-H", fitFixture("types_three_and_five.swc")},
                     "arborist-fit: the models grow trees of every type from 3 up to the largest, but the cells have "
                     "no trees of type 4 (types to fit: 3, 5)"},
        CommandError{{"-M", fitFixture("one_bifurcation.swc"), testing::fixture("swc/cycle.swc")},
                     "arborist-fit: " + testing::fixture("swc/cycle.swc") +
                         ":2: the parents of samples 2, 3 and 4 form a cycle"},
        CommandError{{"-H", "missing.swc"}, "arborist-fit: missing.swc: cannot be read: No such file or directory"},
        CommandError{{fitFixture("one_bifurcation.swc")}, "arborist-fit: give the growth model to fit: -M, -H or -Y"},
        CommandError{{"-H"}, "arborist-fit: no SWC files given"},
        CommandError{{"-H", "-M", fitFixture("one_bifurcation.swc")}, "arborist-fit: give one growth model: -M, -H or -Y"},
        CommandError{{"-H", "--types", "2,3", fitFixture("one_bifurcation.swc")},
                     "arborist-fit: --types takes dendrite types from 3 to 8, as in 3,4, not '2,3'"},
        CommandError{{"-H", "--check", "0", fitFixture("one_bifurcation.swc")},
                     "arborist-fit: --check needs a number of cells from 1 to 100000, not '0'"},
        CommandError{{"-H", "--check"}, "arborist-fit: --check needs a value"},
        CommandError{{"-H", "--bogus", fitFixture("one_bifurcation.swc")}, "arborist-fit: unknown option --bogus"},
        CommandError{{"-H", "-o", "no/such/folder/fit.prm", fitFixture("one_bifurcation.swc")},
                     "arborist-fit: cannot write the parameter file no/such/folder/fit.prm: No such file or directory"}));

// --help exits 0 and starts with the usage line. --version prints the same version that heads the
// fitted file.
TEST(FitCommand, PrintsItsUsageAndVersion) {
    testing::ScratchDirectory scratch;
    const auto help = runFit({"--help"}, scratch.path());
    EXPECT_EQ(help.exitStatus, 0);
    EXPECT_TRUE(help.standardOutput.starts_with(
        "Usage: arborist-fit -M|-H|-Y [--types 3,4] [-o FILE] [--check N] [--report FILE.html] FILE.swc...\n"));
    const auto version = runFit({"--version"}, scratch.path());
    EXPECT_EQ(version.standardOutput, "arborist-fit 1.08\n");
}

}  // namespace
}  // namespace arborist
