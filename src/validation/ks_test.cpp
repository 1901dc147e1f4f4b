/*
 * Compares measured feature values with model draws by a two-sample Kolmogorov-Smirnov test and
 * corrects several such tests by Holm's method. Before counting, expected values are sorted and
 * merged into runs and measured values snapped onto them, so countedAsExpected and ksTwoSample see
 * the same numbers.
 */
#include "validation/ks_test.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <numeric>

namespace arborist {

namespace {

constexpr double kSnapTolerance = 1e-4;     // measured to expected: six decimals of single precision
constexpr double kExpectedTolerance = 1e-6;  // expected among themselves: single-precision rounding

// Expected values that differ only by single-precision rounding (the same ratio computed
// from other numbers) become one value: the first of their run.
void mergeExpected(std::vector<double>& sortedExpected) {
    double runStart = sortedExpected.empty() ? 0.0 : sortedExpected.front();
    for (double& value : sortedExpected) {
        // Each value is compared with the start of its run, not its neighbour, so a run cannot
        // creep: with runStart 2.0 the tolerance is 2e-6, 2.0000015 joins and 2.0000025 starts a
        // new run.
        if (value - runStart <= kExpectedTolerance * std::max(1.0, std::fabs(runStart))) {
            value = runStart;
        } else {
            runStart = value;
        }
    }
}

void snapToExpected(std::vector<double>& measured, const std::vector<double>& sortedExpected) {
    for (double& value : measured) {
        const auto above = std::lower_bound(sortedExpected.begin(), sortedExpected.end(), value);
        double nearest = value;
        double gap = std::numeric_limits<double>::infinity();
        if (above != sortedExpected.end()) {
            nearest = *above;
            gap = *above - value;
        }
        // The nearer of the two neighbours wins; an exact tie goes to the one above.
        if (above != sortedExpected.begin() && value - *(above - 1) < gap) {
            nearest = *(above - 1);
            gap = value - nearest;
        }
        // Example: 12.34567 lies 1e-5 from 12.34568, within 1.23e-3, and becomes 12.34568.
        if (gap <= kSnapTolerance * std::max(1.0, std::fabs(value))) {
            value = nearest;
        }
    }
}

}  // namespace

std::vector<double> countedAsExpected(std::vector<double> measured, std::vector<double> expected) {
    std::sort(expected.begin(), expected.end());
    mergeExpected(expected);
    snapToExpected(measured, expected);
    return measured;
}

double kolmogorovTail(double lambda) {
    if (lambda <= 0.0) {
        return 1.0;
    }
    if (lambda < 1.18) {
        // 1 - sqrt(2 pi) / lambda * sum exp(-(2j - 1)^2 pi^2 / (8 lambda^2)): quick for small lambda.
        const double factor = -std::numbers::pi * std::numbers::pi / (8.0 * lambda * lambda);
        double sum = 0.0;
        for (int j = 1; j <= 6; ++j) {
            sum += std::exp(factor * (2 * j - 1) * (2 * j - 1));
        }
        return std::clamp(1.0 - std::sqrt(2.0 * std::numbers::pi) / lambda * sum, 0.0, 1.0);
    }
    // For larger lambda, 2 Σ (−1)^(j−1) exp(−2 j² λ²), stopping once a term is negligible.
    double sum = 0.0;
    for (int j = 1; j <= 100; ++j) {
        const double term = std::exp(-2.0 * j * j * lambda * lambda);
        sum += (j % 2 == 1 ? 2.0 : -2.0) * term;
        if (term < 1e-300) {
            break;
        }
    }
    return std::clamp(sum, 0.0, 1.0);
}

KsResult ksTwoSample(std::vector<double> measured, std::vector<double> expected) {
    KsResult result;
    auto notFinite = [](double v) { return !std::isfinite(v); };
    measured.erase(std::remove_if(measured.begin(), measured.end(), notFinite), measured.end());
    expected.erase(std::remove_if(expected.begin(), expected.end(), notFinite), expected.end());
    // With no finite value on either side the result stays D = 0, p = 1.
    if (measured.empty() || expected.empty()) {
        return result;
    }
    std::sort(expected.begin(), expected.end());
    mergeExpected(expected);
    snapToExpected(measured, expected);
    std::sort(measured.begin(), measured.end());
    const auto n = static_cast<double>(measured.size());
    const auto m = static_cast<double>(expected.size());
    std::size_t i = 0;
    std::size_t j = 0;
    // Once one side runs out its distribution is 1 and the other only climbs toward 1, so the rest
    // cannot raise D.
    while (i < measured.size() && j < expected.size()) {
        const double value = std::min(measured[i], expected[j]);
        // Both sides step past every copy of the value before the distance is taken, so ties move
        // together: measured {1, 2} and expected {1, 3} give 0 at 1, 0.5 at 2.
        while (i < measured.size() && measured[i] == value) {
            ++i;
        }
        while (j < expected.size() && expected[j] == value) {
            ++j;
        }
        result.statistic = std::max(result.statistic, std::fabs(static_cast<double>(i) / n - static_cast<double>(j) / m));
    }
    // For n = m = 50 the effective size is 5 and lambda is (5 + 0.12 + 0.022) · D.
    const double effective = std::sqrt(n * m / (n + m));
    result.pValue = kolmogorovTail((effective + 0.12 + 0.11 / effective) * result.statistic);
    return result;
}

std::vector<bool> holmRejections(const std::vector<double>& pValues, double alpha) {
    std::vector<std::size_t> order(pValues.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return pValues[a] < pValues[b]; });
    std::vector<bool> rejected(pValues.size(), false);
    const std::size_t k = pValues.size();
    for (std::size_t rank = 0; rank < k; ++rank) {
        // Rank r (from 0) of k is tested at alpha / (k − r): with alpha 0.05, p-values 0.01, 0.03,
        // 0.04 reject only 0.01, since 0.03 ≥ 0.025. The negated test also stops at NaN.
        if (!(pValues[order[rank]] < alpha / static_cast<double>(k - rank))) {
            break;  // this and every larger p-value stand
        }
        rejected[order[rank]] = true;
    }
    return rejected;
}

}  // namespace arborist
