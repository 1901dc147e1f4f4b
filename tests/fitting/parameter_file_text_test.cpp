// The fitted file as text: lines the model's reader reads as they were meant (no line longer
// than its 79 characters, mixture weights that add to 1 exactly), and a whole fitted file
// that the model accepts.
#include "distributions/parameter_file.h"
#include "distributions/parameter_table.h"
#include "fitting/distribution_fit.h"
#include "fitting/model_fit.h"
#include "fitting/parameter_file_text.h"
#include "models/hillman_model.h"
#include "support/test_support.h"
#include "validation/population_validation.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace arborist {
namespace {

using testing::linesOf;

TEST(ParameterFileText, WritesAMixtureWhoseWeightsAddToOneAsTheReaderWants) {
    DistributionRecord record;
    record.componentCount = 3;
    const DistributionComponent g{DistributionKind::Gaussian, 60, 10, 20, 100, 0};
    const DistributionComponent u{DistributionKind::Uniform, 100, 150, 0, 0, 0};
    record.entries[0] = {1.0 / 3.0, g};
    record.entries[1] = {2.0 / 3.0, u};
    record.entries[2] = {1.0, g};
    const std::string text = recordLines(Parameter::TermBranchPathLength, 3, record);
    EXPECT_EQ(text, "3 TERM_BRANCH_PATHLENGTH M 3\n"
                    "3 TERM_BRANCH_PATHLENGTH G 0.333333 60 10 20 100\n"
                    "3 TERM_BRANCH_PATHLENGTH U 0.333333 100 150\n"
                    "3 TERM_BRANCH_PATHLENGTH G 0.333334 60 10 20 100\n");
    resetParameterTable();
    std::FILE* file = fmemopen(const_cast<char*>(text.data()), text.size(), "r");
    readParameterFile(file, hillmanParameters());
    std::fclose(file);
    const DistributionRecord& read = parameterRecord(Parameter::TermBranchPathLength, 3);
    EXPECT_EQ(read.componentCount, 3);
    EXPECT_DOUBLE_EQ(read.entries[2].cumulativeProbability, 1.0);
    EXPECT_EQ(read.entries[1].component.kind, DistributionKind::Uniform);
}

TEST(ParameterFileText, BreaksCommentsIntoLinesTheReaderSkips) {
    const std::string long_text(300, 'x');
    const std::string words = "DIAM_THRESHOLD of type 3: from 8568 segments at their end diameter, 3992 of which "
                              "bifurcate; fitted G above: mean 0.50098 (95% CI 0.493847 to 0.508113), sd 0.146218";
    for (const std::string& text : {words, long_text}) {
        for (const std::string& line : linesOf(commentLines(text))) {
            EXPECT_EQ(line[0], '#');
            EXPECT_LE(line.size(), 79u) << line;
        }
    }
}

TEST(ParameterFileText, OfAFitIsAFileTheModelReadsWhole) {
    testing::ScratchDirectory scratch;
    const std::vector<Morphology> cells{readMorphology(testing::fixture("fit/one_bifurcation.swc"))};
    const ModelFit fit = fitModel(cells, GrowthModel::Hillman, {3});
    const std::string text = parameterFileText(fit, FitProvenance{"arborist-fit 1.08", 1, std::string(64, 'a'), "now"});
    for (const std::string& line : linesOf(text)) {
        EXPECT_LE(line.size(), 79u) << line;
    }
    EXPECT_NE(text.find("#   " + std::string(64, 'a') + "\n"), std::string::npos);
    EXPECT_NE(text.find("\n3 RALL_POWER K 2\n"), std::string::npos);
    EXPECT_NE(text.find("\n3 DAUGHTER_RATIO K 0.875\n"), std::string::npos);
    testing::writeFile(scratch.file("fitted.prm"), text);
    loadParameterFile(scratch.file("fitted.prm"), GrowthModel::Hillman);  // every parameter the model draws
    EXPECT_EQ(parameterTable.maxType, 3);
}

}  // namespace
}  // namespace arborist
