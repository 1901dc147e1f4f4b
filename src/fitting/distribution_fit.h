// Choosing and fitting the distribution of a parameter to the values the cells show:
// among the kinds a parameter file offers (constant, uniform, Gaussian and gamma with
// bounds at the observed range, a mixture of two Gaussians, and for angles whose sign
// does not show a Gaussian about 0, for angles around a circle the whole circle), by
// maximum likelihood, with the Bayesian information criterion deciding between kinds (a
// mixture only when its BIC is lower than every single kind's by at least 10).
#pragma once

#include "distributions/distribution_record.h"
#include "fitting/observed_values.h"
#include "fitting/record_likelihood.h"

#include <cstdint>
#include <string>
#include <vector>

namespace arborist {

// Fewer values than this give no spread worth fitting: the constant of their mean.
constexpr int64_t kFewestValuesForSpread = 10;
// Fewer values than this are not enough to fit a mixture of two Gaussians.
constexpr int64_t kFewestValuesForMixture = 50;

struct FitCandidate {
    const char* kind = "";  // "U", "G", "Y", "M", "G about 0", "U 0 360"
    int parameters = 0;
    double logLikelihood = 0.0;
    double bic = 0.0;
    DistributionRecord record;
};

struct DistributionFit {
    DistributionRecord record;  // componentCount 0: there were no values
    const char* kind = "";           // of the chosen record, as in FitCandidate, or "K"
    int64_t count = 0;          // values fitted
    double observedMean = 0.0;  // of the values as given
    double observedSd = 0.0;
    Moments fitted;             // of the chosen record
    std::vector<FitCandidate> candidates;  // every kind tried, the chosen one among them
    bool tooFew = false;        // fewer than kFewestValuesForSpread: the constant of their mean
};

DistributionFit fitDistribution(const ObservedValues& observed);

// A constant record.
DistributionRecord constantRecord(double value);

}  // namespace arborist
