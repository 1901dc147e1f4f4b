/*
 * Measures a segment between two points and builds a frame of unit vectors around it for the
 * solids drawn along it. measureSegment also lowers the shared outputState.lowestZ and takes the
 * width from the live runSettings. buildSegmentFrame must only get a measure whose length is
 * non-zero, since it scales delta by that double length.
 */
#include "output/segment_frame.h"

#include "driver/run_settings.h"
#include "output/output_files.h"

#include <cmath>

namespace arborist {

bool measureSegment(const Vec3& from, const Vec3& to, SegmentMeasure& measure) {
    float& lowestZ = outputState.lowestZ;
    if (from.z < lowestZ) {
        lowestZ = from.z;
    }
    if (to.z < lowestZ) {
        lowestZ = to.z;
    }
    measure.delta = {to.x - from.x, to.y - from.y, to.z - from.z};
    measure.unroundedLength = std::sqrt(squaredLength(measure.delta));
    measure.length = static_cast<float>(measure.unroundedLength);
    if (measure.length == 0.0f) {
        return false;
    }
    // Example: length 10 with thickness 0.05 gives width 0.5, which is then raised to minThickness
    // if that is larger.
    measure.width = measure.length * runSettings.thickness;
    if (measure.width < runSettings.minThickness) {
        measure.width = runSettings.minThickness;
    }
    return true;
}

namespace {

// The axis with the smallest absolute component is furthest from parallel, so its cross product
// with dir stays away from zero: dir (0,0,1) picks x, and the cross gives side (0,1,0).
Vec3 leastAlignedAxis(const Vec3& dir) {
    const float ax = std::fabs(dir.x);
    const float ay = std::fabs(dir.y);
    const float az = std::fabs(dir.z);
    if (ax <= ay && ax <= az) {
        return {1.0f, 0.0f, 0.0f};
    }
    return ay <= az ? Vec3{0.0f, 1.0f, 0.0f} : Vec3{0.0f, 0.0f, 1.0f};
}

}  // namespace

Vec3 segmentDirection(const SegmentMeasure& measure) {
    Vec3 dir = measure.delta;
    normalizeByLength(dir, measure.unroundedLength);
    return dir;
}

SegmentFrame buildSegmentFrame(const SegmentMeasure& measure, const Vec3& up) {
    SegmentFrame frame;
    frame.dir = segmentDirection(measure);
    frame.up = up;
    if (normalize(frame.up)) {
        frame.side = cross(frame.dir, frame.up);
        if (normalize(frame.side)) {
            return frame;
        }
    }
    frame.side = cross(frame.dir, leastAlignedAxis(frame.dir));
    normalize(frame.side);
    // up is rebuilt from side so that all three vectors stay at right angles to each other.
    frame.up = cross(frame.side, frame.dir);
    normalize(frame.up);
    return frame;
}

}  // namespace arborist
