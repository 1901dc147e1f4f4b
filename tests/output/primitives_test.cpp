/*
 * Tests drawBlock and drawLinkedTube, which put corner points into vertexTable and faces into
 * faceTable, count the faces in outputState.objectCount and keep the lowest z seen in
 * outputState.lowestZ. For tubes they also keep the last end ring, end point and colour in
 * linkState, so that the next tube can join onto it. The fixture opens an OutputSession in the raw
 * triangle format with thickness 0.1, and written() flushes the stream and reads output.raw back.
 * Blocks are checked as capped square prisms and tubes as open octagonal rings. The scene formats
 * are checked to draw and record nothing. Tests that copy linkState by hand stand in for the save
 * and restore around a branch.
 */
#include "output/primitives.h"

#include "driver/run_settings.h"
#include "output/output_files.h"
#include "output/polygon_tables.h"
#include "output_session.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace arborist {
namespace {

using testing::OutputSession;

// Half the width of a unit-wide block along one diagonal: h times the single-precision 1/sqrt 2.
const float q = 0.5f * 0.70710677f;

// Compares with EXPECT_EQ, so every coordinate must match exactly rather than nearly; what labels
// the failure.
void expectPoint(const Vec3& actual, const Vec3& expected, const std::string& what) {
    EXPECT_EQ(actual.x, expected.x) << what;
    EXPECT_EQ(actual.y, expected.y) << what;
    EXPECT_EQ(actual.z, expected.z) << what;
}

// Checks all four index slots of faceTable[slot]. Vertex indices count from 1, since the shapes
// fill vertexTable from slot 1 up.
void expectFace(int slot, int a, int b, int c, int d) {
    const Face& face = faceTable[slot];
    EXPECT_EQ(face.index[0], a) << "face " << slot;
    EXPECT_EQ(face.index[1], b) << "face " << slot;
    EXPECT_EQ(face.index[2], c) << "face " << slot;
    EXPECT_EQ(face.index[3], d) << "face " << slot;
}

// For segments along z, this is a point's radius around the segment.
float distanceFromZAxis(const Vec3& p) {
    return std::hypot(p.x, p.y);
}

class Primitives : public ::testing::Test {
protected:
    // With the 10-long segments used throughout, thickness 0.1 gives the unit-wide cross-section
    // that q assumes.
    Primitives() : session(OutputFormat::RawTriangles) {
        runSettings.thickness = 0.1f;
        session.open();
    }
    std::string written() {
        // The primitives write through outputState.outputStream while the file is read by name, so
        // buffered text would be missing without the flush.
        std::fflush(outputState.outputStream);
        return session.contents("output.raw");
    }
    OutputSession session;
};

// ---- writes correctly: blocks ----

TEST_F(Primitives, BlockIsTheCappedSquarePrismOfTheSegment) {
    // The segment runs from the origin 10 along z, with up (1,0,0) and colour 2. The square's
    // corners lie on the diagonals, each 0.5 from the axis, which gives the coordinate q =
    // 0.353553.
    drawBlock({0, 0, 0}, {0, 0, 10}, {1, 0, 0}, 2);
    // The bottom corners go round in order, so consecutive slots are neighbouring corners.
    const Vec3 bottom[4] = {{q, q, 0}, {q, -q, 0}, {-q, -q, 0}, {-q, q, 0}};
    for (int i = 0; i < 4; ++i) {
        expectPoint(vertexTable[i + 1], bottom[i], "bottom corner " + std::to_string(i + 1));
        expectPoint(vertexTable[i + 5], {bottom[i].x, bottom[i].y, 10}, "top corner " + std::to_string(i + 5));
    }
    // Faces 1 to 4 are the sides, each running bottom i, top i, top i+1, bottom i+1, and face 4
    // wraps back to corner 1. Face 5 is the bottom cap; face 6 is the top cap with its corners
    // reversed, so the two caps face opposite ways.
    expectFace(1, 1, 5, 6, 2);
    expectFace(2, 2, 6, 7, 3);
    expectFace(3, 3, 7, 8, 4);
    expectFace(4, 4, 8, 5, 1);
    expectFace(5, 1, 2, 3, 4);
    expectFace(6, 8, 7, 6, 5);
    // One count for each of the six faces.
    EXPECT_EQ(outputState.objectCount, 6);
    const std::string text = written();
    // Takes the text up to and including the second newline. These are the two triangles of face
    // 1, where quad 1,5,6,2 is split into 1,5,6 and 1,6,2, with q printed as 0.353553.
    EXPECT_EQ(text.substr(0, text.find('\n', text.find('\n') + 1) + 1),
              "0.353553 0.353553 0 0.353553 0.353553 10 0.353553 -0.353553 10\n"
              "0.353553 0.353553 0 0.353553 -0.353553 10 0.353553 -0.353553 0\n");
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 12);  // six quads, two triangles each
}

TEST_F(Primitives, WidthIsRaisedToTheMinimumThickness) {
    struct Case {
        float thickness;
        float minThickness;
        float width;
    };
    // Width comes out as 5 when minThickness 5 exceeds the width from thickness 0.1, as 1 when
    // minThickness is 0, and as 10 from thickness 1.0, which already exceeds 5.
    const Case cases[] = {{0.1f, 5.0f, 5.0f}, {0.1f, 0.0f, 1.0f}, {1.0f, 5.0f, 10.0f}};
    for (const Case& c : cases) {
        runSettings.thickness = c.thickness;
        runSettings.minThickness = c.minThickness;
        drawBlock({0, 0, 0}, {0, 0, 10}, {1, 0, 0}, 2);
        // vertexTable[1] is a corner, so its distance from the axis is half the width.
        EXPECT_NEAR(distanceFromZAxis(vertexTable[1]), c.width * 0.5f, 1e-5f) << c.minThickness;
    }
}

TEST_F(Primitives, ZeroLengthSegmentDrawsNothingButLowersTheGround) {
    // In a fresh session lowestZ starts at 1.0e30f, above any real point, so the first point drawn
    // lowers it.
    EXPECT_EQ(outputState.lowestZ, 1.0e30f);
    drawBlock({1, 2, -3}, {1, 2, -3}, {1, 0, 0}, 2);
    drawLinkedTube({1, 2, -4}, {1, 2, -4}, {1, 0, 0}, 2);
    // The value -4 comes from the tube's degenerate point. Both calls lower the ground although
    // neither writes a face.
    EXPECT_EQ(outputState.lowestZ, -4.0f);
    EXPECT_EQ(outputState.objectCount, 0);
    EXPECT_EQ(written(), "");
    EXPECT_EQ(linkState.linkColour, 0);  // the tube memory is untouched
    // This is the untouched link state: end point (1,1,1) and colour 0, which the last test relies
    // on.
    expectPoint(linkState.linkEnd, {1, 1, 1}, "link end");
    // The segment runs downward, so its end point, not its start, is the lowest.
    drawBlock({0, 0, 5}, {0, 0, -6}, {1, 0, 0}, 2);
    EXPECT_EQ(outputState.lowestZ, -6.0f);  // the end point counts as well
    drawBlock({0, 0, 0}, {0, 0, 1}, {1, 0, 0}, 2);
    EXPECT_EQ(outputState.lowestZ, -6.0f);  // and is never raised
}

TEST_F(Primitives, AnUpVectorWithoutSidewaysDirectionStillGivesAFiniteFrame) {
    drawBlock({0, 0, 0}, {0, 0, 10}, {1, 0, 0}, 2);
    Vec3 usual[9];
    // Keeps the corners built with up (1,0,0) as the reference. Slot 0 is copied too but never
    // compared.
    std::copy(vertexTable, vertexTable + 9, usual);
    // Up along the segment, up along it backwards and scaled, and a zero up each give exactly the
    // reference corners. In every case the frame falls back to the same choice as up (1,0,0).
    const Vec3 ups[] = {{0, 0, 1}, {0, 0, -5}, {0, 0, 0}};
    for (const Vec3& up : ups) {
        drawBlock({0, 0, 0}, {0, 0, 10}, up, 2);
        for (int i = 1; i <= 8; ++i) {
            expectPoint(vertexTable[i], usual[i], "corner " + std::to_string(i));
        }
    }
    // Along x with up along x as well: the ring still lies across the segment.
    drawLinkedTube({3, 0, 0}, {13, 0, 0}, {2, 0, 0}, 2);
    // All eight ring points lie in the plane x = 3, across the segment at its start.
    for (int i = 1; i <= 8; ++i) {
        EXPECT_FLOAT_EQ(vertexTable[i].x, 3.0f) << "ring point " << i;
        // 0.7071 lies a little under 1/sqrt 2, so the diagonal points sit a little inside.
        EXPECT_NEAR(std::hypot(vertexTable[i].y, vertexTable[i].z), 0.5f, 1e-5f) << "ring point " << i;
    }
    // A degenerate frame would show up as nan in the printed coordinates.
    EXPECT_EQ(written().find("nan"), std::string::npos);
}

// For these formats both calls leave the face count, the lowest z and the link colour as they
// were, even though the segment reaches z -1.
TEST(PrimitivesInSceneFormats, DrawNothing) {
    for (const OutputFormat format : {OutputFormat::PovObjects, OutputFormat::PovBlob,
                                      OutputFormat::PovBlobSet, OutputFormat::BlobSculptor}) {
        // Each format gets its own session, with thickness set before open as in the fixture.
        OutputSession session(format);
        runSettings.thickness = 0.1f;
        session.open();
        drawBlock({0, 0, -1}, {0, 0, 10}, {1, 0, 0}, 2);
        drawLinkedTube({0, 0, -1}, {0, 0, 10}, {1, 0, 0}, 2);
        EXPECT_EQ(outputState.objectCount, 0);
        EXPECT_EQ(outputState.lowestZ, 1.0e30f);
        EXPECT_EQ(linkState.linkColour, 0);
    }
}

// ---- writes correctly: linked tubes ----

TEST_F(Primitives, TubeIsAnOpenOctagonalRing) {
    drawLinkedTube({0, 0, 0}, {0, 0, 10}, {1, 0, 0}, 2);
    // The in-between ring points are the diagonal corners turned by 45 degrees using 0.7071 and
    // the float 1/sqrt 2. Point 2, for example, is (2ka, 0, 0), a little under 0.5 from the axis.
    const float k = 0.5f * 0.7071f;
    const float a = 0.70710677f;
    const Vec3 ring[8] = {{q, q, 0},
                          {k * a + k * a, k * a - k * a, 0},
                          {q, -q, 0},
                          {-k * a + k * a, -k * a - k * a, 0},
                          {-q, -q, 0},
                          {-k * a - k * a, -k * a + k * a, 0},
                          {-q, q, 0},
                          {k * a - k * a, k * a + k * a, 0}};
    for (int i = 0; i < 8; ++i) {
        expectPoint(vertexTable[i + 1], ring[i], "start ring " + std::to_string(i + 1));
        expectPoint(vertexTable[i + 9], {ring[i].x, ring[i].y, 10}, "end ring " + std::to_string(i + 9));
    }
    // Face i joins start point i, end point i, end point i+1 and start point i+1. Face 8 wraps
    // round, and there are no caps, so there are eight faces in all.
    for (int i = 1; i <= 7; ++i) {
        expectFace(i, i, i + 8, i + 9, i + 1);
    }
    expectFace(8, 8, 16, 9, 1);
    EXPECT_EQ(outputState.objectCount, 8);
    // The tube leaves its colour, end point and end ring in linkState for the next tube to read.
    EXPECT_EQ(linkState.linkColour, 2);
    expectPoint(linkState.linkEnd, {0, 0, 10}, "link end");
    // linkRing is indexed 1 to 8, like the ring in vertexTable.
    for (int i = 1; i <= 8; ++i) {
        expectPoint(linkState.linkRing[i], vertexTable[i + 8], "link ring " + std::to_string(i));
    }
}

TEST_F(Primitives, TubesJoinTheRingBeforeThemTurnedToTheNearestPoint) {
    drawLinkedTube({0, 0, 0}, {0, 0, 10}, {1, 0, 0}, 2);
    // Copies the state after the first tube so it can be restored before the second attempt.
    const LinkState first = linkState;
    // Straight on with the same frame: the start ring is the end ring point for point.
    drawLinkedTube({0, 0, 10}, {0, 0, 20}, {1, 0, 0}, 2);
    for (int i = 1; i <= 8; ++i) {
        expectPoint(vertexTable[i], first.linkRing[i], "straight " + std::to_string(i));
    }
    // Rolled a quarter turn: its own first point lies at the old slot 7, so the ring starts there.
    linkState = first;
    // Up (0,1,0) turns the frame a quarter turn. The tube's own first point, (-q,q), then equals
    // the old ring's slot 7, so the start ring is the old ring read from slot 7 onward, in the
    // same winding.
    drawLinkedTube({0, 0, 10}, {0, 0, 20}, {0, 1, 0}, 2);
    const int order[8] = {7, 8, 1, 2, 3, 4, 5, 6};
    for (int i = 0; i < 8; ++i) {
        expectPoint(vertexTable[i + 1], first.linkRing[order[i]], "rolled " + std::to_string(i + 1));
    }
    // Only the start ring is borrowed; vertex 9 begins the tube's own end ring, at (-q,q,20).
    expectPoint(vertexTable[9], {-q, q, 20}, "the end ring is the tube's own");
}

TEST_F(Primitives, TubesStayApartAfterAColourChangeOrAGap) {
    struct Case {
        const char* name;
        Vec3 from;
        int16_t colour;
        bool joined;
    };
    // A tube joins only with the same colour and a start closer than 1 to the previous end. A gap
    // of 0.5 joins, a gap of exactly 1 does not, so the comparison is strict.
    const Case cases[] = {
        {"same colour, touching", {0, 0, 10}, 2, true},
        {"colour change", {0, 0, 10}, 3, false},
        {"gap of 0.5", {0, 0, 10.5f}, 2, true},
        {"gap of exactly 1", {0, 0, 11}, 2, false},
        {"gap of 2", {0, 0, 12}, 2, false},
    };
    for (const Case& c : cases) {
        // Each case starts from an empty LinkState, so the earlier case cannot leak into it.
        linkState = LinkState{};
        drawLinkedTube({0, 0, 0}, {0, 0, 10}, {1, 0, 0}, 2);
        const LinkState previous = linkState;
        drawLinkedTube(c.from, {c.from.x, c.from.y, c.from.z + 10}, {0, 1, 0}, c.colour);
        const Vec3 own{-q, q, c.from.z};
        // A joined tube starts at the old slot 7, turned as in the test above; an unjoined one
        // starts at its own point, at its own start z.
        expectPoint(vertexTable[1], c.joined ? previous.linkRing[7] : own, c.name);
    }
}

TEST_F(Primitives, ABranchContinuesFromTheTubeWhereItStarted) {
    drawLinkedTube({0, 0, 0}, {0, 0, 10}, {1, 0, 0}, 2);
    const LinkState trunk = linkState;  // '[' saves it
    drawLinkedTube({0, 0, 10}, {0, 5, 15}, {1, 0, 0}, 2);
    linkState = trunk;  // ']' restores it
    // The continuation joins the trunk's end ring, not the branch's.
    drawLinkedTube({0, 0, 10}, {0, 0, 20}, {1, 0, 0}, 2);
    for (int i = 1; i <= 8; ++i) {
        expectPoint(vertexTable[i], trunk.linkRing[i], "after the branch " + std::to_string(i));
    }
}

// The fresh link state has end (1,1,1), colour 0 and an all-zero ring. A colour 0 start 0.5 away
// therefore joins it, and every start point lands on the origin.
TEST_F(Primitives, TheFirstTubeJoinsTheStartRingOnlyWithColour0Near111) {
    drawLinkedTube({1, 1, 1.5f}, {1, 1, 11.5f}, {1, 0, 0}, 0);
    for (int i = 1; i <= 8; ++i) {
        expectPoint(vertexTable[i], {0, 0, 0}, "start ring " + std::to_string(i));
    }
    // Back to that fresh state. Colour 2 now differs from the stored colour 0, so the tube uses
    // its own ring.
    resetLinkState();
    drawLinkedTube({1, 1, 1.5f}, {1, 1, 11.5f}, {1, 0, 0}, 2);
    expectPoint(vertexTable[1], {1 + q, 1 + q, 1.5f}, "own ring");
}

}  // namespace
}  // namespace arborist
