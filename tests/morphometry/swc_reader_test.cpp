// The SWC reader: files of any writer read into one checked tree, and every fault named
// with its file and line.
#include "morphometry/morphology.h"
#include "morphometry/swc_error.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <string>

namespace arborist {
namespace {

// Every fixture of this suite lies under the swc folder of the test fixtures.
std::string swcFixture(const std::string& name) {
    return testing::fixture("swc/" + name);
}

// --- reads correctly ---

TEST(SwcReader, ReadsTheSamplesOfAPlainFile) {
    const Morphology m = readMorphology(swcFixture("y_shaped.swc"));
    ASSERT_EQ(m.size(), 4);
    EXPECT_EQ(m.id, (std::vector<int64_t>{1, 2, 3, 4}));
    EXPECT_EQ(m.type, (std::vector<int32_t>{1, 3, 3, 3}));
    // parent holds array indices, not sample numbers: -1 marks a root and 0 points to the first
    // element.
    EXPECT_EQ(m.parent, (std::vector<int32_t>{-1, 0, 1, 1}));
    EXPECT_EQ(m.line, (std::vector<int32_t>{3, 4, 5, 6}));
    EXPECT_DOUBLE_EQ(m.position[2].x, 3.0);
    EXPECT_DOUBLE_EQ(m.position[2].z, 19.0);
    EXPECT_DOUBLE_EQ(m.radius[3], 0.5);
    // Index 1 is the stem; both daughters point to it.
    EXPECT_EQ(m.childCount(1), 2);
    EXPECT_EQ(m.soma.shape, SomaShape::OnePoint);
    EXPECT_DOUBLE_EQ(m.soma.radius, 5.0);
}

TEST(SwcReader, ReadsAnyWritersFileAsTheSameTree) {
    // Headers, CRLF, blank lines, tabs, extra columns, "+0", "1.5e1", "-1.0", and the
    // samples in reverse order: parents come first once read, siblings in file order.
    const Morphology m = readMorphology(swcFixture("y_shaped_any_writer.swc"));
    ASSERT_EQ(m.size(), 4);
    // The file lists the samples in reverse, so once parents are put first, sample 4 still comes
    // before its sibling 3, as it does in the file.
    EXPECT_EQ(m.id, (std::vector<int64_t>{1, 2, 4, 3}));
    EXPECT_EQ(m.parent, (std::vector<int32_t>{-1, 0, 1, 1}));
    EXPECT_EQ(m.line, (std::vector<int32_t>{8, 7, 4, 6}));
    EXPECT_DOUBLE_EQ(m.position[1].z, 15.0);
    EXPECT_DOUBLE_EQ(m.position[2].x, -3.0);
}

TEST(SwcReader, TellsTheShapeOfTheSoma) {
    const Morphology three = readMorphology(swcFixture("three_point_soma.swc"));
    EXPECT_EQ(three.soma.shape, SomaShape::ThreePoint);
    EXPECT_DOUBLE_EQ(three.soma.radius, 5.0);
    EXPECT_DOUBLE_EQ(three.soma.centre.y, 0.0);

    const Morphology contour = readMorphology(swcFixture("contour_soma.swc"));
    EXPECT_EQ(contour.soma.shape, SomaShape::Contour);
    EXPECT_NEAR(contour.soma.radius, 6.0, 1e-12);  // the points' mean distance from their centroid
    EXPECT_NEAR(contour.soma.centre.x, 0.0, 1e-12);

    const Morphology none = readMorphology(swcFixture("no_soma.swc"));
    EXPECT_EQ(none.soma.shape, SomaShape::None);
    // Indices 0 and 2 have no parent, so the file holds two separate trees.
    EXPECT_EQ(none.parent, (std::vector<int32_t>{-1, 0, -1, 2}));  // two trees
}

// --- rejects with this message ---

struct FaultyFile {
    std::string name;
    int line;
    std::string fault;
};

class SwcReaderRejects : public ::testing::TestWithParam<FaultyFile> {};

TEST_P(SwcReaderRejects, NamingTheFileTheLineAndTheFault) {
    const std::string path = swcFixture(GetParam().name);
    try {
        readMorphology(path);
        FAIL() << "read " << path;
    } catch (const SwcError& error) {
        EXPECT_EQ(error.line, GetParam().line);
        EXPECT_EQ(error.fault, GetParam().fault);
        const std::string where = GetParam().line > 0 ? ":" + std::to_string(GetParam().line) : "";
        EXPECT_EQ(std::string(error.what()), path + where + ": " + GetParam().fault);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Faults, SwcReaderRejects,
    ::testing::Values(
        FaultyFile{"six_fields.swc", 2, "6 fields where a sample has 7 (sample number, type, x, y, z, radius, parent)"},
        FaultyFile{"not_a_number.swc", 2, "field 3 (x) is not a number: 'abc'"},
        FaultyFile{"not_finite.swc", 2, "field 5 (z) is not a finite number: 'nan'"},
        FaultyFile{"fractional_sample_number.swc", 2, "field 1 (sample number) is not a whole number: '2.5'"},
        FaultyFile{"negative_sample_number.swc", 2, "sample number -2 is negative"},
        FaultyFile{"negative_radius.swc", 3, "negative radius -0.5 of sample 3"},
        FaultyFile{"duplicate_sample.swc", 3, "sample number 2 again (first on line 2)"},
        FaultyFile{"missing_parent.swc", 3, "parent 9 of sample 3 does not exist"},
        FaultyFile{"own_parent.swc", 2, "sample 2 is its own parent"},
        FaultyFile{"cycle.swc", 2, "the parents of samples 2, 3 and 4 form a cycle"},
        FaultyFile{"no_samples.swc", 0, "no samples"}),
    [](const ::testing::TestParamInfo<FaultyFile>& file) {
        // The test name is the file name without its extension, because gtest names allow only
        // letters, digits and underscores.
        return file.param.name.substr(0, file.param.name.find('.'));
    });

TEST(SwcReader, RejectsAFileThatCannotBeRead) {
    // A file that cannot be opened is also reported as an SwcError, not as some other exception.
    EXPECT_THROW(readMorphology(swcFixture("there_is_no_such_file.swc")), SwcError);
}

}  // namespace
}  // namespace arborist
