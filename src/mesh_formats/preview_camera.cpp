#include "mesh_formats/preview_camera.h"

#include <algorithm>
#include <cmath>

namespace arborist {

namespace {

constexpr double kTanHalfAcross = 0.22169466264293991;  // tan(12.5 degrees)
constexpr double kFill = 0.9;  // the share of each half of the picture that the box may reach into

}  // namespace

Point3 unitVector(const Point3& v) {
    const double length = std::sqrt(dot(v, v));
    return {v.x / length, v.y / length, v.z / length};
}

PreviewCamera frameBox(const Point3& low, const Point3& high, int widthSamples, int heightSamples) {
    PreviewCamera camera;
    camera.forward = unitVector({-0.2, 1.0, -0.15});
    camera.right = unitVector(cross(camera.forward, {0.0, 0.0, 1.0}));
    camera.upward = cross(camera.right, camera.forward);
    const double aspect = static_cast<double>(widthSamples) / heightSamples;
    const double halfAcross = kTanHalfAcross * kFill;
    const double halfUpward = halfAcross / aspect;

    const Point3 centre{(low.x + high.x) / 2, (low.y + high.y) / 2, (low.z + high.z) / 2};
    // A box of no extent (a single point drawn) is shown as one of a little size.
    const double largest = std::max({std::fabs(centre.x), std::fabs(centre.y), std::fabs(centre.z), 1.0});
    const double least = largest * 1e-6;
    const Point3 size{std::max(high.x - low.x, least), std::max(high.y - low.y, least),
                      std::max(high.z - low.z, least)};
    // A corner at offset o from the centre lies distance + o.forward ahead of the eye; it is
    // in the picture when its offsets across and upward are within that depth times the
    // half-angles' tangents.
    double distance = least;
    for (int corner = 0; corner < 8; ++corner) {
        const Point3 offset{size.x * ((corner & 1) - 0.5), size.y * (((corner >> 1) & 1) - 0.5),
                            size.z * ((corner >> 2) - 0.5)};
        const double needed = std::max(std::fabs(dot(offset, camera.right)) / halfAcross,
                                       std::fabs(dot(offset, camera.upward)) / halfUpward) -
                              dot(offset, camera.forward);
        distance = std::max(distance, needed);
    }
    camera.eye = {centre.x - distance * camera.forward.x, centre.y - distance * camera.forward.y,
                  centre.z - distance * camera.forward.z};
    camera.focal = widthSamples / 2.0 / kTanHalfAcross;
    camera.centreX = widthSamples / 2.0;
    camera.centreY = heightSamples / 2.0;
    camera.nearest = distance * 1e-4;
    return camera;
}

void fitExtent(PreviewCamera& camera, const ViewExtent& extent, int widthSamples, int heightSamples) {
    const double across = extent.right - extent.left;
    const double upward = extent.top - extent.bottom;
    if (extent.empty || !(across > 0.0 || upward > 0.0)) {
        return;
    }
    const double byWidth = across > 0.0 ? kFill * widthSamples / across : INFINITY;
    const double byHeight = upward > 0.0 ? kFill * heightSamples / upward : INFINITY;
    camera.focal = std::min(byWidth, byHeight);
    camera.centreX = widthSamples / 2.0 - camera.focal * (extent.left + extent.right) / 2.0;
    camera.centreY = heightSamples / 2.0 + camera.focal * (extent.bottom + extent.top) / 2.0;
}

}  // namespace arborist
