#include "fitting/distribution_fit.h"

#include "fitting/optimisation.h"
#include "fitting/special_functions.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace arborist {

namespace {

constexpr double kInfinity = std::numeric_limits<double>::infinity();
// A fitted kind must keep at least this share of its draws within its bounds, so that the
// sampler's redraws stay few.
constexpr double kLeastMassWithinBounds = 0.01;
constexpr int kMostIntervals = 512;
constexpr double kConstantSpread = 0.002;
// A gamma of a larger shape is a Gaussian for every purpose here (and slow to compute).
constexpr double kLargestGammaShape = 1e4;
// How much lower a mixture's BIC must be than every single kind's.
constexpr double kMixtureEvidence = 10.0;

DistributionComponent gaussian(double mean, double sd, double low, double high) {
    return DistributionComponent{DistributionKind::Gaussian, mean, sd, low, high, 0.0};
}

DistributionComponent uniform(double low, double high) {
    return DistributionComponent{DistributionKind::Uniform, low, high, 0.0, 0.0, 0.0};
}

// Shape k and scale theta as the file writes them: shape, rate 1 / theta, multiplier 1.
DistributionComponent gamma(double shape, double scale, double low, double high) {
    return DistributionComponent{DistributionKind::Gamma, shape, 1.0 / scale, 1.0, low, high};
}

double gaussianMassWithin(double mean, double sd, double low, double high) {
    return normalMass((low - mean) / sd, (high - mean) / sd);
}

// The range the fitted kinds are bounded to, and what the optimisers need to know.
struct FitRange {
    double low = 0.0;
    double high = 0.0;
    double smallestSd = 0.0;  // keeps a component from collapsing onto a single value
};

FitCandidate candidate(const char* kind, int parameters, const DistributionRecord& record, const IntervalData& data) {
    FitCandidate c;
    c.kind = kind;
    c.parameters = parameters;
    c.record = record;
    c.logLikelihood = recordLogLikelihood(record, data);
    c.bic = -2.0 * c.logLikelihood + parameters * std::log(data.count);
    return c;
}

FitCandidate fitGaussian(const IntervalData& data, const FitRange& range, double mean, double sd) {
    auto recordAt = [&](const std::vector<double>& x) {
        return singleRecord(gaussian(x[0], std::max(std::exp(x[1]), range.smallestSd), range.low, range.high));
    };
    const Objective objective = [&](const std::vector<double>& x) {
        const DistributionComponent& c = recordAt(x).entries[0].component;
        if (gaussianMassWithin(c.p1, c.p2, c.p3, c.p4) < kLeastMassWithinBounds) {
            return kInfinity;
        }
        return -recordLogLikelihood(recordAt(x), data);
    };
    const Minimum best = minimise(objective, {mean, std::log(std::max(sd, range.smallestSd))}, {0.1 * sd + 1e-9, 0.2});
    return candidate("G", 4, recordAt(best.at), data);
}

FitCandidate fitGamma(const IntervalData& data, const FitRange& range, double mean, double sd) {
    auto recordAt = [&](const std::vector<double>& x) {
        return singleRecord(gamma(std::exp(x[0]), std::exp(x[1]), range.low, range.high));
    };
    const Objective objective = [&](const std::vector<double>& x) {
        const DistributionRecord record = recordAt(x);
        if (recordMass(record, -kInfinity, kInfinity) <= 0.0 || !(std::exp(x[0]) < kLargestGammaShape)) {
            return kInfinity;
        }
        const DistributionComponent& c = record.entries[0].component;
        const double theta = 1.0 / c.p2;
        const double within = regularizedGammaP(c.p1, range.high / theta) - regularizedGammaP(c.p1, range.low / theta);
        if (within < kLeastMassWithinBounds) {
            return kInfinity;
        }
        return -recordLogLikelihood(record, data);
    };
    const double variance = std::max(sd * sd, range.smallestSd * range.smallestSd);
    const double shape = std::min(mean * mean / variance, kLargestGammaShape / 2.0);
    const Minimum best = minimise(objective, {std::log(shape), std::log(mean / shape)}, {0.3, 0.3});
    return candidate("Y", 4, recordAt(best.at), data);
}

DistributionRecord mixtureRecord(double weight, const DistributionComponent& first, const DistributionComponent& second) {
    DistributionRecord record;
    record.componentCount = 2;
    record.entries[0].cumulativeProbability = weight;
    record.entries[0].component = first;
    record.entries[1].cumulativeProbability = 1.0;
    record.entries[1].component = second;
    return record;
}

FitCandidate fitMixture(const IntervalData& data, const FitRange& range, const std::vector<double>& sorted) {
    auto recordAt = [&](const std::vector<double>& x) {
        const double weight = 1.0 / (1.0 + std::exp(-x[0]));
        const double sd1 = std::max(std::exp(x[2]), range.smallestSd);
        const double sd2 = std::max(std::exp(x[4]), range.smallestSd);
        return mixtureRecord(weight, gaussian(x[1], sd1, range.low, range.high),
                             gaussian(x[3], sd2, range.low, range.high));
    };
    const Objective objective = [&](const std::vector<double>& x) {
        const DistributionRecord record = recordAt(x);
        for (int i = 0; i < 2; ++i) {
            const DistributionComponent& c = record.entries[i].component;
            if (gaussianMassWithin(c.p1, c.p2, c.p3, c.p4) < kLeastMassWithinBounds) {
                return kInfinity;
            }
        }
        return -recordLogLikelihood(record, data);
    };
    // Look where the values split at a quarter, a half and three quarters lead, then go on
    // from the best.
    Minimum best{{}, kInfinity};
    for (const double split : {0.25, 0.5, 0.75}) {
        const auto at = static_cast<std::ptrdiff_t>(split * static_cast<double>(sorted.size()));
        const std::vector<double> lower(sorted.begin(), sorted.begin() + at);
        const std::vector<double> upper(sorted.begin() + at, sorted.end());
        const double sdLower = std::max(standardDeviationOf(lower), range.smallestSd);
        const double sdUpper = std::max(standardDeviationOf(upper), range.smallestSd);
        const std::vector<double> start{std::log(split / (1.0 - split)), meanOf(lower), std::log(sdLower),
                                        meanOf(upper), std::log(sdUpper)};
        const Minimum found = explore(objective, start, {0.3, 0.3 * sdLower, 0.2, 0.3 * sdUpper, 0.2}, 250);
        if (found.value < best.value) {
            best = found;
        }
    }
    if (best.at.empty()) {
        best.at = {0.0, meanOf(sorted), 0.0, meanOf(sorted), 0.0};
    }
    const Minimum found = minimise(objective, best.at, {0.1, 0.05 * (range.high - range.low), 0.1,
                                                        0.05 * (range.high - range.low), 0.1});
    DistributionRecord r = recordAt(found.at);
    // The component with the smaller mean first.
    if (r.entries[0].component.p1 > r.entries[1].component.p1) {
        const double weight = r.entries[0].cumulativeProbability;
        r = mixtureRecord(1.0 - weight, r.entries[1].component, r.entries[0].component);
    }
    return candidate("M", 7, r, data);
}

// A Gaussian about 0 within +-high, of which the file shows |x|.
FitCandidate fitFoldedGaussian(const IntervalData& data, const FitRange& range, double rootMeanSquare) {
    auto recordAt = [&](const std::vector<double>& x) {
        return singleRecord(gaussian(0.0, std::max(std::exp(x[0]), range.smallestSd), -range.high, range.high));
    };
    const Objective objective = [&](const std::vector<double>& x) { return -recordLogLikelihood(recordAt(x), data); };
    const Minimum best = minimise(objective, {std::log(std::max(rootMeanSquare, range.smallestSd))}, {0.2});
    return candidate("G about 0", 2, recordAt(best.at), data);
}

// Angles around a circle, moved by whole turns so that the widest gap between them lies
// outside their range.
std::vector<double> cutAtWidestGap(std::vector<double> values) {
    for (double& v : values) {
        v = std::fmod(v, 360.0);
        v = v < 0.0 ? v + 360.0 : v;
    }
    std::vector<double> sorted = values;
    std::sort(sorted.begin(), sorted.end());
    double widest = sorted.front() + 360.0 - sorted.back();
    double start = sorted.front();
    for (std::size_t i = 1; i < sorted.size(); ++i) {
        if (sorted[i] - sorted[i - 1] > widest) {
            widest = sorted[i] - sorted[i - 1];
            start = sorted[i];
        }
    }
    for (double& v : values) {
        v = v < start ? v + 360.0 : v;
    }
    return values;
}

// Values known only within a range reach beyond where the precise ones lie: the bounds are
// the precise values' range (when there are precise values), and a range counts for its
// part within them (a point at the nearer bound when it lies wholly outside).
void keepWithinPreciseRange(IntervalData& data, const ObservedValues& observed) {
    double low = std::numeric_limits<double>::infinity();
    double high = -std::numeric_limits<double>::infinity();
    const double precise = preciseWidth(observed);
    for (std::size_t i = 0; i < observed.values.size(); ++i) {
        if (observed.widths[i] < precise) {
            low = std::min(low, observed.values[i]);
            high = std::max(high, observed.values[i]);
        }
    }
    if (!(high > low)) {
        return;
    }
    for (std::size_t i = 0; i < data.low.size(); ++i) {
        const double a = std::clamp(data.low[i], low, high);
        const double b = std::clamp(data.high[i], low, high);
        data.low[i] = a;
        data.high[i] = b;
    }
    data.least = low;
    data.most = high;
}

constexpr double kArcSignificance = 0.01;

// The chance that n values spread evenly around the circle leave a gap at least as wide as
// 360 less the span of their range: n (1 - gap / 360)^(n - 1), at most 1.
double widestGapChance(double span, int64_t n) {
    const double gap = std::max(360.0 - span, 0.0);
    return std::min(1.0, static_cast<double>(n) * std::pow(1.0 - gap / 360.0, static_cast<double>(n - 1)));
}

// Values within a ten-thousandth of each other, or spread by less than 0.2 per cent of
// their mean (the file's digits make more of a constant than that): a constant.
bool allAlike(const std::vector<double>& sorted, double mean, double sd) {
    const double magnitude = std::max({1.0, std::fabs(sorted.front()), std::fabs(sorted.back())});
    return sorted.back() - sorted.front() <= 1e-4 * magnitude || sd <= kConstantSpread * std::fabs(mean);
}

double constantFor(const ObservedValues& observed, double mean) {
    // A count stays a whole number that the model truncates to itself.
    return observed.rounding == Rounding::Down ? std::round(mean) : mean;
}

}  // namespace

DistributionRecord constantRecord(double value) {
    return singleRecord(DistributionComponent{DistributionKind::Constant, value, 0.0, 0.0, 0.0, 0.0});
}

DistributionFit fitDistribution(const ObservedValues& given) {
    DistributionFit fit;
    fit.count = static_cast<int64_t>(given.values.size());
    if (given.values.empty()) {
        return fit;
    }
    ObservedValues observed = given;
    if (observed.circular) {
        observed.values = cutAtWidestGap(observed.values);
    }
    std::vector<double> sorted = observed.values;
    std::sort(sorted.begin(), sorted.end());
    fit.observedMean = meanOf(sorted);
    fit.observedSd = standardDeviationOf(sorted);
    const bool alike = allAlike(sorted, fit.observedMean, fit.observedSd);
    if (fit.count < kFewestValuesForSpread || alike) {
        fit.tooFew = !alike;
        fit.kind = "K";
        fit.record = constantRecord(constantFor(observed, fit.observedMean));
        fit.fitted = recordMoments(fit.record);
        return fit;
    }
    IntervalData data = intervalsOf(observed, kMostIntervals);
    if (!observed.widths.empty()) {
        keepWithinPreciseRange(data, observed);
    }
    FitRange range;
    range.low = data.least;
    range.high = data.most;
    if (observed.rounding == Rounding::Nearest) {
        // Values rounded to a lattice: bounds at the lattice points themselves, where the
        // bounds of drawn values most often lie (whole numbers, round decimals).
        range.low = sorted.front();
        range.high = sorted.back();
    } else if (observed.rounding == Rounding::Down) {
        // A count's last interval ends just short of the next whole number, which it would reach.
        range.high -= 0.01 * observed.step;
    }
    range.smallestSd = std::max(1e-3 * (range.high - range.low), observed.step / 4.0);
    const double sd = std::max(fit.observedSd, range.smallestSd);

    // Around a circle the values' range is an arc of its own only when the gap outside it is
    // wider than the whole circle's values would leave (at the 1 per cent level).
    const bool arc = !given.circular || widestGapChance(range.high - range.low, fit.count) < kArcSignificance;
    if (arc) {
        fit.candidates.push_back(candidate("U", 2, singleRecord(uniform(range.low, range.high)), data));
    }
    fit.candidates.push_back(fitGaussian(data, range, fit.observedMean, sd));
    if (range.low >= 0.0 && fit.observedMean > 0.0) {
        fit.candidates.push_back(fitGamma(data, range, fit.observedMean, sd));
    }
    if (fit.count >= kFewestValuesForMixture) {
        fit.candidates.push_back(fitMixture(data, range, sorted));
    }
    if (observed.folded) {
        double squares = 0.0;
        for (const double v : sorted) {
            squares += v * v;
        }
        fit.candidates.push_back(fitFoldedGaussian(data, range, std::sqrt(squares / data.count)));
    }
    if (given.circular) {
        ObservedValues plain = given;
        plain.circular = false;
        fit.candidates.push_back(candidate("U 0 360", 0, singleRecord(uniform(0.0, 360.0)), intervalsOf(plain, kMostIntervals)));
    }
    auto best = std::min_element(fit.candidates.begin(), fit.candidates.end(),
                                 [](const FitCandidate& a, const FitCandidate& b) { return a.bic < b.bic; });
    if (best->record.componentCount > 1) {
        // A mixture only on very strong evidence (Kass and Raftery): with few distinct values
        // (counts, rounded values) it can follow the sample's every chance bump.
        const auto single = std::min_element(fit.candidates.begin(), fit.candidates.end(),
                                             [](const FitCandidate& a, const FitCandidate& b) {
                                                 return (a.record.componentCount == 1 ? a.bic : kInfinity) <
                                                        (b.record.componentCount == 1 ? b.bic : kInfinity);
                                             });
        if (single->bic < best->bic + kMixtureEvidence) {
            best = single;
        }
    }
    fit.kind = best->kind;
    fit.record = best->record;
    fit.fitted = recordMoments(fit.record);
    return fit;
}

}  // namespace arborist
