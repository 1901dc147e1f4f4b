#include "output/primitives.h"

#include "output/output_files.h"
#include "output/polygon_tables.h"
#include "output/segment_frame.h"

#include <cmath>

namespace arborist {

LinkState linkState;

namespace {

// The two diagonals of the cross-section plane.
struct CrossSection {
    Vec3 a;  // up + side
    Vec3 b;  // up - side
};

CrossSection crossSectionOf(const SegmentFrame& frame) {
    CrossSection section;
    section.a = {frame.up.x + frame.side.x, frame.up.y + frame.side.y, frame.up.z + frame.side.z};
    section.b = {frame.up.x - frame.side.x, frame.up.y - frame.side.y, frame.up.z - frame.side.z};
    normalize(section.a);
    normalize(section.b);
    return section;
}

// p + k v, coordinate by coordinate in single precision (a negative k subtracts).
Vec3 offsetPoint(const Vec3& p, float k, const Vec3& v) {
    return {p.x + k * v.x, p.y + k * v.y, p.z + k * v.z};
}

// p + ka a + kb b, summed from the left.
Vec3 offsetPoint(const Vec3& p, float ka, const Vec3& a, float kb, const Vec3& b) {
    return offsetPoint(offsetPoint(p, ka, a), kb, b);
}

Vec3 translated(const Vec3& p, const Vec3& d) {
    return {p.x + d.x, p.y + d.y, p.z + d.z};
}

float distanceBetween(const Vec3& p, const Vec3& q) {
    return vectorLength({p.x - q.x, p.y - q.y, p.z - q.z});
}

void setFace(int slot, int a, int b, int c, int d) {
    faceTable[slot].index[0] = static_cast<int16_t>(a);
    faceTable[slot].index[1] = static_cast<int16_t>(b);
    faceTable[slot].index[2] = static_cast<int16_t>(c);
    faceTable[slot].index[3] = static_cast<int16_t>(d);
}

// Starts the tube where the previous one ended: its end ring, turned to begin at the
// point nearest to this tube's own first ring point.
void joinPreviousRing() {
    int slot = 1;
    float nearest = 1.0e30f;
    for (int j = 1; j <= 8; ++j) {
        const float distance = distanceBetween(linkState.linkRing[j], vertexTable[1]);
        if (distance < nearest) {
            nearest = distance;
            slot = j;
        }
    }
    for (int i = 1; i <= 8; ++i) {
        vertexTable[i] = linkState.linkRing[slot];
        slot = slot == 8 ? 1 : slot + 1;
    }
}

// The common start of both solids: nothing in the formats that place scene elements
// instead, the lowest height lowered, and nothing more for a segment of length 0.
bool prepareSolid(const Vec3& from, const Vec3& to, const Vec3& up, SegmentMeasure& measure,
                  CrossSection& section) {
    if (writesSceneElements(outputState.format) || !measureSegment(from, to, measure)) {
        return false;
    }
    section = crossSectionOf(buildSegmentFrame(measure, up));
    return true;
}

}  // namespace

void drawBlock(const Vec3& from, const Vec3& to, const Vec3& up, int16_t colour) {
    SegmentMeasure measure;
    CrossSection section;
    if (!prepareSolid(from, to, up, measure, section)) {
        return;
    }
    // The corners lie at h from the axis: the width is the diagonal of the square section.
    const float h = measure.width * 0.5f;
    vertexTable[1] = offsetPoint(from, h, section.a);
    vertexTable[2] = offsetPoint(from, h, section.b);
    vertexTable[3] = offsetPoint(from, -h, section.a);
    vertexTable[4] = offsetPoint(from, -h, section.b);
    for (int i = 1; i <= 4; ++i) {
        vertexTable[i + 4] = translated(vertexTable[i], measure.delta);
    }
    setFace(1, 1, 5, 6, 2);
    setFace(2, 2, 6, 7, 3);
    setFace(3, 3, 7, 8, 4);
    setFace(4, 4, 8, 5, 1);
    setFace(5, 1, 2, 3, 4);
    setFace(6, 8, 7, 6, 5);
    writePolygons(8, 6, colour);
}

void drawLinkedTube(const Vec3& from, const Vec3& to, const Vec3& up, int16_t colour) {
    SegmentMeasure measure;
    CrossSection section;
    if (!prepareSolid(from, to, up, measure, section)) {
        return;
    }
    const float h = measure.width * 0.5f;
    const float k = h * 0.7071f;
    const Vec3& a = section.a;
    const Vec3& b = section.b;
    vertexTable[1] = offsetPoint(from, h, a);
    vertexTable[2] = offsetPoint(from, k, a, k, b);
    vertexTable[3] = offsetPoint(from, h, b);
    vertexTable[4] = offsetPoint(from, -k, a, k, b);
    vertexTable[5] = offsetPoint(from, -h, a);
    vertexTable[6] = offsetPoint(from, -k, a, -k, b);
    vertexTable[7] = offsetPoint(from, -h, b);
    vertexTable[8] = offsetPoint(from, k, a, -k, b);
    for (int i = 1; i <= 8; ++i) {
        vertexTable[i + 8] = translated(vertexTable[i], measure.delta);
    }
    if (colour == linkState.linkColour && distanceBetween(from, linkState.linkEnd) < 1.0f) {
        joinPreviousRing();
    }
    for (int i = 1; i <= 7; ++i) {
        setFace(i, i, i + 8, i + 9, i + 1);
    }
    setFace(8, 8, 16, 9, 1);
    writePolygons(16, 8, colour);
    linkState.linkColour = colour;
    linkState.linkEnd = to;
    for (int i = 1; i <= 8; ++i) {
        linkState.linkRing[i] = vertexTable[i + 8];
    }
}

void resetLinkState() {
    linkState = LinkState{};
}

}  // namespace arborist
