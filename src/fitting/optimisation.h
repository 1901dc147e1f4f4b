// Minimising a function of a few parameters without derivatives (Nelder and Mead's
// simplex), and the curvature at the minimum that gives the estimates' covariance.
#pragma once

#include <functional>
#include <vector>

namespace arborist {

using Objective = std::function<double(const std::vector<double>&)>;

struct Minimum {
    std::vector<double> at;
    double value = 0.0;
};

// Starts from start with a simplex of the given step along each parameter and restarts
// from the best point until a restart no longer improves it. A point where the objective
// is not finite counts as infinitely bad.
Minimum minimise(const Objective& objective, std::vector<double> start, const std::vector<double>& steps);

// One run of the simplex from start, stopped after at most the given evaluations: a cheap
// look at where a start leads, to choose among several.
Minimum explore(const Objective& objective, const std::vector<double>& start, const std::vector<double>& steps,
                int mostEvaluations);

// The matrix of second derivatives at x by central differences with the given steps.
std::vector<std::vector<double>> hessianAt(const Objective& objective, const std::vector<double>& x,
                                           const std::vector<double>& steps);

// The inverse of a symmetric positive definite matrix; empty when it is not one.
std::vector<std::vector<double>> inverseOf(std::vector<std::vector<double>> matrix);

// The profile likelihood interval of parameter k: the values it can take while the best
// the other parameters can do leaves the negative log likelihood within half the given
// chi-squared quantile (1.92 for 95 per cent) of its minimum. scale: a first step to try
// (the Wald standard error, say). An end that is never reached is infinite.
struct ProfileInterval {
    double low = 0.0;
    double high = 0.0;
};
ProfileInterval profileInterval(const Objective& negativeLogLikelihood, const Minimum& best, std::size_t k,
                                double scale, const std::vector<double>& steps, double halfQuantile = 1.920729);

// x with a x = b, by elimination with partial pivoting; empty when a is singular.
std::vector<double> solveLinearSystem(std::vector<std::vector<double>> a, std::vector<double> b);

// The covariance of maximum likelihood estimates: the inverse of the negative log
// likelihood's Hessian at its minimum. Empty when that is not positive definite.
std::vector<std::vector<double>> covarianceAt(const Objective& negativeLogLikelihood, const std::vector<double>& x,
                                              const std::vector<double>& steps);

}  // namespace arborist
