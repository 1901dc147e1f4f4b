#include "output/segment_frame.h"

#include "driver/run_settings.h"
#include "output/output_files.h"

#include <cmath>

namespace arborist {

float vectorLength(const Vec3& v) {
    const double x = v.x;
    const double y = v.y;
    const double z = v.z;
    return static_cast<float>(std::sqrt(x * x + y * y + z * z));
}

Vec3 crossProduct(const Vec3& a, const Vec3& b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

float dotProduct(const Vec3& a, const Vec3& b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

bool scaleToUnitLength(Vec3& v) {
    const double x = v.x;
    const double y = v.y;
    const double z = v.z;
    const double length = std::sqrt(x * x + y * y + z * z);
    const auto factor = static_cast<float>(1.0 / length);
    if (length == 0.0 || !std::isfinite(factor)) {
        return false;
    }
    v = {v.x * factor, v.y * factor, v.z * factor};
    return true;
}

bool measureSegment(const Vec3& from, const Vec3& to, SegmentMeasure& measure) {
    float& lowestZ = outputState.lowestZ;
    if (from.z < lowestZ) {
        lowestZ = from.z;
    }
    if (to.z < lowestZ) {
        lowestZ = to.z;
    }
    measure.delta = {to.x - from.x, to.y - from.y, to.z - from.z};
    measure.length = vectorLength(measure.delta);
    if (measure.length == 0.0f) {
        return false;
    }
    measure.width = measure.length * runSettings.thickness;
    if (measure.width < runSettings.minThickness) {
        measure.width = runSettings.minThickness;
    }
    return true;
}

namespace {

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

SegmentFrame buildSegmentFrame(const Vec3& delta, const Vec3& up) {
    SegmentFrame frame;
    frame.dir = delta;
    scaleToUnitLength(frame.dir);
    frame.up = up;
    if (scaleToUnitLength(frame.up)) {
        frame.side = crossProduct(frame.dir, frame.up);
        if (scaleToUnitLength(frame.side)) {
            return frame;
        }
    }
    frame.side = crossProduct(frame.dir, leastAlignedAxis(frame.dir));
    scaleToUnitLength(frame.side);
    frame.up = crossProduct(frame.side, frame.dir);
    scaleToUnitLength(frame.up);
    return frame;
}

}  // namespace arborist
