/*
 * Estimates the four tropism amounts from compartment pairs in two ways, each a forward selection
 * that adds one term of kTerms per round. fitTropisms solves, by Newton steps on finite-difference
 * Jacobians, for the amounts that make every mean lean vanish, with sandwich standard errors; a
 * term joins when its amount is positive and clear of 0. fitZigzagTropisms minimises planeScatter
 * instead, joins a term when it halves the scatter left, and takes errors from the Hessian. Both
 * fill fit.estimates in kTerms order, so one index k addresses both.
 */
#include "fitting/tropism_fit.h"

#include "fitting/optimisation.h"
#include "validation/tropism_undo.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace arborist {

namespace {

// Smaller amounts are not written: the file gives them with three decimals.
constexpr double kSmallestAmount = 0.005;
// Standard errors an amount must stand clear of 0.
constexpr double kClearOfZero = 4.0;
// The file's coordinates (six decimals) and the turtle's single precision fix directions,
// and so the amounts, no closer than this.
constexpr double kSmallestError = 1e-5;
// Cap on Newton iterations in solve; amounts reached by then are kept even if they have not
// converged.
constexpr int kNewtonSteps = 30;

// One tropism: the parameter it estimates and the direction it pulls towards, which for the soma
// term comes from each pair's fromSoma instead of axis.
struct Term {
    Parameter parameter;
    Point3 axis;
    bool awayFromSoma;
};

// fit.estimates is filled in this order, so kTerms[k] and estimates[k] are the same tropism, and
// std::size(kTerms) marks "none chosen".
const Term kTerms[] = {
    {Parameter::XTropism, {1, 0, 0}, false},
    {Parameter::YTropism, {0, 1, 0}, false},
    {Parameter::ZTropism, {0, 0, 1}, false},
    {Parameter::SomaTropism, {}, true},
};

TropismUndo undoOf(const std::vector<Term>& terms, const std::vector<double>& amounts) {
    TropismUndo undo;
    for (std::size_t k = 0; k < terms.size(); ++k) {
        undo.terms.push_back(TropismTerm{terms[k].axis, terms[k].awayFromSoma, amounts[k]});
    }
    return undo;
}

// Each term's share of one pair: how far the undone heading leans towards the term's
// direction, across the old heading.
std::vector<double> leansOf(const std::vector<Term>& terms, const TropismUndo& undo, const CompartmentPair& pair) {
    const Point3 before = unit(pair.previous);
    const Point3 undone = undoTropisms(undo, pair.next, pair.fromSoma);
    std::vector<double> leans(terms.size());
    for (std::size_t k = 0; k < terms.size(); ++k) {
        const Point3 towards = terms[k].awayFromSoma ? unit(pair.fromSoma) : terms[k].axis;
        // The part of the term's direction square to the old heading; e.g. towards (0,0,1), before
        // (0.6,0,0.8): (0,0,1) - 0.8 * (0.6,0,0.8) = (-0.48,0,0.36).
        const Point3 across = towards - dot(towards, before) * before;
        leans[k] = dot(undone, across);
    }
    return leans;
}

// Entry k is term k's moment equation, zero at the amounts sought; pairs must not be empty, which
// the pair-count check in fitTropisms ensures.
std::vector<double> meanLeans(const std::vector<Term>& terms, const std::vector<double>& amounts,
                              const std::vector<CompartmentPair>& pairs) {
    const TropismUndo undo = undoOf(terms, amounts);
    std::vector<double> sum(terms.size(), 0.0);
    for (const CompartmentPair& pair : pairs) {
        const std::vector<double> leans = leansOf(terms, undo, pair);
        for (std::size_t k = 0; k < terms.size(); ++k) {
            sum[k] += leans[k];
        }
    }
    for (double& s : sum) {
        s /= static_cast<double>(pairs.size());
    }
    return sum;
}

// found is set only when Newton settled inside the clamp and every standard error was computed.
struct Solution {
    std::vector<double> amounts;
    std::vector<double> standardErrors;
    bool found = false;
};

// Central differences: j[r][c] is how mean lean r moves per unit of amount c, costing two passes
// over the pairs per column.
std::vector<std::vector<double>> jacobianAt(const std::vector<Term>& terms, const std::vector<double>& amounts,
                                            const std::vector<CompartmentPair>& pairs) {
    constexpr double kStep = 1e-4;
    const std::size_t n = terms.size();
    std::vector<std::vector<double>> j(n, std::vector<double>(n));
    for (std::size_t c = 0; c < n; ++c) {
        std::vector<double> up = amounts;
        std::vector<double> down = amounts;
        up[c] += kStep;
        down[c] -= kStep;
        const std::vector<double> high = meanLeans(terms, up, pairs);
        const std::vector<double> low = meanLeans(terms, down, pairs);
        for (std::size_t r = 0; r < n; ++r) {
            j[r][c] = (high[r] - low[r]) / (2.0 * kStep);
        }
    }
    return j;
}

// Newton's method from all amounts 0, solving J * change = -g each step; an empty change returns
// with found false.
Solution solve(const std::vector<Term>& terms, const std::vector<CompartmentPair>& pairs) {
    const std::size_t n = terms.size();
    Solution s;
    s.amounts.assign(n, 0.0);
    std::vector<std::vector<double>> j;
    for (int step = 0; step < kNewtonSteps; ++step) {
        // Left in j after the loop, so the errors use the Jacobian taken before the last step's
        // change.
        j = jacobianAt(terms, s.amounts, pairs);
        std::vector<double> g = meanLeans(terms, s.amounts, pairs);
        for (double& v : g) {
            v = -v;
        }
        const std::vector<double> change = solveLinearSystem(j, g);
        if (change.empty()) {
            return s;
        }
        double largest = 0.0;
        for (std::size_t k = 0; k < n; ++k) {
            // Amounts of 1 or more cannot be undone; stay well inside.
            s.amounts[k] = std::clamp(s.amounts[k] + change[k], -0.9, 0.9);
            largest = std::max(largest, std::fabs(change[k]));
        }
        if (largest < 1e-9) {
            break;
        }
    }
    for (const double a : s.amounts) {
        if (std::fabs(a) >= 0.9) {
            return s;  // no root within reach: the turns do not go every way alike
        }
    }
    // Sandwich: the spread of the pairs' leans, carried through the inverse Jacobian.
    const TropismUndo undo = undoOf(terms, s.amounts);
    // spread / count is the covariance of the per-pair leans about their mean.
    std::vector<std::vector<double>> spread(n, std::vector<double>(n, 0.0));
    const std::vector<double> mean = meanLeans(terms, s.amounts, pairs);
    for (const CompartmentPair& pair : pairs) {
        const std::vector<double> leans = leansOf(terms, undo, pair);
        for (std::size_t a = 0; a < n; ++a) {
            for (std::size_t b = 0; b < n; ++b) {
                spread[a][b] += (leans[a] - mean[a]) * (leans[b] - mean[b]);
            }
        }
    }
    const auto count = static_cast<double>(pairs.size());
    s.standardErrors.assign(n, 0.0);
    // Variance of amount k is row_k (spread/count) row_k^T / count, the sandwich J^-1 S J^-T / N;
    // e.g. a product of 4e-6 over 100 pairs gives an error of 2e-4.
    for (std::size_t k = 0; k < n; ++k) {
        // Row k of the inverse Jacobian, from the transposed system.
        std::vector<std::vector<double>> transposed(n, std::vector<double>(n));
        for (std::size_t r = 0; r < n; ++r) {
            for (std::size_t c = 0; c < n; ++c) {
                transposed[r][c] = j[c][r];
            }
        }
        std::vector<double> unitVector(n, 0.0);
        unitVector[k] = 1.0;
        const std::vector<double> row = solveLinearSystem(transposed, unitVector);
        if (row.empty()) {
            return s;
        }
        double variance = 0.0;
        for (std::size_t a = 0; a < n; ++a) {
            for (std::size_t b = 0; b < n; ++b) {
                variance += row[a] * spread[a][b] / count * row[b];
            }
        }
        s.standardErrors[k] = std::max(std::sqrt(std::max(variance, 0.0) / count), kSmallestError);
    }
    s.found = true;
    return s;
}

}  // namespace

TropismFit fitTropisms(const std::vector<CompartmentPair>& pairs) {
    TropismFit fit;
    fit.pairs = static_cast<int64_t>(pairs.size());
    for (const Term& term : kTerms) {
        fit.estimates.push_back(TropismEstimate{term.parameter, 0.0, 0.0, false});
    }
    // Below this all four estimates stay 0 and unkept, and meanLeans never divides by zero.
    if (fit.pairs < kFewestPairsForTropisms) {
        return fit;
    }
    // Forward selection: the directions of the tropisms can be close to one another (trees
    // that all grow up, away from the soma), so they join one at a time, each time the one
    // that stands clearest of 0 next to those already in.
    std::vector<Term> kept;
    Solution keptSolution;
    for (;;) {
        double clearest = 0.0;
        std::size_t chosen = std::size(kTerms);
        Solution chosenSolution;
        for (std::size_t k = 0; k < std::size(kTerms); ++k) {
            if (std::any_of(kept.begin(), kept.end(), [&](const Term& t) { return t.parameter == kTerms[k].parameter; })) {
                continue;
            }
            std::vector<Term> trial = kept;
            trial.push_back(kTerms[k]);
            // trial holds the kept terms first and the new one last, so the .back() values below
            // belong to kTerms[k].
            const Solution s = solve(trial, pairs);
            if (!s.found) {
                continue;
            }
            const double amount = s.amounts.back();
            const double error = s.standardErrors.back();
            // Overwritten each round, so a term never kept ends with its values from the last
            // round it was tried.
            fit.estimates[k].amount = amount;
            fit.estimates[k].standardError = error;
            // Only positive amounts can pass; e.g. amount 0.02 with error 0.004 gives clearance 5
            // and qualifies, with error 0.006 it gives 3.3 and does not.
            const double clearance = error > 0.0 ? amount / error : 0.0;
            if (amount >= kSmallestAmount && clearance >= kClearOfZero && clearance > clearest) {
                clearest = clearance;
                chosen = k;
                chosenSolution = s;
            }
        }
        // Also reached once all four are kept, so there are at most five rounds.
        if (chosen == std::size(kTerms)) {
            break;
        }
        kept.push_back(kTerms[chosen]);
        // chosenSolution's amounts follow kept's order after this push, so keptSolution.amounts[k]
        // belongs to kept[k].
        keptSolution = chosenSolution;
    }
    for (std::size_t k = 0; k < kept.size(); ++k) {
        for (TropismEstimate& e : fit.estimates) {
            if (e.parameter == kept[k].parameter) {
                e.amount = keptSolution.amounts[k];
                e.standardError = keptSolution.standardErrors[k];
                e.kept = true;
            }
        }
    }
    return fit;
}

namespace {

// Sum over the runs of how far their turn planes' normals stray from one axis: for each run,
// the number of normals less the largest eigenvalue of the sum of their outer products.
double planeScatter(const std::vector<Term>& terms, const std::vector<double>& amounts,
                    const std::vector<std::vector<CompartmentPair>>& runs) {
    const TropismUndo undo = undoOf(terms, amounts);
    double scatter = 0.0;
    for (const std::vector<CompartmentPair>& run : runs) {
        double m[3][3] = {};
        int normals = 0;
        Point3 first;
        for (const CompartmentPair& pair : run) {
            // The turn plane's normal from the old heading to the undone new one; it is normalised
            // only after near-straight steps are skipped.
            const Point3 normal = cross(unit(pair.previous), undoTropisms(undo, pair.next, pair.fromSoma));
            if (norm(normal) < 1e-6) {
                continue;  // no turn here
            }
            const Point3 n = unit(normal);
            const double v[3] = {n.x, n.y, n.z};
            // n n^T is the same for n and -n, so turns back and forth about one axis fall in one
            // plane; e.g. normals (0,0,1), (0,0,-1), (1,0,0) give m = diag(1,0,2), largest
            // eigenvalue 2, scatter 3 - 2 = 1.
            for (int a = 0; a < 3; ++a) {
                for (int b = 0; b < 3; ++b) {
                    m[a][b] += v[a] * v[b];
                }
            }
            first = normals == 0 ? n : first;
            ++normals;
        }
        // One normal always fits a plane, so such runs add nothing.
        if (normals < 2) {
            continue;
        }
        // The largest eigenvalue by power iteration from the first normal.
        double x[3] = {first.x, first.y, first.z};
        double largest = 0.0;
        for (int step = 0; step < 30; ++step) {
            double y[3] = {};
            for (int a = 0; a < 3; ++a) {
                for (int b = 0; b < 3; ++b) {
                    y[a] += m[a][b] * x[b];
                }
            }
            largest = std::sqrt(y[0] * y[0] + y[1] * y[1] + y[2] * y[2]);
            if (!(largest > 0.0)) {
                break;
            }
            for (int a = 0; a < 3; ++a) {
                x[a] = y[a] / largest;
            }
        }
        scatter += static_cast<double>(normals) - largest;
    }
    return scatter;
}

}  // namespace

TropismFit fitZigzagTropisms(const std::vector<std::vector<CompartmentPair>>& runs) {
    TropismFit fit;
    for (const std::vector<CompartmentPair>& run : runs) {
        fit.pairs += static_cast<int64_t>(run.size());
    }
    for (const Term& term : kTerms) {
        fit.estimates.push_back(TropismEstimate{term.parameter, 0.0, 0.0, false});
    }
    if (fit.pairs < kFewestPairsForTropisms) {
        return fit;
    }
    std::vector<Term> kept;
    std::vector<double> keptAmounts;
    double left = planeScatter(kept, keptAmounts, runs);
    for (;;) {
        std::size_t chosen = std::size(kTerms);
        Minimum chosenMinimum{{}, left};
        for (std::size_t k = 0; k < std::size(kTerms); ++k) {
            if (std::any_of(kept.begin(), kept.end(), [&](const Term& t) { return t.parameter == kTerms[k].parameter; })) {
                continue;
            }
            std::vector<Term> trial = kept;
            trial.push_back(kTerms[k]);
            std::vector<double> start = keptAmounts;
            start.push_back(0.0);
            // Amounts of size 0.9 or more, or NaN, score infinity, holding the minimiser inside
            // the range solve clamps to.
            const Objective objective = [&](const std::vector<double>& x) {
                for (const double a : x) {
                    if (!(std::fabs(a) < 0.9)) {
                        return std::numeric_limits<double>::infinity();
                    }
                }
                return planeScatter(trial, x, runs);
            };
            const Minimum found = minimise(objective, start, std::vector<double>(start.size(), 0.02));
            // A term never kept records only its amount; its standardError stays 0.
            fit.estimates[k].amount = found.at.back();
            // chosenMinimum starts at left, so among trials that reach half of left the lowest
            // scatter wins; e.g. with left 10, a trial at 4.5 qualifies, one at 6 does not.
            if (found.value <= 0.5 * left && found.at.back() >= kSmallestAmount && found.value < chosenMinimum.value) {
                chosen = k;
                chosenMinimum = found;
            }
        }
        if (chosen == std::size(kTerms)) {
            break;
        }
        kept.push_back(kTerms[chosen]);
        keptAmounts = chosenMinimum.at;
        left = chosenMinimum.value;
    }
    if (kept.empty()) {
        return fit;
    }
    // Least squares: covariance 2 s^2 H^-1, with s^2 the scatter left per turn.
    const Objective objective = [&](const std::vector<double>& x) { return planeScatter(kept, x, runs); };
    const auto inverse = inverseOf(hessianAt(objective, keptAmounts, std::vector<double>(kept.size(), 1e-3)));
    const double perTurn = left / static_cast<double>(std::max<int64_t>(fit.pairs - static_cast<int64_t>(kept.size()), 1));
    for (std::size_t k = 0; k < kept.size(); ++k) {
        for (TropismEstimate& e : fit.estimates) {
            if (e.parameter == kept[k].parameter) {
                e.amount = keptAmounts[k];
                // An empty inverse or a variance at or below zero leaves the error at
                // kSmallestError.
                e.standardError = std::max(inverse.empty() ? 0.0 : std::sqrt(std::max(2.0 * perTurn * inverse[k][k], 0.0)),
                                           kSmallestError);
                e.kept = true;
            }
        }
    }
    return fit;
}

}  // namespace arborist
