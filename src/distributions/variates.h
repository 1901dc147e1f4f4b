// Random variates on the program's one generator: uniform, normal (polar method with a
// held-back deviate) and gamma (Ahrens and Dieter, methods GS and GD).
#pragma once

namespace arborist {

// What the generators keep between calls.
struct VariateState {
    bool normalCached = false;
    double normalCache = 0.0;
    // Values of the gamma method for shape 1 or more that depend on the shape alone.
    double normalPartShape = -1.0;
    double s2 = 0.0;
    double s = 0.0;
    double d = 0.0;
    double rejectionShape = -1.0;
    double q0 = 0.0;
    double b = 0.0;
    double si = 0.0;
    double c = 0.0;
};
extern VariateState variateState;

void resetVariates();

// firstEnd + randomFraction * (secondEnd - firstEnd).
double uniformBetween(double firstEnd, double secondEnd);

// Mean 0, deviation 1. Each pair computed yields two deviates; the second waits for the next call.
double standardNormal();
double normalDeviate(double mean, double deviation);

// A gamma deviate of the shape divided by the rate; -1.0 without drawing when either is not positive.
double gammaDeviate(double shape, double rate);
double scaledGammaDeviate(double shape, double rate, double multiplier);

}  // namespace arborist
