// The real arborist-measure binary: measures of hand-made files, its errors and exit
// statuses, and the validation of populations grown by the real arborist binary.
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

namespace arborist {
namespace {

using testing::example;
using testing::linesOf;
using testing::runArborist;
using testing::runMeasure;

// Builds the path of a hand-made SWC file kept under the fixtures' swc folder.
std::string swcFixture(const std::string& name) {
    return testing::fixture("swc/" + name);
}

// --- measuring ---

TEST(MeasureCommand, PrintsAHeaderAndOneLinePerFileOrPerType) {
    // Both files are measured in one run. The output is one header plus one row per file, in the
    // order the files were given.
    testing::ScratchDirectory scratch;
    const auto plain = runMeasure({swcFixture("y_shaped.swc"), swcFixture("three_point_soma.swc")}, scratch.path());
    EXPECT_EQ(plain.exitStatus, 0) << plain.standardError;
    EXPECT_EQ(plain.standardError, "");
    const auto lines = linesOf(plain.standardOutput);
    ASSERT_EQ(lines.size(), 3u);
    // Only the start of each line is compared, so columns after the ones shown may change without
    // breaking this test.
    EXPECT_TRUE(lines[0].starts_with("file,type,soma_diameter,stems,bifurcations,")) << lines[0];
    EXPECT_TRUE(lines[1].starts_with(swcFixture("y_shaped.swc") + ",all,10.0000,1,1,2,3,20.0000,")) << lines[1];
    EXPECT_TRUE(lines[2].starts_with(swcFixture("three_point_soma.swc") + ",all,10.0000,1,0,1,1,10.0000,")) << lines[2];

    // With --per-type, the "all" row is followed by one row per sample type in ascending order. In
    // y_shaped.swc these are type 1, the soma, and type 3.
    const auto perType = runMeasure({"--per-type", swcFixture("y_shaped.swc")}, scratch.path());
    const auto typeLines = linesOf(perType.standardOutput);
    ASSERT_EQ(typeLines.size(), 4u);  // header, the cell, the soma, the dendrite
    // The soma row repeats the soma diameter 10 but has zero stems and bifurcations, since those
    // belong to the type 3 row.
    EXPECT_NE(typeLines[2].find(",1,10.0000,0,0,0,0,0.0000,"), std::string::npos) << typeLines[2];
    EXPECT_NE(typeLines[3].find(",3,10.0000,1,1,2,3,20.0000,"), std::string::npos) << typeLines[3];
}

TEST(MeasureCommand, PrintsShollProfilesAndJson) {
    testing::ScratchDirectory scratch;
    // With a step of 5, the profile goes 5, 10, 15, 20, and at 20 the count has fallen to 0. The
    // y_shaped tree is therefore crossed by the spheres of radius 10 and 15 only.
    const auto sholl = runMeasure({"--sholl", "5", swcFixture("y_shaped.swc")}, scratch.path());
    EXPECT_EQ(sholl.exitStatus, 0) << sholl.standardError;
    const std::string file = swcFixture("y_shaped.swc");
    EXPECT_EQ(sholl.standardOutput, "file,type,radius,intersections\n" + file + ",all,5.0000,0\n" + file +
                                        ",all,10.0000,1\n" + file + ",all,15.0000,1\n" + file + ",all,20.0000,0\n");
    // The JSON form is an array with one object per line. The "all" type is a quoted string and a
    // numeric type is unquoted. With --per-type the type 3 rows follow the "all" rows, and no soma
    // rows appear in the profile.
    const auto json = runMeasure({"--json", "--sholl", "10", "--per-type", swcFixture("y_shaped.swc")}, scratch.path());
    EXPECT_EQ(json.exitStatus, 0);
    EXPECT_EQ(json.standardOutput, "[\n {\"file\": \"" + file + "\", \"type\": \"all\", \"radius\": 10.0000, "
                                   "\"intersections\": 1},\n {\"file\": \"" + file +
                                       "\", \"type\": \"all\", \"radius\": 20.0000, \"intersections\": 0},\n {\"file\": \"" +
                                       file + "\", \"type\": 3, \"radius\": 10.0000, \"intersections\": 1},\n {\"file\": \"" +
                                       file + "\", \"type\": 3, \"radius\": 20.0000, \"intersections\": 0}\n]\n");
}

TEST(MeasureCommand, WarnsOfAMissingSomaAndStillMeasures) {
    testing::ScratchDirectory scratch;
    // A file with no soma still exits with status 0. The warning goes to standard error, and
    // standard output holds the header and one row.
    const auto result = runMeasure({swcFixture("no_soma.swc")}, scratch.path());
    EXPECT_EQ(result.exitStatus, 0);
    EXPECT_EQ(result.standardError, "arborist-measure: " + swcFixture("no_soma.swc") +
                                        ": warning: no soma (no sample of type 1); distances are taken from the "
                                        "first sample\n");
    EXPECT_EQ(linesOf(result.standardOutput).size(), 2u);
}

// --- errors ---

struct CommandError {
    // Holds the arguments and only the first line of standard error; later lines of standard error
    // are not checked.
    std::vector<std::string> arguments;
    std::string message;  // the first line on standard error
};

class MeasureCommandRejects : public ::testing::TestWithParam<CommandError> {};

TEST_P(MeasureCommandRejects, WithThisMessageAndStatus1) {
    testing::ScratchDirectory scratch;
    const auto result = runMeasure(GetParam().arguments, scratch.path());
    EXPECT_EQ(result.exitStatus, 1);
    // In the first case y_shaped.swc is valid and comes before cycle.swc. An empty standard output
    // shows that no row is printed for any file once one file is refused.
    EXPECT_EQ(result.standardOutput, "");  // nothing half done on standard output
    EXPECT_EQ(result.standardError.substr(0, result.standardError.find('\n')), GetParam().message);
}

// File errors carry the file name and the SWC line number, for example cycle.swc:2. The last case
// goes past the option checks and fails in parameter parsing, so its message has the "ERROR:" form
// of the growth program, not the arborist-measure prefix.
INSTANTIATE_TEST_SUITE_P(
    Cases, MeasureCommandRejects,
    ::testing::Values(
        CommandError{{swcFixture("y_shaped.swc"), swcFixture("cycle.swc")},
                     "arborist-measure: " + swcFixture("cycle.swc") + ":2: the parents of samples 2, 3 and 4 form a cycle"},
        CommandError{{swcFixture("negative_radius.swc")},
                     "arborist-measure: " + swcFixture("negative_radius.swc") + ":3: negative radius -0.5 of sample 3"},
        CommandError{{"missing.swc"}, "arborist-measure: missing.swc: cannot be read: No such file or directory"},
        CommandError{{}, "arborist-measure: no SWC files given"},
        CommandError{{"--sholl", "-3", swcFixture("y_shaped.swc")},
                     "arborist-measure: --sholl needs a positive number of micrometres, not '-3'"},
        CommandError{{"--sholl"}, "arborist-measure: --sholl needs a value"},
        CommandError{{"--sholl", "0.000001", swcFixture("y_shaped.swc")},
                     "arborist-measure: a Sholl step of 0.000001 makes more than 1000000 spheres for " +
                         swcFixture("y_shaped.swc")},
        CommandError{{"--bogus", swcFixture("y_shaped.swc")}, "arborist-measure: unknown option --bogus"},
        CommandError{{"--against", example("motoneuron.prm"), swcFixture("y_shaped.swc")},
                     "arborist-measure: --against needs the growth model of the parameter file: -M, -H or -Y"},
        CommandError{{"-M", swcFixture("y_shaped.swc")},
                     "arborist-measure: -M, -H and -Y name the model of a parameter file given with --against"},
        CommandError{{"--against", example("motoneuron.prm"), "-M", "-H", swcFixture("y_shaped.swc")},
                     "arborist-measure: give one growth model: -M, -H or -Y"},
        CommandError{{"--report", "r.html", swcFixture("y_shaped.swc")}, "arborist-measure: --report needs --against"},
        CommandError{{"--against", "missing.prm", "-M", swcFixture("y_shaped.swc")},
                     "arborist-measure: cannot open the parameter file missing.prm: No such file or directory"},
        CommandError{{"--against", example("granule_cell.prm"), "-M", swcFixture("y_shaped.swc")},
                     "ERROR: unknown parameter IBF_BRANCH_PATHLENGTH"}));

// --help counts as success: status 0, with the usage on standard output, not standard error.
TEST(MeasureCommand, PrintsItsUsageOnHelp) {
    testing::ScratchDirectory scratch;
    const auto result = runMeasure({"--help"}, scratch.path());
    EXPECT_EQ(result.exitStatus, 0);
    EXPECT_TRUE(result.standardOutput.starts_with(
        "Usage: arborist-measure [--per-type] [--sholl STEP] [--json] FILE.swc...\n"));
}

// --- validation of grown populations ---

// Grows cells with seeds 1 to count as the real program does, one file each.
std::vector<std::string> growPopulation(const std::string& option, const std::string& parameterFile, int count,
                                        const testing::ScratchDirectory& scratch) {
    // Each grown cell is written to output.swc and renamed to cell_<seed>.swc before the next
    // seed's run would overwrite it. The seeds run from 1 to count. The result of rename is not
    // checked, so a failed rename shows up later as a missing file.
    std::vector<std::string> files;
    for (int seed = 1; seed <= count; ++seed) {
        const auto grown = runArborist({option, "-T", "-s", std::to_string(seed), parameterFile}, scratch.path());
        EXPECT_EQ(grown.exitStatus, 0) << grown.standardError;
        files.push_back(scratch.file("cell_" + std::to_string(seed) + ".swc"));
        std::rename(scratch.file("output.swc").c_str(), files.back().c_str());
    }
    return files;
}

struct Verdict {
    std::string feature;
    std::string verdict;
};

// Skips the header at index 0. It takes the text before the first comma as the feature and the
// text after the last comma as the verdict, so it only understands CSV output, not JSON.
std::vector<Verdict> verdictsOf(const std::string& table) {
    std::vector<Verdict> verdicts;
    const auto lines = linesOf(table);
    for (std::size_t i = 1; i < lines.size(); ++i) {
        verdicts.push_back({lines[i].substr(0, lines[i].find(',')), lines[i].substr(lines[i].rfind(',') + 1)});
    }
    return verdicts;
}

// Each population test grows 200 cells, one run of the real binary per cell.
constexpr int kPopulation = 200;

TEST(PopulationValidation, PassesForTheMotoneuronsAndFailsOnlyTheShiftedStemDiameter) {
    testing::ScratchDirectory scratch;
    const std::vector<std::string> cells = growPopulation("-M", example("motoneuron.prm"), kPopulation, scratch);
    std::vector<std::string> arguments{"--against", example("motoneuron.prm"), "-M"};
    arguments.insert(arguments.end(), cells.begin(), cells.end());
    const auto result = runMeasure(arguments, scratch.path());
    EXPECT_EQ(result.exitStatus, 0) << result.standardOutput << result.standardError;
    EXPECT_EQ(linesOf(result.standardOutput)[0],
              "feature,type,n,measured_mean,measured_sd,expected_mean,expected_sd,ks_d,p_value,verdict");
    const std::vector<Verdict> verdicts = verdictsOf(result.standardOutput);
    std::vector<std::string> features;
    for (const Verdict& v : verdicts) {
        features.push_back(v.feature);
        EXPECT_EQ(v.verdict, "PASS") << v.feature;
    }
    // Checks which features are compared and their order: eight, from SOMADIAM to DAUGHTER_RATIO.
    // A parameter that is not compared, such as EXELEV, only earns a note on standard error.
    EXPECT_EQ(features, (std::vector<std::string>{"SOMADIAM", "N_STEMS", "STEM_DIAMETER", "TREEELEV", "TREEAZIM",
                                                  "BINLENGTH", "BIFAMPLITUDE", "DAUGHTER_RATIO"}));
    EXPECT_NE(result.standardError.find("arborist-measure: note: EXELEV of type 3 is not compared"), std::string::npos);

    // The same cells against a file whose stem diameters are two standard deviations thicker.
    std::string shifted = testing::readFile(example("motoneuron.prm"));
    // The stem diameter mean moves from 7.7 to 13.5. That is 5.8, or 2 × 2.9, two standard
    // deviations, with the spread and the limits 2 and 20 kept. Only the first occurrence of this
    // line is replaced; the ASSERT above guarantees there is one.
    const std::string line = "3 STEM_DIAMETER G 7.7 2.9 2 20";
    ASSERT_NE(shifted.find(line), std::string::npos);
    shifted.replace(shifted.find(line), line.size(), "3 STEM_DIAMETER G 13.5 2.9 2 20");
    testing::writeFile(scratch.file("shifted.prm"), shifted);
    arguments[1] = scratch.file("shifted.prm");
    const auto failed = runMeasure(arguments, scratch.path());
    // Status 3 means a comparison failed, which keeps it apart from status 1, used for a refused
    // command. Every other feature must still pass against the shifted file.
    EXPECT_EQ(failed.exitStatus, 3);
    for (const Verdict& v : verdictsOf(failed.standardOutput)) {
        EXPECT_EQ(v.verdict, v.feature == "STEM_DIAMETER" ? "FAIL" : "PASS") << v.feature;
    }
}

TEST(PopulationValidation, AReportThatCannotBeWrittenWholeLeavesTheEarlierOne) {
    testing::ScratchDirectory scratch;
    // Twelve granule cells, grown without the size limit that the report run gets later.
    const std::vector<std::string> cells = growPopulation("-H", example("granule_cell.prm"), 12, scratch);
    testing::writeFile(scratch.file("report.html"), "earlier\n");
    // The snapshot is taken after report.html is written. An equal listing afterwards therefore
    // means no new or temporary file was left behind, and none went missing.
    const auto before = testing::namesIn(scratch.path());
    std::vector<std::string> arguments{"--against", example("granule_cell.prm"), "-H", "--report", "report.html"};
    arguments.insert(arguments.end(), cells.begin(), cells.end());
    // Files may grow to 16 kB; the page is larger.
    const auto result = testing::runProgram(ARBORIST_MEASURE_BINARY, arguments, scratch.path(), 16384);
    EXPECT_EQ(result.exitStatus, 1);
    EXPECT_EQ(result.standardOutput, "");
    // The cause ("File too large") comes at the end of standard error, after whatever was printed
    // before it.
    EXPECT_TRUE(result.standardError.ends_with("\narborist-measure: cannot write the report report.html: File too large\n"))
        << result.standardError;
    EXPECT_EQ(testing::readFile(scratch.file("report.html")), "earlier\n");
    EXPECT_EQ(testing::namesIn(scratch.path()), before);
}

// Each parameter list is laid out as: the model option, the example parameter file, then every
// feature expected in the verdicts. So size() - 2 is the feature count, for example 7 for
// granule_cell.prm.
class ModelPopulation : public ::testing::TestWithParam<std::vector<std::string>> {};

TEST_P(ModelPopulation, PassesAgainstItsParameterFile) {
    testing::ScratchDirectory scratch;
    const std::string option = GetParam()[0];
    const std::string parameters = example(GetParam()[1]);
    const std::vector<std::string> cells = growPopulation(option, parameters, kPopulation, scratch);
    std::vector<std::string> arguments{"--json", "--against", parameters, option, "--report", "report.html"};
    arguments.insert(arguments.end(), cells.begin(), cells.end());
    const auto result = runMeasure(arguments, scratch.path());
    EXPECT_EQ(result.exitStatus, 0) << result.standardOutput << result.standardError;
    // Matching the PASS count to the count of all verdicts means every feature passed and no extra
    // feature was compared.
    EXPECT_EQ(testing::countOf(result.standardOutput, "\"verdict\": \"PASS\""), GetParam().size() - 2);
    EXPECT_EQ(testing::countOf(result.standardOutput, "\"verdict\""), GetParam().size() - 2);
    for (std::size_t f = 2; f < GetParam().size(); ++f) {
        EXPECT_NE(result.standardOutput.find("\"feature\": \"" + GetParam()[f] + "\""), std::string::npos);
    }
    // One page that needs nothing from elsewhere.
    const std::string report = testing::readFile(scratch.file("report.html"));
    EXPECT_EQ(report.substr(0, 15), "<!DOCTYPE html>");
    EXPECT_EQ(testing::countOf(report, "<script"), 0u);
    // Every "http" in the page must belong to an SVG namespace declaration, so the page links to
    // nothing outside itself.
    EXPECT_EQ(testing::countOf(report, "http"), testing::countOf(report, "xmlns=\"http://www.w3.org/2000/svg\""));
    // The report has one passing table row per expected feature.
    EXPECT_EQ(testing::countOf(report, "<tr class=\"pass\">"), GetParam().size() - 2);
}

// small_cell.prm also compares TREEELEV and TREEAZIM, which gives nine features against seven for
// the other two files.
INSTANTIATE_TEST_SUITE_P(
    Examples, ModelPopulation,
    ::testing::Values(std::vector<std::string>{"-H", "granule_cell.prm", "SOMADIAM", "N_STEMS", "STEM_DIAMETER",
                                               "IBF_BRANCH_PATHLENGTH", "TERM_BRANCH_PATHLENGTH", "BIFAMPLITUDE",
                                               "DAUGHTER_RATIO"},
                      std::vector<std::string>{"-Y", "ca1_basal.prm", "SOMADIAM", "N_STEMS", "STEM_DIAMETER",
                                               "IBF_BRANCH_PATHLENGTH", "TERM_BRANCH_PATHLENGTH", "BIFAMPLITUDE",
                                               "DAUGHTER_RATIO"},
                      std::vector<std::string>{"-H", "small_cell.prm", "SOMADIAM", "N_STEMS", "STEM_DIAMETER",
                                               "TREEELEV", "TREEAZIM", "IBF_BRANCH_PATHLENGTH",
                                               "TERM_BRANCH_PATHLENGTH", "BIFAMPLITUDE", "DAUGHTER_RATIO"}));

}  // namespace
}  // namespace arborist
