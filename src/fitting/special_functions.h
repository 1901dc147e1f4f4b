// The few special functions that the likelihoods need: the normal distribution's tails
// and the regularized incomplete gamma function, in double precision.
#pragma once

namespace arborist {

// P(Z <= z) for a standard normal Z.
double normalCdf(double z);

// P(a <= Z <= b) for a standard normal Z, accurate far out in either tail.
double normalMass(double a, double b);

// The standard normal density.
double normalDensity(double z);

// P(a, x): the regularized lower incomplete gamma function, the probability that a gamma
// variable of shape a and scale 1 is at most x. 0 for x <= 0.
double regularizedGammaP(double a, double x);

}  // namespace arborist
