// A point or vector of the geometry: three single-precision coordinates, z up.
#pragma once

namespace arborist {

struct Vec3 {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
};

}  // namespace arborist
