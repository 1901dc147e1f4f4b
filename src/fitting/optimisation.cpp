/*
 * Minimises a black-box objective with the Nelder–Mead simplex, restarting with halved steps until
 * a run stops improving. Finds curvature at a point by central differences and inverts it by
 * Gauss–Jordan to give a covariance. Finds profile-likelihood intervals by bracketing and
 * bisecting each side, re-minimising the other parameters at each trial value. Also solves a
 * general linear system by elimination with partial pivoting. Minimisation replaces any non-finite
 * objective value by +infinity. hessianAt, and so covarianceAt, call the objective directly.
 */
#include "fitting/optimisation.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>

namespace arborist {

namespace {

// Caps evaluations per simplex run, and limits runs in minimise (the first run plus restarts) to
// six.
constexpr int kMostEvaluations = 4000;
constexpr int kMostRestarts = 6;
constexpr double kRelativeTolerance = 1e-10;
// Log likelihoods that differ by less than this are as good as equal.
constexpr double kAbsoluteTolerance = 1e-6;

// NaN and both infinities become +infinity, so such points lose every comparison and the simplex
// moves away from them.
double valueOf(const Objective& objective, const std::vector<double>& x) {
    const double value = objective(x);
    return std::isfinite(value) ? value : std::numeric_limits<double>::infinity();
}

// One run of the simplex method from start.
Minimum simplexRun(const Objective& objective, const std::vector<double>& start, const std::vector<double>& steps,
                   int mostEvaluations = kMostEvaluations) {
    const std::size_t n = start.size();
    // The simplex is start plus start moved by steps[i] along each axis i. Example: start (1, 1)
    // and steps (0.5, 0.2) give (1, 1), (1.5, 1) and (1, 1.2).
    std::vector<std::vector<double>> points(n + 1, start);
    std::vector<double> values(n + 1);
    for (std::size_t i = 0; i < n; ++i) {
        points[i + 1][i] += steps[i];
    }
    for (std::size_t i = 0; i <= n; ++i) {
        values[i] = valueOf(objective, points[i]);
    }
    std::vector<std::size_t> order(n + 1);
    // Returns centre + factor * (from - centre). Factor -1 reflects through the centre, -2 expands
    // twice as far, and 0.5 contracts halfway.
    auto pointAlong = [&](const std::vector<double>& centre, const std::vector<double>& from, double factor) {
        std::vector<double> p(n);
        for (std::size_t k = 0; k < n; ++k) {
            p[k] = centre[k] + factor * (from[k] - centre[k]);
        }
        return p;
    };
    // The count starts at n + 1 for the initial vertices. It is checked only at the top of each
    // pass.
    for (int evaluations = static_cast<int>(n) + 1; evaluations < mostEvaluations;) {
        std::iota(order.begin(), order.end(), 0);
        std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return values[a] < values[b]; });
        const std::size_t best = order.front();
        const std::size_t worst = order.back();
        const std::size_t secondWorst = order[n - 1];
        const double spread = std::fabs(values[worst] - values[best]);
        // The run stops once all vertex values lie within the tolerance of each other. For small
        // values the absolute 1e-6 dominates.
        if (spread <= kAbsoluteTolerance + kRelativeTolerance * std::fabs(values[best])) {
            break;
        }
        // The centroid of every vertex except the worst.
        std::vector<double> centre(n, 0.0);
        for (std::size_t i = 0; i <= n; ++i) {
            if (i != worst) {
                for (std::size_t k = 0; k < n; ++k) {
                    centre[k] += points[i][k] / static_cast<double>(n);
                }
            }
        }
        const std::vector<double> reflected = pointAlong(centre, points[worst], -1.0);
        const double reflectedValue = valueOf(objective, reflected);
        ++evaluations;
        // A reflection that beats the best vertex is pushed twice as far, and the better of the
        // two replaces the worst vertex.
        if (reflectedValue < values[best]) {
            const std::vector<double> expanded = pointAlong(centre, points[worst], -2.0);
            const double expandedValue = valueOf(objective, expanded);
            ++evaluations;
            if (expandedValue < reflectedValue) {
                points[worst] = expanded;
                values[worst] = expandedValue;
            } else {
                points[worst] = reflected;
                values[worst] = reflectedValue;
            }
            continue;
        }
        if (reflectedValue < values[secondWorst]) {
            points[worst] = reflected;
            values[worst] = reflectedValue;
            continue;
        }
        // If the reflection beat the worst vertex, the contraction goes from the reflected point;
        // otherwise it goes halfway toward the worst vertex itself.
        const bool outside = reflectedValue < values[worst];
        const std::vector<double> contracted = pointAlong(centre, outside ? reflected : points[worst], 0.5);
        const double contractedValue = valueOf(objective, contracted);
        ++evaluations;
        if (contractedValue < std::min(reflectedValue, values[worst])) {
            points[worst] = contracted;
            values[worst] = contractedValue;
            continue;
        }
        // When nothing helped, every vertex moves halfway toward the best one, at n new
        // evaluations.
        for (std::size_t i = 0; i <= n; ++i) {
            if (i != best) {
                points[i] = pointAlong(points[best], points[i], 0.5);
                values[i] = valueOf(objective, points[i]);
                ++evaluations;
            }
        }
    }
    // Values changed after the last sort, so the best vertex is searched for again.
    const auto best = static_cast<std::size_t>(std::min_element(values.begin(), values.end()) - values.begin());
    return Minimum{points[best], values[best]};
}

}  // namespace

Minimum minimise(const Objective& objective, std::vector<double> start, const std::vector<double>& steps) {
    // Starting from start's own value means the result is never worse than start.
    Minimum best{start, valueOf(objective, start)};
    std::vector<double> restartSteps = steps;
    for (int restart = 0; restart < kMostRestarts; ++restart) {
        const Minimum found = simplexRun(objective, best.at, restartSteps);
        // An improvement must beat the tolerance, but an equal value is still taken. The loop
        // stops at the first run after the first that fails to improve, so at least two runs are
        // made.
        const bool improved = found.value < best.value - kAbsoluteTolerance - kRelativeTolerance * std::fabs(best.value);
        if (found.value <= best.value) {
            best = found;
        }
        if (!improved && restart > 0) {
            break;
        }
        for (double& step : restartSteps) {
            step *= 0.5;
        }
    }
    return best;
}

// A single run with the caller's evaluation cap: no restarts and no step halving.
Minimum explore(const Objective& objective, const std::vector<double>& start, const std::vector<double>& steps,
                int mostEvaluations) {
    return simplexRun(objective, start, steps, mostEvaluations);
}

// Diagonal: (f(x+s) - 2f(x) + f(x-s)) / s². Off-diagonal: the four-corner formula over 4·si·sj.
// Example for n = 2: 1 + 4 + 4 = 9 evaluations.
std::vector<std::vector<double>> hessianAt(const Objective& objective, const std::vector<double>& x,
                                           const std::vector<double>& steps) {
    const std::size_t n = x.size();
    std::vector<std::vector<double>> h(n, std::vector<double>(n, 0.0));
    const double centre = objective(x);
    auto at = [&](std::size_t i, double di, std::size_t j, double dj) {
        std::vector<double> p = x;
        p[i] += di;
        p[j] += dj;
        return objective(p);
    };
    for (std::size_t i = 0; i < n; ++i) {
        const double si = steps[i];
        h[i][i] = (at(i, si, i, 0.0) - 2.0 * centre + at(i, -si, i, 0.0)) / (si * si);
        for (std::size_t j = 0; j < i; ++j) {
            const double sj = steps[j];
            h[i][j] = h[j][i] =
                (at(i, si, j, sj) - at(i, si, j, -sj) - at(i, -si, j, sj) + at(i, -si, j, -sj)) / (4.0 * si * sj);
        }
    }
    return h;
}

// Gauss–Jordan without row swaps. It returns empty at the first pivot that is not positive and
// finite, as happens when the matrix is not positive definite.
std::vector<std::vector<double>> inverseOf(std::vector<std::vector<double>> a) {
    const std::size_t n = a.size();
    std::vector<std::vector<double>> inverse(n, std::vector<double>(n, 0.0));
    for (std::size_t i = 0; i < n; ++i) {
        inverse[i][i] = 1.0;
    }
    for (std::size_t column = 0; column < n; ++column) {
        const double pivot = a[column][column];
        if (!(pivot > 0.0) || !std::isfinite(pivot)) {
            return {};  // a symmetric positive definite matrix keeps positive pivots
        }
        for (std::size_t k = 0; k < n; ++k) {
            a[column][k] /= pivot;
            inverse[column][k] /= pivot;
        }
        for (std::size_t row = 0; row < n; ++row) {
            if (row != column) {
                const double factor = a[row][column];
                for (std::size_t k = 0; k < n; ++k) {
                    a[row][k] -= factor * a[column][k];
                    inverse[row][k] -= factor * inverse[column][k];
                }
            }
        }
    }
    return inverse;
}

// Each end is where the profiled objective first rises above best.value + halfQuantile. The code
// doubles the distance from the optimum until the target is exceeded (at most 30 times), then
// bisects 20 times. An end never exceeded is ±infinity.
ProfileInterval profileInterval(const Objective& f, const Minimum& best, std::size_t k, double scale,
                                const std::vector<double>& steps, double halfQuantile) {
    const double target = best.value + halfQuantile;
    std::vector<double> otherSteps;
    std::vector<double> others;
    for (std::size_t i = 0; i < best.at.size(); ++i) {
        if (i != k) {
            otherSteps.push_back(steps[i]);
            others.push_back(best.at[i]);
        }
    }
    // The best the others can do with parameter k held at v, starting from where they were.
    auto profile = [&](double v, std::vector<double>& start) {
        auto full = [&](const std::vector<double>& y) {
            std::vector<double> x = y;
            x.insert(x.begin() + static_cast<std::ptrdiff_t>(k), v);
            return x;
        };
        // With a single parameter there is nothing to re-minimise, so the objective is evaluated
        // directly.
        if (start.empty()) {
            return f(full(start));
        }
        const Minimum m = minimise([&](const std::vector<double>& y) { return f(full(y)); }, start, otherSteps);
        // The optimised others are handed back, so the next trial starts from them. Only accepted
        // inside points keep them.
        start = m.at;
        return m.value;
    };
    double ends[2] = {0.0, 0.0};
    for (int side = 0; side < 2; ++side) {
        const double sign = side == 0 ? -1.0 : 1.0;
        double inside = best.at[k];
        std::vector<double> insideOthers = others;
        double step = scale > 0.0 && std::isfinite(scale) ? scale : 0.1;
        double outside = 0.0;
        bool found = false;
        for (int grow = 0; grow < 30 && !found; ++grow) {
            // Distances grow from the optimum, not from the last inside point: with a scale of 0.1
            // they are 0.1, 0.2, 0.4 and so on.
            outside = best.at[k] + sign * step;
            std::vector<double> trial = insideOthers;
            if (profile(outside, trial) > target) {
                found = true;
            } else {
                inside = outside;
                insideOthers = trial;
                step *= 2.0;
            }
        }
        if (!found) {
            ends[side] = sign * std::numeric_limits<double>::infinity();
            continue;
        }
        for (int halve = 0; halve < 20; ++halve) {
            const double middle = (inside + outside) / 2.0;
            std::vector<double> trial = insideOthers;
            if (profile(middle, trial) > target) {
                outside = middle;
            } else {
                inside = middle;
                insideOthers = trial;
            }
        }
        // After 20 halvings the bracket is 2^-20 of its first width, and its middle is taken.
        ends[side] = (inside + outside) / 2.0;
    }
    return ProfileInterval{ends[0], ends[1]};
}

std::vector<double> solveLinearSystem(std::vector<std::vector<double>> a, std::vector<double> b) {
    const std::size_t n = b.size();
    for (std::size_t column = 0; column < n; ++column) {
        std::size_t pivot = column;
        for (std::size_t row = column + 1; row < n; ++row) {
            if (std::fabs(a[row][column]) > std::fabs(a[pivot][column])) {
                pivot = row;
            }
        }
        // A pivot of magnitude 1e-300 or less, or NaN, counts as singular and gives an empty
        // result.
        if (!(std::fabs(a[pivot][column]) > 1e-300)) {
            return {};
        }
        std::swap(a[column], a[pivot]);
        std::swap(b[column], b[pivot]);
        for (std::size_t row = column + 1; row < n; ++row) {
            const double factor = a[row][column] / a[column][column];
            for (std::size_t k = column; k < n; ++k) {
                a[row][k] -= factor * a[column][k];
            }
            b[row] -= factor * b[column];
        }
    }
    std::vector<double> x(n);
    for (std::size_t i = n; i-- > 0;) {
        double sum = b[i];
        for (std::size_t k = i + 1; k < n; ++k) {
            sum -= a[i][k] * x[k];
        }
        x[i] = sum / a[i][i];
    }
    return x;
}

// The inverse of the negative log likelihood's curvature. It is empty where that curvature is not
// positive definite.
std::vector<std::vector<double>> covarianceAt(const Objective& negativeLogLikelihood, const std::vector<double>& x,
                                              const std::vector<double>& steps) {
    return inverseOf(hessianAt(negativeLogLikelihood, x, steps));
}

}  // namespace arborist
