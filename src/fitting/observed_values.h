// The values of one parameter as the cells show them, and how they reach the likelihood:
// as exact values, or as the intervals that values rounded to a step stand for, merged
// where equal and gathered into bins when there are very many.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace arborist {

enum class Rounding {
    Exact,    // the value as drawn (up to the file's six decimals)
    Nearest,  // rounded to the nearest multiple of step: [v - step/2, v + step/2)
    Down,     // truncated to a multiple of step: [v, v + step) (N_STEMS)
};

struct ObservedValues {
    std::vector<double> values;
    // Empty, or for each value the width of the interval about it where it lies (0: exact).
    std::vector<double> widths;
    Rounding rounding = Rounding::Exact;
    double step = 0.0;
    bool folded = false;    // the file shows |x| of the drawn x: its sign does not show
    bool circular = false;  // degrees around a circle: the drawn x is seen modulo 360
};

// Nearest with the step when every value lies on its multiples (within 2 per cent of the
// step) and there are at least ten values; the values stay exact otherwise.
void roundedWhenOnLattice(ObservedValues& observed, double step);

// Weighted observations: an exact value where low == high, else the interval [low, high).
struct IntervalData {
    std::vector<double> low;
    std::vector<double> high;
    std::vector<double> weight;
    double count = 0.0;  // total weight: the number of values
    double least = 0.0;  // the range the values cover
    double most = 0.0;
    bool folded = false;
};

// At most mostIntervals entries: beyond that the values are gathered into that many bins
// of equal width over their range, each an interval.
IntervalData intervalsOf(const ObservedValues& observed, int mostIntervals = 4096);

// A value known within an interval narrower than this counts as exact: a twentieth of the
// values' standard deviation.
double preciseWidth(const ObservedValues& observed);

// Mean and (n - 1) standard deviation of plain values; 0 for fewer than two.
double meanOf(const std::vector<double>& values);
double standardDeviationOf(const std::vector<double>& values);
// The middle value (the upper of the two middle ones); 0 for none.
double medianOf(std::vector<double> values);

}  // namespace arborist
