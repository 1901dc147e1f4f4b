/*
 * Evaluates distribution records, which are weighted mixtures of truncated Gaussian, uniform,
 * gamma and constant components. It gives a density, a CDF, the mass between two values, the mean
 * and sd, and the log likelihood of interval data. Each component's weight is the step in the
 * entries' cumulative probabilities. For density, mass and likelihood, prepared() first works out
 * each component's weight and its law's mass within its bounds, once per record, so a likelihood
 * over many observations pays for that only once. The CDF and the moments work from the components
 * directly.
 */
#include "fitting/record_likelihood.h"

#include "fitting/special_functions.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace arborist {

namespace {

constexpr double kImpossible = -std::numeric_limits<double>::infinity();

// A gamma component as the sampler draws it: shape k, scale theta = multiplier / rate,
// within [low, high]. Valid only for a positive shape and scale.
struct GammaLaw {
    double shape = 0.0;
    double scale = 0.0;
    double low = 0.0;
    double high = 0.0;
    bool valid() const { return shape > 0.0 && scale > 0.0 && high > low; }
    // Clamping to [low, high] makes the CDF flat outside the bounds, so a difference of two cdf
    // values gives the mass within them.
    double cdf(double x) const { return regularizedGammaP(shape, std::clamp(x, low, high) / scale); }
    // Bounds below 0 count as 0, where the gamma law starts.
    double mass() const { return regularizedGammaP(shape, std::max(high, 0.0) / scale) -
                                 regularizedGammaP(shape, std::max(low, 0.0) / scale); }
};

GammaLaw gammaOf(const DistributionComponent& c) {
    // With a rate p2 that is not positive, the scale is 0 and valid() is false; every caller
    // checks valid() before using the law.
    return GammaLaw{c.p1, c.p2 > 0.0 ? c.p3 / c.p2 : 0.0, c.p4, c.p5};
}

double componentDensity(const DistributionComponent& c, double x) {
    switch (c.kind) {
        case DistributionKind::Gaussian: {
            // Gaussian: p1 is the mean, p2 the sd, and p3 and p4 the truncation bounds. The
            // density is divided by the mass within the bounds, so a Gaussian cut at its mean has
            // twice the untruncated density above it.
            if (!(c.p2 > 0.0) || x < c.p3 || x > c.p4) {
                return 0.0;
            }
            const double z = normalMass((c.p3 - c.p1) / c.p2, (c.p4 - c.p1) / c.p2);
            return z > 0.0 ? normalDensity((x - c.p1) / c.p2) / (c.p2 * z) : 0.0;
        }
        case DistributionKind::Uniform: {
            const double low = std::min(c.p1, c.p2);
            const double high = std::max(c.p1, c.p2);
            // A uniform's ends may come in either order; equal ends give no density.
            return x >= low && x <= high && high > low ? 1.0 / (high - low) : 0.0;
        }
        case DistributionKind::Gamma: {
            const GammaLaw g = gammaOf(c);
            if (!g.valid() || x < g.low || x > g.high || !(x > 0.0)) {
                return 0.0;
            }
            const double mass = g.mass();
            // The log of the gamma density, exponentiated once, so that large shapes or values do
            // not overflow the power and gamma function before they cancel.
            const double logDensity = (g.shape - 1.0) * std::log(x / g.scale) - x / g.scale - std::lgamma(g.shape) -
                                      std::log(g.scale);
            return mass > 0.0 ? std::exp(logDensity) / mass : 0.0;
        }
        case DistributionKind::Constant: break;
    }
    return 0.0;
}

double componentCdf(const DistributionComponent& c, double x) {
    switch (c.kind) {
        case DistributionKind::Gaussian: {
            if (!(c.p2 > 0.0)) {
                // A Gaussian without a positive sd acts as a step at its mean.
                return x >= c.p1 ? 1.0 : 0.0;
            }
            const double low = (c.p3 - c.p1) / c.p2;
            const double z = normalMass(low, (c.p4 - c.p1) / c.p2);
            return z > 0.0 ? normalMass(low, (std::clamp(x, c.p3, c.p4) - c.p1) / c.p2) / z : 0.0;
        }
        case DistributionKind::Uniform: {
            const double low = std::min(c.p1, c.p2);
            const double high = std::max(c.p1, c.p2);
            if (!(high > low)) {
                return x >= low ? 1.0 : 0.0;
            }
            return std::clamp((x - low) / (high - low), 0.0, 1.0);
        }
        case DistributionKind::Gamma: {
            const GammaLaw g = gammaOf(c);
            if (!g.valid()) {
                return 0.0;
            }
            const double mass = g.mass();
            // Subtracting cdf(low) and dividing by the mass gives 0 at or below low and 1 at or
            // above high.
            return mass > 0.0 ? (g.cdf(x) - g.cdf(g.low)) / mass : 0.0;
        }
        case DistributionKind::Constant: return x >= c.p1 ? 1.0 : 0.0;
    }
    return 0.0;
}

double entryWeight(const DistributionRecord& record, int i) {
    // For example, cumulative values 0.25 and 1.0 give weights 0.25 and 0.75.
    return record.entries[i].cumulativeProbability - (i > 0 ? record.entries[i - 1].cumulativeProbability : 0.0);
}

Moments componentMoments(const DistributionComponent& c) {
    switch (c.kind) {
        case DistributionKind::Gaussian: {
            if (!(c.p2 > 0.0)) {
                return {c.p1, 0.0};
            }
            const double a = (c.p3 - c.p1) / c.p2;
            const double b = (c.p4 - c.p1) / c.p2;
            const double z = normalMass(a, b);
            const double da = normalDensity(a);
            const double db = normalDensity(b);
            // With a and b the standardised bounds and z the mass between them, the truncated
            // normal's mean shifts by (phi(a) - phi(b)) / z sd. Its variance is 1 + (a phi(a) - b
            // phi(b)) / z - shift², in units of sd².
            const double shift = (da - db) / z;
            const double variance = 1.0 + (a * da - b * db) / z - shift * shift;
            return {c.p1 + c.p2 * shift, c.p2 * std::sqrt(std::max(variance, 0.0))};
        }
        case DistributionKind::Uniform: return {(c.p1 + c.p2) / 2.0, std::fabs(c.p2 - c.p1) / std::sqrt(12.0)};
        case DistributionKind::Gamma: {
            const GammaLaw g = gammaOf(c);
            if (!g.valid()) {
                return {-c.p3, 0.0};  // the generator's -1 times the multiplier
            }
            const double k = g.shape;
            const double lo = std::max(g.low, 0.0) / g.scale;
            const double hi = std::max(g.high, 0.0) / g.scale;
            const double mass = regularizedGammaP(k, hi) - regularizedGammaP(k, lo);
            // Over [lo, hi], the truncated gamma's n-th raw moment is k(k+1)...(k+n-1) scale^n
            // times the mass of shape k+n, divided by the mass of shape k.
            const double first = k * g.scale * (regularizedGammaP(k + 1.0, hi) - regularizedGammaP(k + 1.0, lo)) / mass;
            const double second = k * (k + 1.0) * g.scale * g.scale *
                                  (regularizedGammaP(k + 2.0, hi) - regularizedGammaP(k + 2.0, lo)) / mass;
            return {first, std::sqrt(std::max(second - first * first, 0.0))};
        }
        case DistributionKind::Constant: break;
    }
    return {c.p1, 0.0};
}

}  // namespace

namespace {

// A component with what depends on its parameters alone worked out once: the share of its
// law within its bounds (by which the sampler's redraws divide it).
struct PreparedComponent {
    DistributionComponent c;
    double weight = 0.0;
    double withinBounds = 0.0;
    GammaLaw gamma;
};

// One entry per component in record order. withinBounds stays 0 for uniform and constant
// components, which the later code handles through componentDensity and componentCdf.
std::vector<PreparedComponent> prepared(const DistributionRecord& record) {
    std::vector<PreparedComponent> components;
    for (int i = 0; i < record.componentCount; ++i) {
        PreparedComponent p;
        p.c = record.entries[i].component;
        p.weight = entryWeight(record, i);
        if (p.c.kind == DistributionKind::Gaussian && p.c.p2 > 0.0) {
            p.withinBounds = normalMass((p.c.p3 - p.c.p1) / p.c.p2, (p.c.p4 - p.c.p1) / p.c.p2);
        } else if (p.c.kind == DistributionKind::Gamma) {
            p.gamma = gammaOf(p.c);
            p.withinBounds = p.gamma.valid() ? p.gamma.mass() : 0.0;
        }
        components.push_back(p);
    }
    return components;
}

double preparedDensity(const std::vector<PreparedComponent>& components, double x) {
    double density = 0.0;
    for (const PreparedComponent& p : components) {
        const DistributionComponent& c = p.c;
        double part = 0.0;
        if (c.kind == DistributionKind::Gaussian) {
            // Same as componentDensity's Gaussian case, using the cached mass within bounds
            // instead of recomputing it for every x.
            if (c.p2 > 0.0 && x >= c.p3 && x <= c.p4 && p.withinBounds > 0.0) {
                part = normalDensity((x - c.p1) / c.p2) / (c.p2 * p.withinBounds);
            }
        } else if (c.kind == DistributionKind::Gamma) {
            const GammaLaw& g = p.gamma;
            if (g.valid() && x >= g.low && x <= g.high && x > 0.0 && p.withinBounds > 0.0) {
                part = std::exp((g.shape - 1.0) * std::log(x / g.scale) - x / g.scale - std::lgamma(g.shape) -
                                std::log(g.scale)) /
                       p.withinBounds;
            }
        } else {
            part = componentDensity(c, x);
        }
        density += p.weight * part;
    }
    return density;
}

double preparedMass(const std::vector<PreparedComponent>& components, double low, double high) {
    double mass = 0.0;
    for (const PreparedComponent& p : components) {
        const DistributionComponent& c = p.c;
        double part = 0.0;
        if (c.kind == DistributionKind::Gaussian && c.p2 > 0.0) {
            // From the tails directly, so that far out a small mass keeps its digits.
            const double a = (std::clamp(low, c.p3, c.p4) - c.p1) / c.p2;
            const double b = (std::clamp(high, c.p3, c.p4) - c.p1) / c.p2;
            part = p.withinBounds > 0.0 ? normalMass(a, b) / p.withinBounds : 0.0;
        } else if (c.kind == DistributionKind::Gamma) {
            const GammaLaw& g = p.gamma;
            part = g.valid() && p.withinBounds > 0.0 ? (g.cdf(high) - g.cdf(low)) / p.withinBounds : 0.0;
        } else {
            part = componentCdf(c, high) - componentCdf(c, low);
        }
        // A negative part from rounding counts as 0.
        mass += p.weight * std::max(part, 0.0);
    }
    return mass;
}

}  // namespace

double recordDensity(const DistributionRecord& record, double x) {
    return preparedDensity(prepared(record), x);
}

double recordCdf(const DistributionRecord& record, double x) {
    // Works component by component without prepare(), since a single CDF value gains nothing from
    // caching.
    double cdf = 0.0;
    for (int i = 0; i < record.componentCount; ++i) {
        cdf += entryWeight(record, i) * componentCdf(record.entries[i].component, x);
    }
    return cdf;
}

double recordMass(const DistributionRecord& record, double low, double high) {
    return preparedMass(prepared(record), low, high);
}

double recordLogLikelihood(const DistributionRecord& record, const IntervalData& data) {
    const std::vector<PreparedComponent> components = prepared(record);
    double sum = 0.0;
    for (std::size_t i = 0; i < data.low.size(); ++i) {
        const double low = data.low[i];
        const double high = data.high[i];
        double p = 0.0;
        // Equal ends mark an exact value, which contributes its density; otherwise the mass
        // between the ends counts. With folded data the mirror interval on the negative side is
        // added, so a value and its negative count together.
        if (low == high) {
            p = preparedDensity(components, low) + (data.folded ? preparedDensity(components, -low) : 0.0);
        } else {
            p = preparedMass(components, low, high) + (data.folded ? preparedMass(components, -high, -low) : 0.0);
        }
        // A zero, negative or NaN probability makes the whole log likelihood minus infinity at
        // once; the minimiser counts that as infinitely bad.
        if (!(p > 0.0)) {
            return kImpossible;
        }
        sum += data.weight[i] * std::log(p);
    }
    return sum;
}

Moments recordMoments(const DistributionRecord& record) {
    double mean = 0.0;
    double second = 0.0;
    for (int i = 0; i < record.componentCount; ++i) {
        const double w = entryWeight(record, i);
        const Moments m = componentMoments(record.entries[i].component);
        mean += w * m.mean;
        second += w * (m.sd * m.sd + m.mean * m.mean);
    }
    // The mixture's sd by total variance: the weighted second raw moments less the squared overall
    // mean, floored at 0 against rounding.
    return {mean, std::sqrt(std::max(second - mean * mean, 0.0))};
}

// A one-component record whose only entry carries the whole cumulative probability 1.
DistributionRecord singleRecord(const DistributionComponent& component) {
    DistributionRecord record;
    record.componentCount = 1;
    record.entries[0].cumulativeProbability = 1.0;
    record.entries[0].component = component;
    return record;
}

}  // namespace arborist
