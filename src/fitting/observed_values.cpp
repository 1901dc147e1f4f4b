/*
 * Turns one parameter's observed values into the weighted entries the likelihood reads.
 * roundedWhenOnLattice runs first where a step is known: it marks values as rounded and snaps them
 * onto the step's multiples. intervalsOf then makes each value an interval, from its own width
 * where widths are given and otherwise from the rounding. It sorts and merges equal intervals, and
 * gathers them into equal bins when there are more than mostIntervals. The mean, standard
 * deviation and median helpers serve callers and preciseWidth.
 */
#include "fitting/observed_values.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace arborist {

namespace {

constexpr int kFewestForLattice = 10;
constexpr double kLatticeTolerance = 0.02;

// Example with step 0.5 and v = 2: Nearest gives [1.75, 2.25] and Down gives [2, 2.5]. Exact gives
// the degenerate [2, 2].
std::pair<double, double> intervalOf(const ObservedValues& observed, double v) {
    switch (observed.rounding) {
        case Rounding::Nearest: return {v - observed.step / 2.0, v + observed.step / 2.0};
        case Rounding::Down: return {v, v + observed.step};
        case Rounding::Exact: break;
    }
    return {v, v};
}

}  // namespace

// Fewer than two values give 0, so no interval is narrow enough to count as exact.
double preciseWidth(const ObservedValues& observed) {
    return standardDeviationOf(observed.values) / 20.0;
}

void roundedWhenOnLattice(ObservedValues& observed, double step) {
    // A step that is zero, negative or NaN, or fewer than ten values, leaves the values exact.
    if (!(step > 0.0) || observed.values.size() < kFewestForLattice) {
        return;
    }
    for (const double v : observed.values) {
        const double multiple = v / step;
        // Example with step 0.1: v = 0.302 is 3.02 steps, 0.02 off a multiple, and passes. v =
        // 0.303 is 0.03 off and stops the whole check.
        if (std::fabs(multiple - std::round(multiple)) > kLatticeTolerance) {
            return;
        }
    }
    observed.rounding = Rounding::Nearest;
    observed.step = step;
    for (double& v : observed.values) {
        // Snapping puts the values exactly on the multiples, so later merging sees equal values as
        // equal.
        v = std::round(v / step) * step;
    }
}

IntervalData intervalsOf(const ObservedValues& observed, int mostIntervals) {
    IntervalData data;
    data.folded = observed.folded;
    if (observed.values.empty()) {
        return data;
    }
    // Every value as the interval it stands for.
    std::vector<std::pair<double, double>> intervals;
    for (std::size_t i = 0; i < observed.values.size(); ++i) {
        // A positive width takes precedence over the rounding. A width of 0, or no widths at all,
        // falls back to the rounding interval.
        const double width = observed.widths.empty() ? 0.0 : observed.widths[i];
        intervals.push_back(width > 0.0 ? std::make_pair(observed.values[i] - width / 2.0, observed.values[i] + width / 2.0)
                                        : intervalOf(observed, observed.values[i]));
    }
    std::sort(intervals.begin(), intervals.end());
    data.count = static_cast<double>(intervals.size());
    data.least = intervals.front().first;
    // Sorting orders the intervals by low end only, so the largest high end has to be searched
    // for.
    data.most = intervals.front().second;
    for (const auto& [low, high] : intervals) {
        data.most = std::max(data.most, high);
    }
    // Intervals narrower than a twentieth of the values' spread count as their middle; the
    // others are widened to a grid of as many steps over the range as there may be bins, so
    // that equal ones merge.
    const double range = data.most - data.least;
    const double grid = range / mostIntervals;
    const double precise = preciseWidth(observed);
    for (auto& [low, high] : intervals) {
        // Both branches act only when widths are given; rounding intervals pass through unchanged.
        // Example: range 0 to 10 and mostIntervals 4 give a grid of 2.5, so [3, 4] widens to [2.5,
        // 5]. A zero range collapses every width interval to its middle.
        if (high - low < precise || !(grid > 0.0)) {
            if (!observed.widths.empty()) {
                low = high = (low + high) / 2.0;
            }
        } else if (!observed.widths.empty()) {
            low = data.least + std::floor((low - data.least) / grid) * grid;
            high = data.least + std::ceil((high - data.least) / grid) * grid;
        }
    }
    std::sort(intervals.begin(), intervals.end());
    // Equal values (to the file's digits) are one entry.
    std::size_t points = 0;  // entries that bins may gather
    for (std::size_t i = 0; i < intervals.size();) {
        std::size_t j = i + 1;
        // The tolerance is relative to the value's size, but never below 1e-9 absolute.
        const auto close = [&](double a, double b) { return std::fabs(a - b) <= 1e-9 * std::max(1.0, std::fabs(a)); };
        while (j < intervals.size() && close(intervals[j].first, intervals[i].first) &&
               close(intervals[j].second, intervals[i].second)) {
            ++j;
        }
        data.low.push_back(intervals[i].first);
        data.high.push_back(intervals[i].second);
        data.weight.push_back(static_cast<double>(j - i));
        // Without widths every entry can be gathered into a bin. With widths, only entries
        // collapsed to a point can.
        points += observed.widths.empty() || intervals[i].first == intervals[i].second ? 1 : 0;
        i = j;
    }
    if (static_cast<int>(points) <= mostIntervals || !(data.most > data.least)) {
        return data;
    }
    // Too many values to handle one by one: bins of equal width, each the interval it
    // covers (the intervals of uncertain values stay as they are).
    IntervalData binned;
    binned.folded = data.folded;
    binned.count = data.count;
    binned.least = data.least;
    binned.most = data.most;
    const double width = range / mostIntervals;
    std::vector<double> counts(mostIntervals, 0.0);
    for (std::size_t i = 0; i < data.low.size(); ++i) {
        if (data.low[i] != data.high[i] && !observed.widths.empty()) {
            binned.low.push_back(data.low[i]);
            binned.high.push_back(data.high[i]);
            binned.weight.push_back(data.weight[i]);
            continue;
        }
        const double middle = (data.low[i] + data.high[i]) / 2.0;
        // The clamp keeps the top value in the last bin. Example: least 0, most 10, four bins of
        // 2.5: a middle of 10 gives index 4, clamped to 3.
        counts[std::clamp(static_cast<int>((middle - data.least) / width), 0, mostIntervals - 1)] += data.weight[i];
    }
    for (int b = 0; b < mostIntervals; ++b) {
        if (counts[b] > 0.0) {
            binned.low.push_back(data.least + width * b);
            // The last bin ends exactly at most, so it is not left short by rounding in width * b.
            binned.high.push_back(b + 1 == mostIntervals ? data.most : data.least + width * (b + 1));
            binned.weight.push_back(counts[b]);
        }
    }
    return binned;
}

double meanOf(const std::vector<double>& values) {
    return values.empty() ? 0.0 : std::accumulate(values.begin(), values.end(), 0.0) / static_cast<double>(values.size());
}

double standardDeviationOf(const std::vector<double>& values) {
    if (values.size() < 2) {
        return 0.0;
    }
    const double mean = meanOf(values);
    double sum = 0.0;
    for (const double v : values) {
        sum += (v - mean) * (v - mean);
    }
    // Divides by n - 1, the sample estimate.
    return std::sqrt(sum / static_cast<double>(values.size() - 1));
}

}  // namespace arborist

namespace arborist {

double medianOf(std::vector<double> values) {
    if (values.empty()) {
        return 0.0;
    }
    // nth_element reorders only the copy. With an even count the upper middle is taken: four
    // values give index 2.
    std::nth_element(values.begin(), values.begin() + static_cast<std::ptrdiff_t>(values.size() / 2), values.end());
    return values[values.size() / 2];
}

}  // namespace arborist
