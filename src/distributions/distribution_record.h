// One parsed distribution of a parameter file: a simple distribution, or a mixture of
// up to ten simple ones chosen by cumulative probability.
#pragma once

#include <cstdint>

namespace arborist {

// Kind codes as stored in a component. Code 3 is never produced; the sampler treats
// every code other than Gaussian, Uniform and Gamma as a constant.
enum class DistributionKind : int32_t {
    Gaussian = 0,  // p1 mean, p2 deviation, p3 lower bound, p4 upper bound
    Uniform = 1,   // p1 first end, p2 second end
    Constant = 2,  // p1 the value
    Gamma = 4,     // p1 shape, p2 rate, p3 multiplier, p4 lower bound, p5 upper bound
};

struct DistributionComponent {
    DistributionKind kind = DistributionKind::Constant;
    double p1 = 0.0;
    double p2 = 0.0;
    double p3 = 0.0;
    double p4 = 0.0;
    double p5 = 0.0;
};

constexpr int kMaxComponents = 10;

struct DistributionEntry {
    double cumulativeProbability = 0.0;
    DistributionComponent component;
};

// componentCount 0 means that no line has filled the record.
struct DistributionRecord {
    int32_t componentCount = 0;
    DistributionEntry entries[kMaxComponents];
};

}  // namespace arborist
