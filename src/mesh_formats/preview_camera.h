// Where the picture of a run is taken from: in front of the structure (from -y) and a
// little above and to the left, as the POV-Ray scenes look at it, just far enough away
// that every corner of the structure's box falls within the middle 90% of the picture
// across and upward. A narrow lens (25 degrees across) keeps near and far alike.
#pragma once

namespace arborist {

struct Point3 {
    double x = 0.0;
    double y = 0.0;
    double z = 0.0;
};

struct PreviewCamera {
    Point3 eye;
    Point3 right;    // unit vectors of the view: across, upward and forward
    Point3 upward;
    Point3 forward;
    double focal = 1.0;           // samples per unit of x / z (and of y / z)
    double centreX = 0.0;         // the picture's centre, in samples
    double centreY = 0.0;
    double nearest = 0.0;         // points nearer than this (ahead of the eye) are cut off
};

// The camera for a box of the structure (low and high corners, structure axes, z up) and a
// picture of widthSamples by heightSamples.
PreviewCamera frameBox(const Point3& low, const Point3& high, int widthSamples, int heightSamples);

inline Point3 minus(const Point3& a, const Point3& b) {
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}

inline double dotProduct(const Point3& a, const Point3& b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

Point3 unitVector(const Point3& v);

}  // namespace arborist
