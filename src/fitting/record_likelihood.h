// The distributions of a parameter file as probability laws: the density and the mass of
// an interval under a distribution record (every kind, bounds and mixtures as the sampler
// draws them), the log likelihood of observed values, and the record's mean and spread.
#pragma once

#include "distributions/distribution_record.h"
#include "fitting/observed_values.h"

namespace arborist {

// The density at x; a constant has none (0).
double recordDensity(const DistributionRecord& record, double x);

// P(low <= X < high).
double recordMass(const DistributionRecord& record, double low, double high);

// P(X <= x).
double recordCdf(const DistributionRecord& record, double x);

// The log likelihood of the data: log density for exact values, log mass for intervals;
// for folded data the value and its mirror image both count. -infinity where a value is
// impossible.
double recordLogLikelihood(const DistributionRecord& record, const IntervalData& data);

struct Moments {
    double mean = 0.0;
    double sd = 0.0;
};

// Of a drawn value, from the kinds' own formulas.
Moments recordMoments(const DistributionRecord& record);

// A record of one component.
DistributionRecord singleRecord(const DistributionComponent& component);

}  // namespace arborist
