/*
 * Fits the bin rates and the bifurcation threshold by maximum likelihood with the simplex
 * minimiser. For rates, trials are pooled into groups of equal rounded diameter and length, and a
 * one-rate model k1 exp(k2 d) is fitted. With allowTwo, a model taking the smaller of two such
 * rates is started from fits on split halves and kept when its BIC is lower; intervals come from
 * profile likelihood, with Wald standard errors as first steps. For the threshold, a clean split
 * of outcomes gives a constant; otherwise three families are fitted and the lowest BIC kept with
 * its covariance, which bifurcationChance turns into a delta-method interval on the logit scale.
 */
#include "fitting/rate_fits.h"

#include "fitting/distribution_fit.h"
#include "fitting/optimisation.h"
#include "fitting/record_likelihood.h"
#include "fitting/special_functions.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <string_view>
#include <utility>

namespace arborist {

namespace {

constexpr double kInfinity = std::numeric_limits<double>::infinity();
constexpr double kSurest = 1.0 - 1e-12;  // a chance of 1 would make one contrary event impossible
// A bin's chance counts as at least this and at most 1 less this: where the chance reaches 1
// (thin bins always end) a bin whose diameter is read a little off would otherwise decide
// the fit on its own.
constexpr double kLeastBinChance = 1e-3;

// Trials of equal diameter (to 0.002 um, finer than the chances change by a per cent) and
// length (to 0.01 um) counted together.
constexpr double kDiameterGrain = 0.002;
constexpr double kLengthGrain = 0.01;

struct TrialGroup {
    double diameter = 0.0;
    double length = 0.0;
    double trials = 0.0;
    double events = 0.0;
};

// Keys are rounded multiples of the grains, so a group stands at the rounded diameter and length
// rather than the trials' own. For example, diameters 0.3999 and 0.4001 both get key 200 and stand
// as 0.400. The std::map returns groups ordered by diameter, then by length.
std::vector<TrialGroup> groupsOf(const std::vector<RateTrial>& trials) {
    std::map<std::pair<int64_t, int64_t>, TrialGroup> groups;
    for (const RateTrial& t : trials) {
        const auto key = std::make_pair(std::llround(t.diameter / kDiameterGrain), std::llround(t.length / kLengthGrain));
        TrialGroup& g = groups[key];
        g.diameter = static_cast<double>(key.first) * kDiameterGrain;
        g.length = static_cast<double>(key.second) * kLengthGrain;
        g.trials += 1.0;
        g.events += t.event ? 1.0 : 0.0;
    }
    std::vector<TrialGroup> list;
    for (const auto& entry : groups) {
        list.push_back(entry.second);
    }
    return list;
}

double binomialLogLikelihood(double chance, double trials, double events) {
    // Clamping keeps both logs finite: a group whose chance computes to 1 but has non-events adds
    // log(1e-3) per non-event instead of minus infinity.
    const double p = std::clamp(chance, kLeastBinChance, 1.0 - kLeastBinChance);
    return events * std::log(p) + (trials - events) * std::log1p(-p);
}

// Rates as the parameter vector: log k1, k2 per rate.
double chanceOf(const std::vector<double>& x, double diameter, double length) {
    // x[0] is log k1, so k1 stays positive while the simplex moves freely. With four parameters
    // the rate is the smaller of the two exponentials.
    double rate = std::exp(x[0] + x[1] * diameter);
    if (x.size() == 4) {
        rate = std::min(rate, std::exp(x[2] + x[3] * diameter));
    }
    // Length times rate, capped at 1; for example, a rate of 0.02 per um over a 10 um bin gives a
    // chance of 0.2.
    return std::min(length * rate, 1.0);
}

// The rate at position `at` of the parameters, with profile likelihood intervals: the
// smaller of two rates bends the likelihood where they cross, so that its curvature at the
// best fit says little about how far the parameters may go.
ExponentialRate rateOf(const Objective& objective, const Minimum& best, std::size_t at,
                       const std::vector<std::vector<double>>& covariance, const std::vector<double>& steps,
                       double confidence) {
    const double z = confidenceZ(confidence);
    ExponentialRate r;
    r.k1 = std::exp(best.at[at]);
    r.k2 = best.at[at + 1];
    // Without a covariance (a Hessian that was not positive definite), 0.1 is the first step for
    // both profiles.
    const double logSe = covariance.empty() ? 0.1 : std::sqrt(covariance[at][at]);
    const double slopeSe = covariance.empty() ? 0.1 : std::sqrt(covariance[at + 1][at + 1]);
    // The half quantile is z squared over 2, about 1.92 for z = 1.96. The log k1 ends are
    // exponentiated below, so k1's interval stays positive.
    const ProfileInterval logK1 = profileInterval(objective, best, at, logSe, steps, z * z / 2.0);
    const ProfileInterval k2 = profileInterval(objective, best, at + 1, slopeSe, steps, z * z / 2.0);
    r.k1Interval = {std::exp(logK1.low), std::exp(logK1.high)};
    r.k2Interval = {k2.low, k2.high};
    r.intervals = true;
    return r;
}

struct RateSolution {
    std::vector<double> x;
    double negativeLogLikelihood = kInfinity;
};

// Minimises the negative binomial log likelihood summed over the groups, each counting its trials
// and events. The objective captures the groups by reference, which holds only while this call
// runs.
RateSolution solveRates(const std::vector<TrialGroup>& groups, const std::vector<double>& start,
                        const std::vector<double>& steps) {
    const Objective objective = [&](const std::vector<double>& x) {
        double sum = 0.0;
        for (const TrialGroup& g : groups) {
            sum += binomialLogLikelihood(chanceOf(x, g.diameter, g.length), g.trials, g.events);
        }
        return -sum;
    };
    const Minimum found = minimise(objective, start, steps);
    return RateSolution{found.at, found.value};
}

// Starts a single rate at log(events per micrometre of bins) with slope 0; the floors keep the log
// finite. For example, 3 events over 150 um of bins gives log 0.02.
std::vector<double> singleStart(const std::vector<TrialGroup>& groups) {
    double events = 0.0;
    double length = 0.0;
    for (const TrialGroup& g : groups) {
        events += g.events;
        length += g.trials * g.length;
    }
    return {std::log(std::max(events, 0.5) / std::max(length, 1e-9)), 0.0};
}

}  // namespace

// Bisection on [0, 10] for 100 steps; each step halves the bracket, ending far below double
// resolution. For a confidence of 0.95 the target value of the normal CDF is 0.975.
double confidenceZ(double confidence) {
    // normalCdf(z) = (1 + confidence) / 2, by bisection.
    double low = 0.0;
    double high = 10.0;
    for (int step = 0; step < 100; ++step) {
        const double middle = (low + high) / 2.0;
        (normalCdf(middle) < (1.0 + confidence) / 2.0 ? low : high) = middle;
    }
    return (low + high) / 2.0;
}

RateFit fitBinRates(const std::vector<RateTrial>& trials, bool allowTwo, double confidence) {
    RateFit fit;
    fit.trials = static_cast<int64_t>(trials.size());
    for (const RateTrial& t : trials) {
        fit.events += t.event ? 1 : 0;
    }
    // With no event (or no trial), first keeps k1 at 0 and has no intervals, so binChance returns
    // 0.
    if (fit.events == 0 || fit.trials == 0) {
        return fit;  // k1 0: the event never happens
    }
    const std::vector<TrialGroup> groups = groupsOf(trials);
    // spread is the population standard deviation of the trials' diameters, at least 1e-3. Slope
    // steps are divided by it so that they suit the diameters' scale.
    double spread = 0.0;
    {
        double mean = 0.0;
        for (const RateTrial& t : trials) {
            mean += t.diameter / static_cast<double>(trials.size());
        }
        for (const RateTrial& t : trials) {
            spread += (t.diameter - mean) * (t.diameter - mean) / static_cast<double>(trials.size());
        }
        spread = std::max(std::sqrt(spread), 1e-3);
    }
    const RateSolution one = solveRates(groups, singleStart(groups), {0.5, 0.3 / spread});
    const auto n = static_cast<double>(fit.trials);
    // BIC = 2 NLL + p log n, with p = 2 here and 4 for two rates; n counts trials, not groups.
    fit.bicOne = 2.0 * one.negativeLogLikelihood + 2.0 * std::log(n);
    RateSolution best = one;
    if (allowTwo) {
        // Start from one rate fitted below and one above a split of the diameters.
        std::vector<double> diameters;
        for (const TrialGroup& g : groups) {
            diameters.push_back(g.diameter);
        }
        std::sort(diameters.begin(), diameters.end());
        RateSolution two;
        // Splits at a third, a half and two thirds of the sorted group diameters; for example,
        // with 7 groups the split indices are 2, 3 and 4. A split that leaves one side empty, as
        // with a single group, is skipped.
        for (const double share : {1.0 / 3.0, 0.5, 2.0 / 3.0}) {
            const double split = diameters[static_cast<std::size_t>(share * static_cast<double>(diameters.size() - 1))];
            std::vector<TrialGroup> thin;
            std::vector<TrialGroup> thick;
            for (const TrialGroup& g : groups) {
                (g.diameter <= split ? thin : thick).push_back(g);
            }
            if (thin.empty() || thick.empty()) {
                continue;
            }
            const RateSolution a = solveRates(thin, singleStart(thin), {0.5, 0.3 / spread});
            const RateSolution b = solveRates(thick, singleStart(thick), {0.5, 0.3 / spread});
            // The joint fit starts from each half's own rate, with smaller steps than the single
            // fits.
            const RateSolution both = solveRates(groups, {a.x[0], a.x[1], b.x[0], b.x[1]},
                                                 {0.3, 0.1 / spread, 0.3, 0.1 / spread});
            // two starts with an infinite NLL and an empty x, so it stays empty when every split
            // was skipped; the !two.x.empty() check below then keeps one rate.
            if (both.negativeLogLikelihood < two.negativeLogLikelihood) {
                two = both;
            }
        }
        fit.bicTwo = 2.0 * two.negativeLogLikelihood + 4.0 * std::log(n);
        if (!two.x.empty() && fit.bicTwo < fit.bicOne) {
            best = two;
            // The rate that is the smaller at the thinnest bins first.
            const double thinnest = diameters.front();
            // Compares the two log rates at the thinnest group diameter and swaps them so that
            // first is the smaller there, as RateFit documents.
            if (best.x[0] + best.x[1] * thinnest > best.x[2] + best.x[3] * thinnest) {
                std::swap(best.x[0], best.x[2]);
                std::swap(best.x[1], best.x[3]);
            }
            fit.two = true;
        }
    }
    // The same likelihood as solveRates, rebuilt here so that the covariance and the profiles work
    // on the chosen solution.
    const Objective objective = [&](const std::vector<double>& x) {
        double sum = 0.0;
        for (const TrialGroup& g : groups) {
            sum += binomialLogLikelihood(chanceOf(x, g.diameter, g.length), g.trials, g.events);
        }
        return -sum;
    };
    // Difference steps of 1e-3 in log k1 and 1e-3 / spread in the slope, for each rate fitted.
    std::vector<double> steps;
    for (std::size_t k = 0; k < best.x.size(); k += 2) {
        steps.push_back(1e-3);
        steps.push_back(1e-3 / spread);
    }
    const auto covariance = covarianceAt(objective, best.x, steps);
    const Minimum minimum{best.x, best.negativeLogLikelihood};
    fit.first = rateOf(objective, minimum, 0, covariance, steps, confidence);
    if (fit.two) {
        fit.second = rateOf(objective, minimum, 2, covariance, steps, confidence);
    }
    return fit;
}

// Rebuilds the parameter vector, with log k1 again, so that chanceOf is reused. A k1 of 0 (no
// events) returns 0 before taking log 0.
double binChance(const RateFit& fit, double diameter, double length) {
    if (fit.first.k1 <= 0.0) {
        return 0.0;
    }
    std::vector<double> x{std::log(fit.first.k1), fit.first.k2};
    if (fit.two) {
        x.push_back(std::log(fit.second.k1));
        x.push_back(fit.second.k2);
    }
    return chanceOf(x, diameter, length);
}

namespace {

// What bounds a threshold's distribution: the thickest segment seen, and the thinnest that
// bifurcated, below which a lower bound must lie.
struct ThresholdRange {
    double largest = 0.0;
    double thinnestBifurcating = 0.0;
};

// "G": a Gaussian above 0 (mean, log sd); "G above": one above a lower bound that lies below
// the thinnest bifurcating segment (mean, log sd, logit of the bound's share of that
// diameter); "Y": a gamma (log shape, log scale).
DistributionRecord thresholdRecord(std::string_view kind, const std::vector<double>& x, const ThresholdRange& range) {
    if (kind == "Y") {
        return singleRecord(DistributionComponent{DistributionKind::Gamma, std::exp(x[0]), std::exp(-x[1]), 1.0, 0.0,
                                                  100.0 * range.largest});
    }
    const double sd = std::exp(x[1]);
    const double low = kind == "G" ? 0.0 : range.thinnestBifurcating / (1.0 + std::exp(-x[2]));
    return singleRecord(DistributionComponent{DistributionKind::Gaussian, x[0], sd, low, x[0] + 1000.0 * sd, 0.0});
}

// Bernoulli log likelihood: a bifurcated trial adds log F(d) and an ending one adds log(1 - F(d));
// the clamp keeps both logs finite.
double thresholdNegativeLogLikelihood(const DistributionRecord& record, const std::vector<ThresholdTrial>& trials) {
    double sum = 0.0;
    for (const ThresholdTrial& t : trials) {
        const double chance = std::clamp(recordCdf(record, t.diameter), 1e-300, kSurest);
        sum += t.bifurcated ? std::log(chance) : std::log1p(-chance);
    }
    return -sum;
}

}  // namespace

ThresholdFit fitThreshold(const std::vector<ThresholdTrial>& trials) {
    ThresholdFit fit;
    fit.trials = static_cast<int64_t>(trials.size());
    if (trials.empty()) {
        return fit;
    }
    double thickestEnding = -kInfinity;
    double thinnestBifurcating = kInfinity;
    double largest = 0.0;
    std::vector<double> diameters;
    for (const ThresholdTrial& t : trials) {
        fit.bifurcations += t.bifurcated ? 1 : 0;
        (t.bifurcated ? thinnestBifurcating : thickestEnding) =
            t.bifurcated ? std::min(thinnestBifurcating, t.diameter) : std::max(thickestEnding, t.diameter);
        largest = std::max(largest, t.diameter);
        diameters.push_back(t.diameter);
    }
    fit.range = ThresholdRangeOf{largest, thinnestBifurcating, thickestEnding};
    // When nothing bifurcates, or every ending segment is thinner than every bifurcating one, a
    // constant threshold parts the outcomes exactly. With no ending at all, thickestEnding stays
    // minus infinity and the test holds.
    if (fit.bifurcations == 0 || thickestEnding < thinnestBifurcating) {
        // A diameter parts the outcomes: any threshold between them, or above every
        // diameter when nothing bifurcates.
        fit.kind = "K";
        // For example, endings up to 0.8 and bifurcations from 1.0 give 0.9. With no endings the
        // value is half the thinnest bifurcating diameter, and with no bifurcation it is twice the
        // largest.
        const double value = fit.bifurcations == 0 ? 2.0 * largest
                             : thickestEnding == -kInfinity ? thinnestBifurcating / 2.0
                                                            : (thickestEnding + thinnestBifurcating) / 2.0;
        fit.record = constantRecord(value);
        return fit;
    }
    const double mean = meanOf(diameters);
    const double sd = std::max(standardDeviationOf(diameters), 1e-3);
    const auto n = static_cast<double>(trials.size());
    struct Family {
        const char* kind;
        std::vector<double> start;
        std::vector<double> steps;
    };
    // The Gaussians start at the diameters' mean with half their spread as sd. The gamma starts by
    // matching moments: shape mean²/sd² (at least 0.1) and scale sd²/mean, both as logs.
    const Family families[] = {
        {"G", {mean, std::log(sd / 2.0)}, {0.3 * sd, 0.3}},
        {"G above", {mean, std::log(sd / 2.0), 0.0}, {0.3 * sd, 0.3, 1.0}},
        {"Y", {std::log(std::max(mean * mean / (sd * sd), 0.1)), std::log(sd * sd / mean)}, {0.3, 0.3}},
    };
    double bestBic = kInfinity;
    for (const Family& family : families) {
        const ThresholdRange range{largest, thinnestBifurcating};
        const Objective objective = [&](const std::vector<double>& x) {
            return thresholdNegativeLogLikelihood(thresholdRecord(family.kind, x, range), trials);
        };
        const Minimum found = minimise(objective, family.start, family.steps);
        // Each family's BIC uses its own parameter count: 2 for G and Y, 3 for G above.
        const double bic = 2.0 * found.value + static_cast<double>(found.at.size()) * std::log(n);
        fit.bics.push_back({family.kind, bic});
        if (bic < bestBic) {
            bestBic = bic;
            fit.kind = family.kind;
            fit.parameters = found.at;
            fit.record = thresholdRecord(family.kind, found.at, range);
            // Difference steps trimmed to the family's parameter count. The covariance is taken
            // inside the loop because the objective refers to this iteration's family.
            std::vector<double> steps{1e-4 * sd, 1e-4, 1e-3};
            steps.resize(found.at.size());
            fit.covariance = covarianceAt(objective, found.at, steps);
        }
    }
    return fit;
}

ChanceWithInterval bifurcationChance(const ThresholdFit& fit, double diameter, double confidence) {
    ChanceWithInterval c;
    // With no record (no trials), the chance and interval stay 0; a constant fit has no covariance
    // and gets a zero-width interval at its chance.
    if (fit.record.componentCount == 0) {
        return c;
    }
    c.chance = recordCdf(fit.record, diameter);
    c.interval = {c.chance, c.chance};
    if (fit.covariance.empty()) {
        return c;
    }
    const ThresholdRange range{fit.range.largest, fit.range.thinnestBifurcating};
    // The delta method on the logit of the chance, which keeps the interval within 0 and 1.
    auto logit = [](double p) {
        p = std::clamp(p, 1e-12, 1.0 - 1e-12);
        return std::log(p / (1.0 - p));
    };
    std::vector<double> gradient;
    // Central differences with a step of 1e-5 give the gradient of logit F(d) in each parameter,
    // and the variance is gradient' C gradient.
    for (std::size_t k = 0; k < fit.parameters.size(); ++k) {
        constexpr double kStep = 1e-5;
        std::vector<double> up = fit.parameters;
        std::vector<double> down = fit.parameters;
        up[k] += kStep;
        down[k] -= kStep;
        gradient.push_back((logit(recordCdf(thresholdRecord(fit.kind, up, range), diameter)) -
                            logit(recordCdf(thresholdRecord(fit.kind, down, range), diameter))) /
                           (2.0 * kStep));
    }
    double variance = 0.0;
    for (std::size_t a = 0; a < gradient.size(); ++a) {
        for (std::size_t b = 0; b < gradient.size(); ++b) {
            variance += gradient[a] * fit.covariance[a][b] * gradient[b];
        }
    }
    const double centre = logit(c.chance);
    const double half = confidenceZ(confidence) * std::sqrt(std::max(variance, 0.0));
    // The ends are mapped back through the logistic, so they stay within (0, 1); for example, a
    // chance of 0.5 with a half-width of 1 gives about 0.27 to 0.73.
    c.interval = {1.0 / (1.0 + std::exp(-(centre - half))), 1.0 / (1.0 + std::exp(-(centre + half)))};
    return c;
}

}  // namespace arborist
