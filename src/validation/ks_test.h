// The two-sample Kolmogorov-Smirnov test and the Holm correction for several tests.
#pragma once

#include <vector>

namespace arborist {

struct KsResult {
    double statistic = 0.0;  // D: the largest distance between the two empirical distributions
    double pValue = 1.0;
};

// Values that the model makes equal must stay equal: expected values within a millionth
// (relative, and at least 1e-6 absolute) of each other count as one, and a measured value
// within 1e-4 of an expected value counts as that value (the file keeps six decimals of
// single-precision numbers). Ties are then handled exactly; the p-value is the asymptotic
// one with Stephens' small-sample correction.
KsResult ksTwoSample(std::vector<double> measured, std::vector<double> expected);

// The measured values as the test counts them: each within 1e-4 of an expected value
// replaced by it (what the report's histograms show).
std::vector<double> countedAsExpected(std::vector<double> measured, std::vector<double> expected);

// The probability that the Kolmogorov distribution exceeds lambda.
double kolmogorovTail(double lambda);

// Holm's step-down correction: which hypotheses to reject so that the chance of rejecting
// any true one stays at most alpha.
std::vector<bool> holmRejections(const std::vector<double>& pValues, double alpha);

}  // namespace arborist
