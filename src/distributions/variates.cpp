/*
 * Implements the variates on randomFraction and keeps two things in variateState: one held-back
 * normal deviate, and the gamma constants of the last shape seen. gammaDeviate sends shapes below
 * 1 to gammaBelowOne and all others to gammaFromOne. gammaFromOne computes the normal-part
 * constants first, and the rejection-part constants only when its quick tests fail. resetVariates
 * drops both caches.
 */
#include "distributions/variates.h"

#include "distributions/random.h"

#include <cmath>

namespace arborist {

VariateState variateState;

namespace {

constexpr double kInverseE = 0.36787944117144233;

// Ahrens and Dieter (1982), method GD: the constants of the quotient q0 and of the
// expansions of Q and W.
constexpr double q1 = 0.0416666664, q2 = 0.0208333723, q3 = 0.0079849875, q4 = 0.0015746717,
                 q5 = -0.0003349403, q6 = 0.0003340332, q7 = 0.0006053049, q8 = -0.0004701849,
                 q9 = 0.0001710320;
constexpr double a1 = 0.333333333, a2 = -0.249999949, a3 = 0.199999867, a4 = -0.166677482,
                 a5 = 0.142873973, a6 = -0.124385581, a7 = 0.110368310, a8 = -0.112750886,
                 a9 = 0.104089866;
constexpr double e1 = 1.0, e2 = 0.499999994, e3 = 0.166666848, e4 = 0.041664508, e5 = 0.008345522,
                 e6 = 0.001353826, e7 = 0.000247453;
constexpr double kSqrt32 = 5.656854249;
constexpr double kLowestT = -0.71874483771719;

// Method GS, for shapes below 1.
double gammaBelowOne(double a, double rate) {
    // b = 1 + a/e; for a = 0.5, b is about 1.184, so a p above 1 takes the second branch.
    const double b = 1.0 + a * kInverseE;
    for (;;) {
        const double p = b * randomFraction();
        if (p <= 1.0) {
            // x = p^(1/a) is kept with probability e^-x; the other branch keeps its x with
            // probability x^(a-1).
            const double x = std::exp(std::log(p) / a);
            if (std::log(randomFraction()) <= -x) {
                return x / rate;
            }
        } else {
            const double x = -std::log((b - p) / a);
            if ((a - 1.0) * std::log(x) >= std::log(randomFraction())) {
                return x / rate;
            }
        }
    }
}

double quotientQ(double t, double v) {
    const VariateState& g = variateState;
    // For |v| up to 0.25, a polynomial in v stands in for the log(1 + v) form below.
    if (std::fabs(v) <= 0.25) {
        const double series =
            ((((((((a9 * v + a8) * v + a7) * v + a6) * v + a5) * v + a4) * v + a3) * v + a2) * v +
             a1) *
            v;
        return g.q0 + (t * t / 2.0) * series;
    }
    return g.q0 - g.s * t + t * t / 4.0 + (g.s2 + g.s2) * std::log(1.0 + v);
}

double expansionW(double q) {
    return ((((((e7 * q + e6) * q + e5) * q + e4) * q + e3) * q + e2) * q + e1) * q;
}

void computeNormalPart(double a) {
    VariateState& g = variateState;
    // Recomputed only when the shape changes; the start value -1 forces the first computation. For
    // a = 2: s2 is 1.5, s about 1.225, d about -9.04.
    if (a != g.normalPartShape) {
        g.s2 = a - 0.5;
        g.s = std::sqrt(g.s2);
        g.d = kSqrt32 - 12.0 * g.s;
        g.normalPartShape = a;
    }
}

void computeRejectionPart(double a) {
    VariateState& g = variateState;
    if (a == g.rejectionShape) {
        return;
    }
    // Reads g.s and g.s2, so computeNormalPart must already have run for the same shape, as it
    // does in gammaFromOne.
    const double r = 1.0 / a;
    g.q0 = ((((((((q9 * r + q8) * r + q7) * r + q6) * r + q5) * r + q4) * r + q3) * r + q2) * r +
            q1) *
           r;
    if (a <= 3.686) {
        g.b = 0.463 + g.s - 0.178 * g.s2;
        g.si = 1.235;
        g.c = 0.195 / g.s - 0.079 + 0.016 * g.s;
    } else if (a <= 13.022) {
        g.b = 1.654 + 0.0076 * g.s2;
        g.si = 1.68 / g.s + 0.275;
        g.c = 0.062 / g.s + 0.024;
    } else {
        g.b = 1.77;
        g.si = 0.75;
        g.c = 0.1515 / g.s;
    }
    g.rejectionShape = a;
}

// Method GD, for shapes of 1 or more.
double gammaFromOne(double a, double rate) {
    computeNormalPart(a);
    const VariateState& g = variateState;
    // A normal deviate from one polar pair; a pair with w = 0 gives no deviate and is drawn again.
    double y1 = 0.0;
    double w = 0.0;
    do {
        y1 = 2.0 * randomFraction() - 1.0;
        const double y2 = 2.0 * randomFraction() - 1.0;
        w = y1 * y1 + y2 * y2;
    } while (w > 1.0 || w == 0.0);
    // Unlike standardNormal, a w of exactly 1 is kept here, and the pair's second deviate is not
    // cached.
    double t = y1 * std::sqrt(-2.0 * std::log(w) / w);
    double x = g.s + t / 2.0;
    const double squeezed = x * x;
    // x squared is accepted at once for t >= 0; a negative t must pass the squeeze d*u <= t^3 or
    // the quotient test below.
    if (t >= 0.0) {
        return squeezed / rate;
    }
    const double u = randomFraction();
    if (g.d * u <= t * t * t) {
        return squeezed / rate;
    }
    computeRejectionPart(a);
    // A non-positive x skips the quotient test and goes straight to the rejection loop.
    if (x > 0.0) {
        const double v = t / (g.s + g.s);
        if (std::log(1.0 - u) <= quotientQ(t, v)) {
            return squeezed / rate;
        }
    }
    for (;;) {
        const double e = -std::log(randomFraction());
        const double signedU = 2.0 * randomFraction() - 1.0;
        // sign times signedU is |signedU|, so the final test compares against c times a uniform
        // value in [0, 1].
        const double sign = signedU > 0.0 ? 1.0 : -1.0;
        t = g.b + sign * g.si * e;
        if (t <= kLowestT) {
            continue;
        }
        const double v = t / (g.s + g.s);
        const double q = quotientQ(t, v);
        if (q <= 0.0) {
            continue;
        }
        const double expansion = q <= 0.5 ? expansionW(q) : std::exp(q) - 1.0;
        if (expansion * std::exp(e - t * t / 2.0) >= g.c * sign * signedU) {
            break;
        }
    }
    x = g.s + t / 2.0;
    return x * x / rate;
}

}  // namespace

void resetVariates() {
    // Drops any held normal deviate and sets both cached shapes back to -1, so the next gamma draw
    // recomputes its constants.
    variateState = VariateState{};
}

double uniformBetween(double firstEnd, double secondEnd) {
    // The ends may come in either order, and the result never reaches secondEnd exactly. Example:
    // 2 and 4 give values from 2 to about 3.99994.
    return firstEnd + randomFraction() * (secondEnd - firstEnd);
}

double standardNormal() {
    VariateState& g = variateState;
    if (g.normalCached) {
        g.normalCached = false;
        return g.normalCache;
    }
    double y1 = 0.0;
    double y2 = 0.0;
    double w = 0.0;
    do {
        y1 = 2.0 * randomFraction() - 1.0;
        y2 = 2.0 * randomFraction() - 1.0;
        w = y1 * y1 + y2 * y2;
    } while (w >= 1.0 || w == 0.0);
    const double f = std::sqrt(-2.0 * std::log(w) / w);
    // The x and y of one accepted pair give two deviates; this one is returned by the next call.
    g.normalCache = y1 * f;
    g.normalCached = true;
    return y2 * f;
}

double normalDeviate(double mean, double deviation) {
    return standardNormal() * deviation + mean;
}

double gammaDeviate(double shape, double rate) {
    // Written so that a shape or rate that is not a number counts as not positive too.
    if (!(shape > 0.0) || !(rate > 0.0)) {
        return -1.0;
    }
    return shape < 1.0 ? gammaBelowOne(shape, rate) : gammaFromOne(shape, rate);
}

double scaledGammaDeviate(double shape, double rate, double multiplier) {
    return gammaDeviate(shape, rate) * multiplier;
}

}  // namespace arborist
