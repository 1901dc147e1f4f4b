// Rates that the cells show only through what happens where: fitted by maximum likelihood
// to the events, with confidence intervals (profile likelihood for the bins' rates, Wald
// for the threshold).
//  - Burke-Marks: the chance that a bin of length L and diameter d branches, or ends, is
//    L k1 exp(k2 d) (at most 1); branching takes the smaller of two such rates.
//  - Hillman and Tamori: a segment whose diameter is d at its end bifurcates when a
//    threshold drawn from DIAM_THRESHOLD is at most d: with chance F(d).
#pragma once

#include "distributions/distribution_record.h"

#include <cstdint>
#include <string>
#include <vector>

namespace arborist {

constexpr double kConfidence = 0.95;  // of the intervals a fit states

// The standard normal quantile of a two-sided interval of the given confidence (1.96 for 0.95).
double confidenceZ(double confidence);

struct RateTrial {
    double diameter = 0.0;
    double length = 0.0;
    bool event = false;
};

struct Interval {
    double low = 0.0;
    double high = 0.0;
};

// k1 exp(k2 d) per micrometre.
struct ExponentialRate {
    double k1 = 0.0;
    double k2 = 0.0;
    Interval k1Interval;  // 95 per cent profile likelihood intervals; an end may be infinite
    Interval k2Interval;
    bool intervals = false;
};

struct RateFit {
    ExponentialRate first;   // alone, or the one that is the smaller at the thinnest bins
    ExponentialRate second;  // with two: the other
    bool two = false;        // the smaller of two rates fitted clearly better than one (BIC)
    int64_t trials = 0;
    int64_t events = 0;
    double bicOne = 0.0;
    double bicTwo = 0.0;
};

// One rate; with allowTwo also the smaller of two, chosen by BIC. Intervals of the given
// confidence.
RateFit fitBinRates(const std::vector<RateTrial>& trials, bool allowTwo, double confidence = kConfidence);

// The chance of the event in a bin under the fit.
double binChance(const RateFit& fit, double diameter, double length);

struct ThresholdTrial {
    double diameter = 0.0;
    bool bifurcated = false;
};

struct ThresholdRangeOf {
    double largest = 0.0;              // the thickest segment
    double thinnestBifurcating = 0.0;  // a lower bound lies below it
    double thickestEnding = 0.0;
};

struct KindBic {
    const char* kind = "";
    double bic = 0.0;
};

struct ThresholdFit {
    DistributionRecord record;  // componentCount 0: no trial
    // "G" (a Gaussian above 0), "G above" (above a fitted lower bound), "Y", or "K" when a
    // diameter parts the outcomes cleanly.
    const char* kind = "";
    int64_t trials = 0;
    int64_t bifurcations = 0;
    std::vector<double> parameters;               // G: mean, log sd (, logit of the bound); Y: log shape, log scale
    std::vector<std::vector<double>> covariance;  // of those; empty without curvature
    std::vector<KindBic> bics;                    // of every kind tried
    ThresholdRangeOf range;
};

ThresholdFit fitThreshold(const std::vector<ThresholdTrial>& trials);

// The chance that a segment of the diameter bifurcates, with its confidence interval.
struct ChanceWithInterval {
    double chance = 0.0;
    Interval interval;
};
ChanceWithInterval bifurcationChance(const ThresholdFit& fit, double diameter, double confidence = kConfidence);

}  // namespace arborist
