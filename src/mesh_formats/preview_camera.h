// Where the picture of a run is taken from: in front of the structure (from -y) and a
// little above and to the left, as the POV-Ray scenes look at it, far enough away that
// every corner of the structure's box falls within the picture. A narrow lens (25 degrees
// across) keeps near and far alike. Then the lens is narrowed and turned aside (the eye
// stays) so that what is drawn fills the middle 90% of the picture across or upward,
// centred: a margin of 5% all round the structure itself, not its box.
#pragma once

#include "morphometry/point3.h"

namespace arborist {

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

// The extent of the drawing as the eye sees it: across (x / z) and upward (y / z), in the
// camera's axes.
struct ViewExtent {
    double left = 0.0;
    double right = 0.0;
    double bottom = 0.0;
    double top = 0.0;
    bool empty = true;
};

inline void widenExtent(ViewExtent& extent, double across, double upward) {
    if (extent.empty) {
        extent = {across, across, upward, upward, false};
        return;
    }
    extent.left = across < extent.left ? across : extent.left;
    extent.right = across > extent.right ? across : extent.right;
    extent.bottom = upward < extent.bottom ? upward : extent.bottom;
    extent.top = upward > extent.top ? upward : extent.top;
}

// Narrows and turns the lens so that the extent fills the middle 90% of the picture.
void fitExtent(PreviewCamera& camera, const ViewExtent& extent, int widthSamples, int heightSamples);

// The direction of v, each coordinate divided by the length (the pictures' own rounding).
Point3 unitVector(const Point3& v);

}  // namespace arborist
