#include "fitting/special_functions.h"

#include <cmath>
#include <numbers>

namespace arborist {

namespace {

constexpr int kMostTerms = 500;
constexpr double kPrecision = 1e-15;

// P(a, x) by its power series, for x < a + 1.
double gammaSeries(double a, double x) {
    double term = 1.0 / a;
    double sum = term;
    for (int n = 1; n < kMostTerms; ++n) {
        term *= x / (a + n);
        sum += term;
        if (std::fabs(term) < std::fabs(sum) * kPrecision) {
            break;
        }
    }
    return sum * std::exp(-x + a * std::log(x) - std::lgamma(a));
}

// Q(a, x) = 1 - P(a, x) by its continued fraction (modified Lentz), for x >= a + 1.
double gammaContinuedFraction(double a, double x) {
    constexpr double kTiny = 1e-300;
    double b = x + 1.0 - a;
    double c = 1.0 / kTiny;
    double d = 1.0 / b;
    double h = d;
    for (int i = 1; i < kMostTerms; ++i) {
        const double an = -i * (i - a);
        b += 2.0;
        d = an * d + b;
        d = std::fabs(d) < kTiny ? kTiny : d;
        c = b + an / c;
        c = std::fabs(c) < kTiny ? kTiny : c;
        d = 1.0 / d;
        const double step = d * c;
        h *= step;
        if (std::fabs(step - 1.0) < kPrecision) {
            break;
        }
    }
    return std::exp(-x + a * std::log(x) - std::lgamma(a)) * h;
}

}  // namespace

double normalCdf(double z) {
    return 0.5 * std::erfc(-z / std::numbers::sqrt2);
}

double normalMass(double a, double b) {
    if (!(b > a)) {
        return 0.0;
    }
    // In the upper tail the difference of two numbers near 1 loses every digit; use the
    // mirror image there.
    if (a > 0.0) {
        return normalCdf(-a) - normalCdf(-b);
    }
    return normalCdf(b) - normalCdf(a);
}

double normalDensity(double z) {
    return std::exp(-0.5 * z * z) / std::sqrt(2.0 * std::numbers::pi);
}

double regularizedGammaP(double a, double x) {
    if (!(x > 0.0)) {
        return 0.0;
    }
    if (x < a + 1.0) {
        return gammaSeries(a, x);
    }
    return 1.0 - gammaContinuedFraction(a, x);
}

}  // namespace arborist
