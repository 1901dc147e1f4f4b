/*
 * Implements sampleDistribution on the variate generators; each bounded draw retries up to
 * kMaximumBoundedDraws times before parameterError ends the run.
 */
#include "distributions/sampling.h"

#include "distributions/parameter_error.h"
#include "distributions/random.h"
#include "distributions/variates.h"

namespace arborist {

namespace {

[[noreturn]] void boundsNeverMet(double lowerBound, double upperBound, const char* parameterName) {
    parameterError("ERROR: no value of %s within its bounds %g and %g after %ld draws\n",
                   parameterName, lowerBound, upperBound, kMaximumBoundedDraws);
}

// Uniform uses p1 and p2 as its ends. Gaussian uses p1 and p2 as mean and deviation, with bounds
// p3 and p4. Gamma uses p1 to p3 as shape, rate and multiplier, with bounds p4 and p5.
double drawComponent(const DistributionComponent& c, const char* parameterName) {
    switch (c.kind) {
        case DistributionKind::Uniform:
            return uniformBetween(c.p1, c.p2);
        case DistributionKind::Gaussian:
            for (long draw = 0; draw < kMaximumBoundedDraws; ++draw) {
                const double x = normalDeviate(c.p1, c.p2);
                // Bounds are inclusive: with p3 2 and p4 5, a draw of exactly 5 is returned.
                if (!(x < c.p3 || x > c.p4)) {
                    return x;
                }
            }
            boundsNeverMet(c.p3, c.p4, parameterName);
        case DistributionKind::Gamma:
            for (long draw = 0; draw < kMaximumBoundedDraws; ++draw) {
                const double x = scaledGammaDeviate(c.p1, c.p2, c.p3);
                if (!(x < c.p4 || x > c.p5)) {
                    return x;
                }
            }
            boundsNeverMet(c.p4, c.p5, parameterName);
        default:
            // Every other kind, the constant one included, yields p1 without drawing.
            return c.p1;
    }
}

}  // namespace

double sampleDistribution(const DistributionRecord& record, const char* parameterName) {
    const DistributionEntry* entries = record.entries;
    if (isConstantRecord(record)) {
        return entries[0].component.p1;
    }
    // u lies in [0, 32767/32768], so a last cumulative probability of 1 always exceeds it.
    // Example: cumulative probabilities 0.3 and 1.0 with u 0.5 pick the second component.
    const double u = randomFraction();
    for (int i = 0; i < record.componentCount; ++i) {
        if (entries[i].cumulativeProbability > u) {
            return drawComponent(entries[i].component, parameterName);
        }
    }
    if (record.componentCount <= 0) {
        parameterError("ERROR: no distribution given for %s\n", parameterName);
    }
    // Sums within 1e-8 below 1 leave a sliver above the last cumulative probability.
    return drawComponent(entries[record.componentCount - 1].component, parameterName);
}

}  // namespace arborist
