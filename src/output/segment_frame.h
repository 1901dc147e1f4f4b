// The measure and frame of a drawn segment, shared by the blocks, the tubes and the
// base-element placement. All geometry is single precision; lengths take their square
// root in double precision and are stored as floats.
#pragma once

#include "output/vec3.h"
#include "output/vector_math.h"

namespace arborist {

struct SegmentMeasure {
    Vec3 delta;          // to - from
    float length = 0.0f;
    float width = 0.0f;  // length times the live thickness, at least minThickness
    double unroundedLength = 0.0;  // the length before rounding to float, which scales delta to unit length
};

// Lowers outputState.lowestZ to both end points, then measures the segment; false when
// its length is exactly 0 (nothing is drawn then).
bool measureSegment(const Vec3& from, const Vec3& to, SegmentMeasure& measure);

// The segment's direction: delta scaled to unit length.
Vec3 segmentDirection(const SegmentMeasure& measure);

struct SegmentFrame {
    Vec3 dir;   // along the segment
    Vec3 up;    // across it, from the turtle's up vector
    Vec3 side;  // dir x up
};

// The frame of a segment of non-zero length. Where the turtle's up vector gives no
// direction across the segment (zero, or parallel to it), the coordinate axis least aligned
// with the segment stands in for it, so the frame is always made of finite unit vectors.
SegmentFrame buildSegmentFrame(const SegmentMeasure& measure, const Vec3& up);

}  // namespace arborist
