/*
 * Tests the Burke and Hillman parameter-file readers on fixture files. Every read starts from
 * resetProcessState, so each test sees only the records its own file sets in the global
 * parameterTable. The accepting tests then inspect those records directly. Rejections run through
 * readExpectingRejection, which captures standard error and expects a FatalError. The two
 * parameterised suites list each bad fixture with the reader to use and the exact message,
 * newlines included.
 */
#include "distributions/parameter_file.h"

#include "distributions/distribution_line.h"
#include "distributions/parameter_table.h"
#include "driver/console.h"
#include "driver/run.h"
#include "models/burke_model.h"
#include "models/hillman_model.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace arborist {
namespace {

using testing::fixture;

// Which reader to run; readFixture defaults to the Burke one.
enum class Reader { Burke, Hillman };

// Reads tests/fixtures/models/<name> with a fresh table, as the model road does.
void readFixture(const std::string& name, Reader reader = Reader::Burke) {
    // Clearing the process state first keeps the records, maxType and given flags of an earlier
    // test from showing up in this one.
    resetProcessState();
    std::FILE* file = std::fopen(fixture("models/" + name).c_str(), "r");
    // A fatal assertion inside a helper returns from the helper only, so a missing fixture fails
    // the test but does not stop it.
    ASSERT_NE(file, nullptr) << name;
    try {
        reader == Reader::Burke ? readBurkeParameters(file) : readHillmanParameters(file);
    } catch (...) {
        std::fclose(file);
        throw;
    }
    std::fclose(file);
}

struct Rejection {
    bool fatal = false;
    std::string standardError;
};

// fatal stays false when the file is read without error, which the parameterised test then
// reports; standard error is captured whether or not the read throws.
Rejection readExpectingRejection(const std::string& name, Reader reader = Reader::Burke) {
    Rejection rejection;
    ::testing::internal::CaptureStderr();
    try {
        readFixture(name, reader);
    } catch (const FatalError&) {
        rejection.fatal = true;
    }
    rejection.standardError = ::testing::internal::GetCapturedStderr();
    return rejection;
}

// The component of the given mixture entry, the first by default, which is the whole distribution
// for a simple line.
const DistributionComponent& componentOf(Parameter parameter, int type, int entry = 0) {
    return parameterRecord(parameter, type).entries[entry].component;
}

// A simple line gives exactly one component whose cumulative probability is 1.
void expectSimple(Parameter parameter, int type, DistributionKind kind) {
    const DistributionRecord& record = parameterRecord(parameter, type);
    EXPECT_EQ(record.componentCount, 1) << parameterName(parameter) << " " << type;
    EXPECT_EQ(record.entries[0].cumulativeProbability, 1.0);
    EXPECT_EQ(record.entries[0].component.kind, kind) << parameterName(parameter) << " " << type;
}

// --- reads correctly ---

TEST(ParameterFileReads, EveryKindWithItsBoundsRules) {
    readFixture("reads_every_kind.prm");
    // Lines that begin with a blank or a letter were skipped.
    EXPECT_EQ(parameterRecord(Parameter::NStems, 3).componentCount, 0);
    // Lower-case name and letter; no bounds: mean -/+ 1000 deviations.
    expectSimple(Parameter::BinLength, 3, DistributionKind::Gaussian);
    // By that rule, the bounds -490 and 510 fit a mean of 10 and a deviation of 0.5.
    EXPECT_EQ(componentOf(Parameter::BinLength, 3).p3, -490.0);
    EXPECT_EQ(componentOf(Parameter::BinLength, 3).p4, 510.0);
    // Type in hexadecimal; the lower bound given.
    EXPECT_EQ(componentOf(Parameter::BinLength, 4).p3, 2.0);
    EXPECT_EQ(componentOf(Parameter::BinLength, 4).p4, 510.0);
    // Type in octal; both bounds given.
    EXPECT_EQ(componentOf(Parameter::Taper2, 4).p3, -1.0);
    EXPECT_EQ(componentOf(Parameter::Taper2, 4).p4, 3.0);
    // A third uniform number is ignored.
    expectSimple(Parameter::TreeAzim, 5, DistributionKind::Uniform);
    // Uniform keeps its two numbers in p1 and p2.
    EXPECT_EQ(componentOf(Parameter::TreeAzim, 5).p1, 0.0);
    EXPECT_EQ(componentOf(Parameter::TreeAzim, 5).p2, 360.0);
    // A later line replaces the earlier record; extra constant numbers are ignored.
    expectSimple(Parameter::NStems, 6, DistributionKind::Constant);
    EXPECT_EQ(componentOf(Parameter::NStems, 6).p1, 7.0);
    // Gamma: no bounds (shape -/+ 1000 rates), the lower bound only, both bounds.
    expectSimple(Parameter::ExElev, 3, DistributionKind::Gamma);
    // Gamma keeps its third number in p3 and its bounds one field later, in p4 and p5.
    EXPECT_EQ(componentOf(Parameter::ExElev, 3).p3, 3.0);
    EXPECT_EQ(componentOf(Parameter::ExElev, 3).p4, 2.0 - 500.0);
    EXPECT_EQ(componentOf(Parameter::ExElev, 3).p5, 2.0 + 500.0);
    // Type 4 gives only the lower bound, so p5 keeps the default 502; type 5 gives both.
    EXPECT_EQ(componentOf(Parameter::ExElev, 4).p4, 0.5);
    EXPECT_EQ(componentOf(Parameter::ExElev, 4).p5, 502.0);
    EXPECT_EQ(componentOf(Parameter::ExElev, 5).p4, 0.5);
    EXPECT_EQ(componentOf(Parameter::ExElev, 5).p5, 9.0);
    // "010" is octal: type 8.
    EXPECT_EQ(componentOf(Parameter::ExAzim, 8).p1, 8.0);
    // maxType follows the highest type read, here the 8 of the octal line.
    EXPECT_EQ(parameterTable.maxType, 8);
    // The last line has no newline and is never read.
    EXPECT_EQ(parameterRecord(Parameter::BifOrient, 3).componentCount, 0);
}

TEST(ParameterFileReads, SomaDiameterOfAnyTypeFillsTheOneRecordAndRaisesMaxType) {
    readFixture("somadiam_type_seven.prm");
    // Soma diameter fills a single record rather than one per type, yet its type 7 still raises
    // maxType.
    EXPECT_EQ(parameterTable.somaDiameter.componentCount, 1);
    EXPECT_EQ(parameterTable.somaDiameter.entries[0].component.p1, 12.0);
    EXPECT_EQ(parameterTable.maxType, 7);
}

TEST(ParameterFileReads, ALineLongerThan79CharactersIsReadAsSeveral) {
    readFixture("long_comment_line.prm");  // a comment of 79 characters, then a line of its own
    EXPECT_EQ(componentOf(Parameter::NStems, 3).p1, 7.0);
}

TEST(ParameterFileReads, MixedDistributionWithCumulativeProbabilities) {
    readFixture("mixed_three_tenths.prm");
    const DistributionRecord& record = parameterRecord(Parameter::NStems, 3);
    ASSERT_EQ(record.componentCount, 2);
    // Cumulative: the constant takes the first 0.3 and the Gaussian the remaining 0.7.
    EXPECT_EQ(record.entries[0].cumulativeProbability, 0.3);
    EXPECT_EQ(record.entries[1].cumulativeProbability, 1.0);
    EXPECT_EQ(record.entries[0].component.kind, DistributionKind::Constant);
    EXPECT_EQ(record.entries[0].component.p1, 4.0);
    // A Gaussian component without bounds gets them by the simple line's rule.
    EXPECT_EQ(record.entries[1].component.kind, DistributionKind::Gaussian);
    EXPECT_EQ(record.entries[1].component.p3, 6.0 - 1000.0);
    EXPECT_EQ(record.entries[1].component.p4, 6.0 + 1000.0);
    EXPECT_EQ(parameterTable.maxType, 3);
}

TEST(ParameterFileReads, ValidTropismsMarkTheirType) {
    readFixture("tropisms_given.prm");
    EXPECT_EQ(parameterTable.xTropismGiven[3], 1);
    EXPECT_EQ(parameterTable.xTropismGiven[4], 1);  // a Gaussian passes whatever its mean
    EXPECT_EQ(parameterTable.somaTropismGiven[5], 1);
    EXPECT_EQ(parameterTable.xTropismGiven[5], 0);
    EXPECT_EQ(parameterTable.yTropismGiven[3] + parameterTable.zTropismGiven[3], 0);
}

TEST(ParameterFileReads, HillmanReaderPresetsPkAndMarksContraction) {
    readFixture("hillman_constant_tree.prm", Reader::Hillman);
    // Before reading, the Hillman reader sets Pk to the constant 1 for every type slot, so types
    // the file leaves out still have it.
    for (int type = 0; type < kTypeSlots; ++type) {
        expectSimple(Parameter::Pk, type, DistributionKind::Constant);
        EXPECT_EQ(componentOf(Parameter::Pk, type).p1, 1.0);
    }
    EXPECT_EQ(parameterTable.contractionGiven[3], 0);
    testing::ScratchDirectory scratch;
    // A second file, read after a fresh reset, checks that CONTRACTION sets the type's flag and
    // that PK replaces the preset for type 5 only.
    testing::writeFile(scratch.file("contraction.prm"), "3 CONTRACTION K 0.9\n5 PK K 0.5\n");
    resetProcessState();
    std::FILE* file = std::fopen(scratch.file("contraction.prm").c_str(), "r");
    readHillmanParameters(file);
    std::fclose(file);
    EXPECT_EQ(parameterTable.contractionGiven[3], 1);
    EXPECT_EQ(componentOf(Parameter::Pk, 5).p1, 0.5);
    EXPECT_EQ(componentOf(Parameter::Pk, 4).p1, 1.0);
}

TEST(ParameterFileReads, ToUpperCopyKeepsTheTerminator) {
    // The copy is prefilled, so a missing terminator after the six letters would leave RALL_1x,
    // which the comparison would catch.
    char copy[8] = "xxxxxxx";
    toUpperCopy(copy, "Rall_1");
    EXPECT_STREQ(copy, "RALL_1");
}

TEST(ParameterFileReads, TropismRuleLooksAtConstantsOnly) {
    // Constants pass only above a small threshold, here between 1e-8 and 2e-8; other kinds pass
    // whatever their numbers, even a uniform from 0 to 0.
    EXPECT_FALSE(tropismValueValid({DistributionKind::Constant, 1e-8}));
    EXPECT_TRUE(tropismValueValid({DistributionKind::Constant, 2e-8}));
    EXPECT_TRUE(tropismValueValid({DistributionKind::Gaussian, -5.0, 1.0}));
    EXPECT_TRUE(tropismValueValid({DistributionKind::Uniform, 0.0, 0.0}));
}

// --- rejects with this message ---

struct RejectedFile {
    // The fixture's name under tests/fixtures/models, the reader to use, and the whole standard
    // error expected.
    const char* fixture;
    Reader reader;
    const char* message;
};

class ParameterFileRejects : public ::testing::TestWithParam<RejectedFile> {};

// Both the FatalError and the exact text must come: a message with the right words but a missing
// newline fails.
TEST_P(ParameterFileRejects, WithThisMessageOnStandardError) {
    const RejectedFile& c = GetParam();
    const Rejection rejection = readExpectingRejection(c.fixture, c.reader);
    EXPECT_TRUE(rejection.fatal) << c.fixture;
    EXPECT_EQ(rejection.standardError, c.message) << c.fixture;
}

// The same fixture can pass one reader and fail the other, since each knows its own parameter
// names; the tropism messages end with an empty line, hence the two newlines.
INSTANTIATE_TEST_SUITE_P(
    FailureTable, ParameterFileRejects,
    ::testing::Values(
        RejectedFile{"unknown_parameter.prm", Reader::Burke, "ERROR: unknown parameter BRANCHINESS\n"},
        RejectedFile{"hillman_constant_tree.prm", Reader::Burke,
                     "ERROR: unknown parameter IBF_BRANCH_PATHLENGTH\n"},
        RejectedFile{"burke_constant_tree.prm", Reader::Hillman, "ERROR: unknown parameter BINLENGTH\n"},
        RejectedFile{"gaussian_fields_missing.prm", Reader::Burke,
                     "ERROR: incorrect fields for GAUSSIAN BINLENGTH\n"},
        RejectedFile{"gamma_fields_missing.prm", Reader::Burke, "ERROR: incorrect fields for Gamma BINLENGTH\n"},
        RejectedFile{"uniform_one_number.prm", Reader::Burke, "ERROR: incorrect fields for UNIFORM TREEAZIM\n"},
        RejectedFile{"constant_without_value.prm", Reader::Burke, "ERROR: incorrect fields for N_STEMS\n"},
        RejectedFile{"mixed_header_without_count.prm", Reader::Burke, "ERROR: incorrect fields for N_STEMS\n"},
        RejectedFile{"invalid_letter.prm", Reader::Burke, "ERROR: invalid distribution type Q\n"},
        RejectedFile{"mixed_nested.prm", Reader::Burke, "ERROR: invalid distribution type M\n"},
        RejectedFile{"mixed_followed_by_comment.prm", Reader::Burke,
                     "ERROR: invalid mixed distribution N_STEMS\n"},
        RejectedFile{"mixed_name_in_other_case.prm", Reader::Burke,
                     "ERROR: invalid mixed distribution N_STEMS\n"},
        RejectedFile{"mixed_sum_not_one.prm", Reader::Burke,
                     "ERROR: probabilities must add to 1 in mixed N_STEMS distribution\n"},
        RejectedFile{"mixed_without_components.prm", Reader::Burke,
                     "ERROR: probabilities must add to 1 in mixed N_STEMS distribution\n"},
        RejectedFile{"xtropism_zero.prm", Reader::Burke,
                     "ERROR: Invalid value for X tropism: 3 XTROPISM K 0\n\n"},
        RejectedFile{"ytropism_negative.prm", Reader::Hillman,
                     "ERROR: Invalid value for Y tropism: 3 YTROPISM K -0.2\n\n"},
        RejectedFile{"ztropism_tiny.prm", Reader::Burke,
                     "ERROR: Invalid value for Z tropism: 3 ZTROPISM K 1e-9\n\n"},
        // The line printed is the last one read: the mixture's last component.
        RejectedFile{"somatropism_mixed_zero_first.prm", Reader::Burke,
                     "ERROR: Invalid value for SOMA tropism: 4 SOMATROPISM K 0.5 0.3\n\n"}));

// Limits the reader checks on top of the field rules: types 0 to 8, at most 10 components, a name
// and a letter on each line, a mixture completed before the file ends, and a lower bound not above
// the upper one.
INSTANTIATE_TEST_SUITE_P(
    OpenPointsDecided, ParameterFileRejects,
    ::testing::Values(
        RejectedFile{"type_out_of_range.prm", Reader::Burke,
                     "ERROR: type 9 of N_STEMS is not a neurite type from 0 to 8\n"},
        RejectedFile{"mixed_too_many_components.prm", Reader::Burke,
                     "ERROR: mixed N_STEMS distribution of 11 components, at most 10 are allowed\n"},
        RejectedFile{"line_without_name.prm", Reader::Burke, "ERROR: no parameter name in line: 3\n"},
        RejectedFile{"line_without_letter.prm", Reader::Hillman, "ERROR: no distribution type for N_STEMS\n"},
        RejectedFile{"mixed_ends_early.prm", Reader::Burke,
                     "ERROR: file ends inside mixed N_STEMS distribution\n"},
        RejectedFile{"gaussian_bounds_reversed.prm", Reader::Burke,
                     "ERROR: lower bound 12 above upper bound 8 for GAUSSIAN BINLENGTH\n"},
        RejectedFile{"gamma_bounds_reversed.prm", Reader::Burke,
                     "ERROR: lower bound 50 above upper bound 40 for Gamma BINLENGTH\n"}));

}  // namespace
}  // namespace arborist
