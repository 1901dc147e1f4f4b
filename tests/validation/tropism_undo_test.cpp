// Undoing the tropisms: the turtle bends a heading, the undo gives it back.
#include "validation/tropism_undo.h"

#include "distributions/parameter_table.h"
#include "driver/run.h"
#include "turtle/tropisms.h"
#include "turtle/turtle_state.h"

#include <gtest/gtest.h>

namespace arborist {
namespace {

// The neuron type whose parameter records are filled and whose undo is asked for.
constexpr int kType = 3;

// Makes the parameter a constant for kType: one component with cumulative probability 1, marked as
// given for that type in the matching given array.
void giveConstant(Parameter parameter, int32_t* given, double value) {
    DistributionRecord& record = parameterRecord(parameter, kType);
    record.componentCount = 1;
    record.entries[0].cumulativeProbability = 1.0;
    record.entries[0].component = DistributionComponent{DistributionKind::Constant, value, 0, 0, 0, 0};
    given[kType] = 1;
}

Point3 asPoint(const Vec3& v) {
    return Point3{v.x, v.y, v.z};
}

class TropismUndoTest : public ::testing::Test {
protected:
    // Resetting before and after keeps parameter records and turtle state from leaking between
    // tests.
    void SetUp() override { resetProcessState(); }
    void TearDown() override { resetProcessState(); }
};

TEST_F(TropismUndoTest, GivesBackTheHeadingThatTheTurtleBent) {
    ParameterTable& table = parameterTable;
    giveConstant(Parameter::XTropism, table.xTropismGiven, 0.2);
    giveConstant(Parameter::ZTropism, table.zTropismGiven, 0.05);
    giveConstant(Parameter::SomaTropism, table.somaTropismGiven, 0.05);
    // Three constant tropisms below 1 give an undo built from axis terms, with one term for each
    // tropism.
    const TropismUndo undo = tropismUndoOf(kType);
    ASSERT_TRUE(undo.possible);
    EXPECT_TRUE(undo.axisTerms);
    ASSERT_EQ(undo.terms.size(), 3u);

    // Each heading is a unit vector, e.g. 0.48² + 0.6² + 0.64² = 0.2304 + 0.36 + 0.4096 = 1.
    const Vec3 headings[] = {{0.6f, 0.0f, 0.8f}, {0.0f, -1.0f, 0.0f}, {-0.48f, 0.6f, -0.64f}};
    for (const Vec3& heading : headings) {
        turtle.heading = heading;
        // The same position is passed to undoTropisms below, so both sides bend about the same
        // point.
        turtle.position = Vec3{30.0f, -20.0f, 45.0f};
        // As a compartment text "x(0.200)w(0.050)s(0.050)F" bends it.
        axisTropism(Axis::X, 0.2f);
        axisTropism(Axis::Z, 0.05f);
        somaTropism(0.05f);
        const Point3 back = undoTropisms(undo, asPoint(turtle.heading), Point3{30, -20, 45});
        EXPECT_NEAR(back.x, heading.x, 1e-6);
        EXPECT_NEAR(back.y, heading.y, 1e-6);
        EXPECT_NEAR(back.z, heading.z, 1e-6);
    }
}

TEST_F(TropismUndoTest, IsNotPossibleForADrawnOrAWholeAmount) {
    ParameterTable& table = parameterTable;
    giveConstant(Parameter::SomaTropism, table.somaTropismGiven, 0.05);
    // Replacing the constant with a uniform draw between 0.01 and 0.1 makes the amount unknown, so
    // no undo can be built.
    DistributionRecord& drawn = parameterRecord(Parameter::SomaTropism, kType);
    drawn.entries[0].component = DistributionComponent{DistributionKind::Uniform, 0.01, 0.1, 0, 0, 0};
    TropismUndo undo = tropismUndoOf(kType);
    EXPECT_FALSE(undo.possible);
    EXPECT_EQ(undo.reason, "SOMATROPISM is drawn from a distribution");
    EXPECT_FALSE(undo.axisTerms);

    // Clears the records so that only the next given parameter counts.
    resetParameterTable();
    // 1.5 is a whole amount of at least 1, which rules the undo out.
    giveConstant(Parameter::YTropism, table.yTropismGiven, 1.5);
    undo = tropismUndoOf(kType);
    EXPECT_FALSE(undo.possible);
    EXPECT_EQ(undo.reason, "YTROPISM is 1 or more");

    resetParameterTable();
    // With no tropism given there is nothing to undo: possible, with an empty list of terms.
    undo = tropismUndoOf(kType);
    EXPECT_TRUE(undo.possible);
    EXPECT_TRUE(undo.terms.empty());
}

}  // namespace
}  // namespace arborist
