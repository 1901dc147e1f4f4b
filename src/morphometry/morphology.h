// A neuron as a checked tree of samples: every parent exists and comes before its
// children, siblings keep their file order, and the soma is described once.
#pragma once

#include "morphometry/point3.h"
#include "morphometry/swc_reader.h"

#include <cstdint>
#include <string>
#include <vector>

namespace arborist {

constexpr int32_t kSomaType = 1;

enum class SomaShape {
    None,        // no sample of type 1
    OnePoint,    // one sample: a sphere of its radius
    ThreePoint,  // a centre and two samples one radius away on either side (NeuroMorpho)
    Contour,     // several samples: an outline or a stack of cylinders
};

// The soma as the measures see it: a sphere around centre of the given radius. Its
// surface and volume are those of that sphere.
struct Soma {
    SomaShape shape = SomaShape::None;
    Point3 centre;
    double radius = 0.0;
};

// Samples in an order where each parent comes before its children (the file's order when
// it already is one), as parallel arrays.
struct Morphology {
    std::string name;
    std::vector<int64_t> id;
    std::vector<int32_t> type;
    std::vector<Point3> position;
    std::vector<double> radius;
    std::vector<int32_t> parent;      // index of the parent sample, -1 for a root
    std::vector<int32_t> line;        // line of the file
    std::vector<int32_t> childBegin;  // children of sample i: children[childBegin[i] .. childBegin[i + 1])
    std::vector<int32_t> children;    // in file order
    Soma soma;

    int32_t size() const { return static_cast<int32_t>(id.size()); }
    int32_t childCount(int32_t sample) const { return childBegin[sample + 1] - childBegin[sample]; }
    bool isSoma(int32_t sample) const { return type[sample] == kSomaType; }
};

// Links the samples into a tree. SwcError (with the line of the sample at fault) for a
// sample number given twice, a parent that does not exist, a cycle of parents, or no
// sample at all.
Morphology buildMorphology(const std::vector<SwcSample>& samples, const std::string& name);

// Reads, parses and links the file.
Morphology readMorphology(const std::string& path);

// The soma that the samples of type 1 describe.
Soma describeSoma(const Morphology& morphology);

}  // namespace arborist
