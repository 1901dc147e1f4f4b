/*
 * Turns observed cells into a ModelFit: one FittedLine per parameter and type, each with the
 * comments that explain it, plus warnings, rate plots and tropism fits for the report. fitModel
 * fits the soma diameter once. Then, for each type, it fits tropisms from consecutive compartment
 * pairs and passes the kept, rounded terms to observeType. It hands the observations to the tree
 * fitter and to the Burke–Marks fitter or the fitter for the other models. Every fitter appends
 * through a LineMaker that holds the shared fit, so lines appear in call order, and shortestBin
 * relies on BINLENGTH having been appended before it looks.
 */
#include "fitting/model_fit.h"

#include "fitting/cell_observations.h"
#include "fitting/observed_values.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace arborist {

namespace {

using P = Parameter;

// How parameters are written: six significant digits.
std::string number(double value) {
    char text[64];
    // %.6g keeps six significant digits, so 123456789 prints as 1.23457e+08; the ternary turns
    // -0.0 into 0.0, since -0.0 == 0.0, so a negative zero never prints as "-0".
    std::snprintf(text, sizeof text, "%.6g", value == 0.0 ? 0.0 : value);
    return text;
}

std::string ofType(Parameter parameter, int32_t type) {
    // SOMA_DIAM is labelled without a type; every other parameter gets " of type 3" or similar
    // appended to its name.
    return std::string(parameterName(parameter)) + (parameter == P::SomaDiam ? "" : " of type " + std::to_string(type));
}

std::string intervalText(const Interval& interval, double confidence) {
    // With confidence 0.95 and the interval 1.2 to 3.4 this reads "95% CI 1.2 to 3.4".
    return number(100.0 * confidence) + "% CI " + number(interval.low) + " to " + number(interval.high);
}

// Fits one parameter's distribution and says how, or leaves it to the caller when the cells
// show no value at all.
struct LineMaker {
    // The fit every line, warning and plot is appended to; a reference, so the caller's ModelFit
    // is the one filled.
    ModelFit& fit;
    double confidence = kConfidence;

    // confidenceZ of the confidence: the multiplier that widens a standard error into an interval
    // in the rates below.
    double z() const { return confidenceZ(confidence); }
    std::string interval(const Interval& i) const { return intervalText(i, confidence); }

    FittedLine& distribution(Parameter parameter, int32_t type, const ObservedValues& observed, const char* each,
                             const char* unit) {
        FittedLine line;
        line.parameter = parameter;
        line.type = type;
        line.unit = unit;
        line.values = observed.values;
        line.folded = observed.folded;
        line.circular = observed.circular;
        // Values written exactly carry no lattice step, so their step is recorded as zero whatever
        // observed.step holds.
        line.step = observed.rounding == Rounding::Exact ? 0.0 : observed.step;
        // fitDistribution does all the fitting; the rest of this method only records its result
        // and describes it.
        line.fit = fitDistribution(observed);
        const DistributionFit& f = line.fit;
        line.record = f.record;
        // One value reads "1 value, one per cell"; forty read "40 values, one per cell".
        std::string counted = std::to_string(f.count) + (f.count == 1 ? " value" : " values") + ", one per " + each;
        if (observed.rounding == Rounding::Nearest) {
            counted += ", rounded to " + number(observed.step) + " as written";
        }
        // Angles around the circle are described without a linear mean and sd, which would mislead
        // for them.
        line.comments.push_back(ofType(parameter, type) + ": " + counted +
                                (observed.circular ? std::string(", angles around the circle")
                                                   : "; mean " + number(f.observedMean) + ", sd " + number(f.observedSd)));
        // The warning's constant is read back from the first component of the record
        // fitDistribution returned.
        if (f.tooFew) {
            fit.warnings.push_back(ofType(parameter, type) + ": " + std::to_string(f.count) +
                                   (f.count == 1 ? " value" : " values") + " (one per " + each + "), fewer than the " +
                                   std::to_string(kFewestValuesForSpread) +
                                   " a fitted spread needs; written as the constant " + number(f.record.entries[0].component.p1) +
                                   ", their mean");
            line.comments.push_back("too few values for a spread: the constant of their mean");
        } else if (f.candidates.empty()) {
            line.comments.push_back("all alike: a constant");
        } else {
            // The best candidate has the lowest BIC; each other one is listed by how much its BIC
            // exceeds it, so candidates at 100 and 104 give "… +4".
            const auto best = std::min_element(f.candidates.begin(), f.candidates.end(),
                                               [](const FitCandidate& a, const FitCandidate& b) { return a.bic < b.bic; });
            std::string others;
            for (const FitCandidate& c : f.candidates) {
                if (&c != &*best) {
                    others += std::string(others.empty() ? "" : ", ") + c.kind + " +" + number(c.bic - best->bic);
                }
            }
            // Only Down-rounded or folded values get a note on what the fitted distribution
            // describes; the others get none.
            const std::string drawn = observed.rounding == Rounding::Down ? " of the number drawn, which the model truncates"
                                      : observed.folded ? " of the angle drawn, whose sign the file does not show"
                                                        : "";
            line.comments.push_back(std::string("fitted ") + f.kind + ", mean " + number(f.fitted.mean) + ", sd " +
                                    number(f.fitted.sd) + drawn + "; BIC of the others: " + others);
        }
        // The returned reference points into fit.lines and stays valid only until the next
        // push_back, which may reallocate.
        fit.lines.push_back(std::move(line));
        return fit.lines.back();
    }

    FittedLine& fixed(Parameter parameter, int32_t type, const DistributionRecord& record,
                      std::vector<std::string> comments, LineSource source = LineSource::Fixed) {
        FittedLine line;
        line.parameter = parameter;
        line.type = type;
        line.record = record;
        line.source = source;
        line.comments = std::move(comments);
        fit.lines.push_back(std::move(line));
        return fit.lines.back();
    }

    // A constant the cells show through events, with its confidence interval.
    void rate(Parameter parameter, int32_t type, double value, const Interval& interval, std::vector<std::string> comments) {
        // The interval is set through the returned reference, which is still current because
        // nothing is appended in between.
        FittedLine& line = fixed(parameter, type, constantRecord(value), std::move(comments), LineSource::Rate);
        line.interval = interval;
        line.hasInterval = true;
    }

    // A distribution when there are values; when there are none, the constant given, which
    // the model then either never draws for such cells or draws for what the cells do not
    // show (as `standsFor` says).
    void distributionOr(Parameter parameter, int32_t type, const ObservedValues& observed, const char* each,
                        const char* unit, double constant, const std::string& why,
                        const std::string& standsFor = "which the model never draws for such cells") {
        // Any value at all goes to distribution; only an empty list takes the constant.
        if (!observed.values.empty()) {
            distribution(parameter, type, observed, each, unit);
            return;
        }
        // The warning and the line's own comment carry the same reason.
        fit.warnings.push_back(ofType(parameter, type) + ": no value (" + why + "); written as the constant " +
                               number(constant) + ", " + standsFor);
        fixed(parameter, type, constantRecord(constant), {ofType(parameter, type) + ": no value (" + why + "): " + standsFor});
    }

    void uniformRoll(Parameter parameter, int32_t type) {
        // A uniform from 0 to 360 degrees, so every roll is equally likely.
        fixed(parameter, type, singleRecord(DistributionComponent{DistributionKind::Uniform, 0.0, 360.0, 0, 0, 0}),
              {ofType(parameter, type) + ": not identifiable (a roll about the heading, whose frame the file " +
               "does not show); every roll alike"});
    }
};

// Only the values are set; the other fields keep ObservedValues' defaults.
ObservedValues values(std::vector<double> v) {
    ObservedValues o;
    o.values = std::move(v);
    return o;
}

// Folded values have lost their sign, as with an angle whose sign the file does not show.
ObservedValues folded(std::vector<double> v) {
    ObservedValues o = values(std::move(v));
    o.folded = true;
    return o;
}

ObservedValues circular(std::vector<double> v) {
    ObservedValues o = values(std::move(v));
    o.circular = true;
    return o;
}

// roundedWhenOnLattice is left to set the rounding and step for this lattice step.
ObservedValues onLattice(std::vector<double> v, double step) {
    ObservedValues o = values(std::move(v));
    roundedWhenOnLattice(o, step);
    return o;
}

// The bound on the change of the log chance to go on over a bin's length, per micrometre of
// diameter; used in fitBurkeTaper.
constexpr double kTaperPressure = 0.2;

void fitTrees(LineMaker& make, const TypeObservations& o, const std::vector<Morphology>& cells) {
    const int32_t t = o.type;
    // Cells with no tree of this type are left out of the stem counts, and the warning says how
    // many of the cells that is.
    if (o.cellsWithoutTrees > 0) {
        make.fit.warnings.push_back(std::to_string(o.cellsWithoutTrees) + " of " + std::to_string(cells.size()) +
                                    " cells have no tree of type " + std::to_string(t) +
                                    "; the models grow at least one tree of every type, so N_STEMS of type " +
                                    std::to_string(t) + " is fitted to the other " + std::to_string(o.stemCounts.size()));
    }
    ObservedValues stems = values(o.stemCounts);
    stems.rounding = Rounding::Down;  // the model truncates the drawn number
    stems.step = 1.0;
    make.distribution(P::NStems, t, stems, "cell", "trees per cell");
    // Elevations are folded and rolls circular, so each is fitted as its own kind of angle.
    make.distribution(P::TreeElev, t, folded(o.treeElevations), "tree", "angle from +z (degrees)");
    make.distribution(P::TreeAzim, t, circular(o.treeRolls), "tree", "roll (degrees)");
}

void fitTropismLines(LineMaker& make, const TropismFit& tropisms, int32_t type) {
    for (const TropismEstimate& e : tropisms.estimates) {
        // Estimates not kept get no line; fitModel warns of the clearly negative ones.
        if (!e.kept) {
            continue;
        }
        // A symmetric interval of z standard errors: amount 0.2, standard error 0.01 and z 1.96
        // give 0.1804 to 0.2196.
        const Interval interval{e.amount - make.z() * e.standardError, e.amount + make.z() * e.standardError};
        char amount[32];
        std::snprintf(amount, sizeof amount, "%.3f", e.amount);
        // Printing with %.3f and reading back with atof rounds to three decimals, so 0.12345 is
        // written as 0.123, the same value fitModel rounds with std::round before observing.
        make.rate(e.parameter, type, std::atof(amount), interval,
                  {ofType(e.parameter, type) + ": " + number(e.amount) + " (" + make.interval(interval) + ") from " +
                       std::to_string(tropisms.pairs) + " bends between compartments",
                   "written with three decimals, as the model writes it"});
    }
}

std::string rateComment(const LineMaker& make, const char* name, const ExponentialRate& r) {
    // The intervals are shown only when the rate fit reports them.
    return std::string(name) + " k1 " + number(r.k1) + (r.intervals ? " (" + make.interval(r.k1Interval) + ")" : "") +
           ", k2 " + number(r.k2) + (r.intervals ? " (" + make.interval(r.k2Interval) + ")" : "");
}

// GAUSSBRANCH and LINBRANCH. Over the parent's diameter tapered to the bifurcation, the
// daughters are a = g1 + l g2 and b = g2 + l g1, with g1 and g2 drawn alike and apart: so
// the correlation of a and b is 2 l / (1 + l^2), which gives l, and then each bifurcation
// gives back its g1 and g2. Where the diameters are known only within a range, the scatter
// that adds (as if spread evenly over the range) is taken out of the moments first, and
// g1 and g2 are fitted as the ranges they lie in.
void fitBurkeDaughters(LineMaker& make, const TypeObservations& o, double taper) {
    const int32_t t = o.type;
    std::vector<double> a;
    std::vector<double> b;
    std::vector<double> widthA;
    std::vector<double> widthB;
    double noiseA = 0.0;
    double noiseB = 0.0;
    double noiseBoth = 0.0;
    for (const BurkeBifurcation& f : o.bifurcations) {
        // The parent's diameter plus the taper over its length: its diameter where it bifurcates,
        // which scales both daughters.
        const double tapered = f.parent.middle() + taper * f.parentLength;
        // Skips zero, negative and NaN diameters, which cannot divide.
        if (!(tapered > 0.0)) {
            continue;
        }
        a.push_back(f.first.middle() / tapered);
        b.push_back(f.second.middle() / tapered);
        widthA.push_back(f.first.width() / tapered);
        widthB.push_back(f.second.width() / tapered);
        // A value spread evenly over a width w has variance w²/12; the parent's scatter enters
        // each ratio in proportion to its square and enters both ratios together, hence the shared
        // term.
        const double shared = (f.parent.width() / tapered) * (f.parent.width() / tapered) / 12.0;
        // For example, a ratio known within a width of 0.6 adds 0.6²/12 = 0.03 to the sum.
        noiseA += widthA.back() * widthA.back() / 12.0 + a.back() * a.back() * shared;
        noiseB += widthB.back() * widthB.back() / 12.0 + b.back() * b.back() * shared;
        noiseBoth += a.back() * b.back() * shared;
    }
    const auto n = static_cast<double>(a.size());
    double cross = 0.0;
    ObservedValues factors;
    Interval crossInterval;
    std::string how;
    // With fewer usable bifurcations than kFewestValuesForSpread, cross stays 0 and how stays
    // empty.
    if (a.size() >= static_cast<std::size_t>(kFewestValuesForSpread)) {
        const double meanA = meanOf(a);
        const double meanB = meanOf(b);
        double varA = 0.0;
        double varB = 0.0;
        double covariance = 0.0;
        for (std::size_t i = 0; i < a.size(); ++i) {
            // Dividing by n gives the population moments, matching the noise sums, which are also
            // divided by n.
            varA += (a[i] - meanA) * (a[i] - meanA) / n;
            varB += (b[i] - meanB) * (b[i] - meanB) / n;
            covariance += (a[i] - meanA) * (b[i] - meanB) / n;
        }
        // The mean added scatter is taken out; if that leaves a variance at or below zero, the
        // correlation is taken as 0.
        varA -= noiseA / n;
        varB -= noiseB / n;
        covariance -= noiseBoth / n;
        const double correlation =
            varA > 0.0 && varB > 0.0 ? std::clamp(covariance / std::sqrt(varA * varB), -0.999, 0.999) : 0.0;
        // Inverts r = 2l/(1 + l²) for the root with |l| ≤ 1: r = 0.8 gives (1 − 0.6)/0.8 = 0.5,
        // and 2·0.5/1.25 = 0.8.
        auto crossOf = [](double r) { return std::fabs(r) < 1e-12 ? 0.0 : (1.0 - std::sqrt(1.0 - r * r)) / r; };
        cross = crossOf(correlation);
        // Fisher's z for the interval of the correlation, carried to l.
        const double half = make.z() / std::sqrt(std::max(n - 3.0, 1.0));
        crossInterval = {crossOf(std::tanh(std::atanh(correlation) - half)),
                         crossOf(std::tanh(std::atanh(correlation) + half))};
        how = "from the correlation " + number(correlation) + " of the daughters over " + std::to_string(a.size()) +
              " bifurcations";
    }
    // Solves a = g1 + l g2 and b = g2 + l g1 for g1 = (a − l b)/(1 − l²) and g2 = (b − l a)/(1 −
    // l²); with l = 0 they are a and b themselves.
    const double scale = 1.0 - cross * cross;
    for (std::size_t i = 0; i < a.size(); ++i) {
        factors.values.push_back((a[i] - cross * b[i]) / scale);
        // Each factor's width combines the daughters' widths with the same weights, |l| for the
        // other one, as a bound on its range.
        factors.widths.push_back((widthA[i] + std::fabs(cross) * widthB[i]) / scale);
        factors.values.push_back((b[i] - cross * a[i]) / scale);
        factors.widths.push_back((widthB[i] + std::fabs(cross) * widthA[i]) / scale);
    }
    // Two factors per bifurcation, so the values are counted per daughter.
    make.distributionOr(P::GaussBranch, t, factors, "daughter", "daughter over parent", 0.75, "no cell bifurcates");
    // how is empty exactly when too few bifurcations were usable, and then LINBRANCH is written as
    // 0.
    if (how.empty()) {
        if (!a.empty()) {
            make.fit.warnings.push_back(ofType(P::LinBranch, t) + ": " + std::to_string(a.size()) +
                                        " bifurcations, fewer than the " + std::to_string(kFewestValuesForSpread) +
                                        " its fit needs; written as the constant 0");
        }
        make.fixed(P::LinBranch, t, constantRecord(0.0), {ofType(P::LinBranch, t) + ": too few bifurcations to fit"});
        return;
    }
    make.rate(P::LinBranch, t, cross, crossInterval,
              {ofType(P::LinBranch, t) + ": " + number(cross) + " (" + make.interval(crossInterval) + ")", how,
               "its spread per bifurcation is not identifiable next to GAUSSBRANCH's"});
}

// TAPER_2. A bin's taper is seen only where the bin went on: but whether a bin goes on
// (neither branches nor ends) depends on how thick it tapered to, so where bins often
// branch or end, those that went on tapered less than their share. The mean taper is
// taken where that weighs little: over the bins at whose diameter the log chance to go on
// changes by less than 0.2 over a bin's length of taper per micrometre (the bias is then at
// most a fifth of the taper's variance, which itself does not show).
void fitBurkeTaper(LineMaker& make, const TypeObservations& o, const RateFit& branches, const RateFit& ends) {
    const int32_t t = o.type;
    // The median bin length; with no bin lengths a length of 1 is taken.
    const double length = medianOf(o.binLengths.empty() ? std::vector<double>{1.0} : o.binLengths);
    std::vector<double> steps;
    for (std::size_t i = 0; i < o.taperSteps.size(); ++i) {
        // The log chance that a bin at diameter d neither branches nor ends over that length; each
        // chance is floored at 1e-12 so the log stays finite.
        auto goesOn = [&](double d) {
            return std::log(std::max(1.0 - binChance(branches, d, length), 1e-12)) +
                   std::log(std::max(1.0 - binChance(ends, d, length), 1e-12));
        };
        const double d = o.taperDiameters[i];
        // A central difference over ±0.001 µm gives the slope per µm of diameter, times the bin
        // length.
        const double pressure = std::fabs(goesOn(d + 1e-3) - goesOn(d - 1e-3)) / 2e-3 * length;
        // A bin is kept where twice the pressure is at most 0.2, that is, the pressure is at most
        // 0.1.
        if (2.0 * pressure <= kTaperPressure) {
            steps.push_back(o.taperSteps[i]);
        }
    }
    // If too few bins pass, every taper step is used.
    if (steps.size() < static_cast<std::size_t>(kFewestValuesForSpread)) {
        steps = o.taperSteps;
    }
    const double taper = meanOf(steps);
    // The standard error of the mean; with a single step it is 0 and the interval shrinks to the
    // mean.
    const double se = steps.size() > 1 ? standardDeviationOf(steps) / std::sqrt(static_cast<double>(steps.size())) : 0.0;
    const Interval interval{taper - make.z() * se, taper + make.z() * se};
    make.rate(P::Taper2, t, taper, interval,
              {ofType(P::Taper2, t) + ": mean change of diameter per micrometre " + number(taper) + " (" +
                   make.interval(interval) + ") from " + std::to_string(steps.size()) + " of the " +
                   std::to_string(o.taperSteps.size()) + " bins that went on: those at diameters where going on "
                   "hardly depends on the diameter",
               "its spread per bin is not identifiable: diameters are written in steps of 0.01 BINLENGTH"});
}

// The shortest bin the fitted BINLENGTH draws: its constant, or its lower bound.
double shortestBin(const ModelFit& fit, int32_t type, double measured) {
    for (const FittedLine& line : fit.lines) {
        if (line.parameter == P::BinLength && line.type == type) {
            const DistributionComponent& c = line.record.entries[0].component;
            // For a constant, its value; for a uniform, the smaller bound; otherwise the third
            // parameter, which in the Gaussian layout lastSegmentByMoments builds is the lower
            // cut.
            return c.kind == DistributionKind::Constant ? c.p1 : (c.kind == DistributionKind::Uniform ? std::min(c.p1, c.p2) : c.p3);
        }
    }
    // Without a BINLENGTH line for the type, the measured shortest bin, or 1 if that is not
    // positive.
    return measured > 0.0 ? measured : 1.0;
}

void fitBurkeType(LineMaker& make, const TypeObservations& o) {
    const int32_t t = o.type;
    ModelFit& fit = make.fit;
    const double binLength = medianOf(o.binLengths);
    // The lattice step is a hundredth of the median bin length, so bins of 20 µm give a step of
    // 0.2 µm.
    make.distribution(P::StemDiameter, t, onLattice(o.stemDiameters, 0.01 * binLength), "tree", "diameter (µm)");
    std::vector<double> firstBins;
    for (const BinRecord& bin : o.bins) {
        firstBins.push_back(bin.length);
    }
    make.distributionOr(P::BinLength, t, onLattice(o.binLengths, 0.01), "bin", "length (µm)",
                        firstBins.empty() ? 10.0 : medianOf(firstBins), "no tree has a second bin",
                        "the trees' first bins' median length");
    // The mean taper, for the diameters the bins branch and end at.
    const double taper = meanOf(o.taperSteps);
    // Branching and ending, at the diameter the bin tapers to.
    std::vector<RateTrial> branching;
    std::vector<RateTrial> ending;
    double shortest = 0.0;
    for (const BinRecord& bin : o.bins) {
        // The diameter the bin tapers to at its end, using the mean taper.
        const double diameter = bin.diameter + taper * bin.length;
        // Every bin is a branching trial, and two or more children count as a branching.
        branching.push_back(RateTrial{diameter, bin.length, bin.children >= 2});
        // Only bins that did not branch are ending trials: no children is an end, one child goes
        // on.
        if (bin.children < 2) {
            ending.push_back(RateTrial{diameter, bin.length, bin.children == 0});
        }
    }
    // The smallest measured bin length, or 0 if there are none.
    for (const double length : o.binLengths) {
        shortest = shortest == 0.0 ? length : std::min(shortest, length);
    }
    const RateFit branches = fitBinRates(branching, true, make.confidence);
    const RateFit ends = fitBinRates(ending, false, make.confidence);
    fit.ratePlots.push_back(RatePlot{"branching", t, branching, branches, {}, false});
    fit.ratePlots.push_back(RatePlot{"ending", t, ending, ends, {}, false});
    // The taper needs both rate fits, to find where going on hardly depends on the diameter.
    fitBurkeTaper(make, o, branches, ends);
    const std::string counts = std::to_string(branches.events) + " branchings in " + std::to_string(branches.trials) +
                               " bins";
    make.rate(P::K1Overlap, t, branches.first.k1, branches.first.k1Interval,
              {ofType(P::K1Overlap, t) + ", K2OVERLAP: branching per micrometre k1 exp(k2 d), from " + counts,
               rateComment(make, "fitted", branches.first)});
    // The K2 line's comment is carried on the K1 line, so this one gets none.
    make.rate(P::K2Overlap, t, branches.first.k2, branches.first.k2Interval, {});
    if (branches.two) {
        make.rate(P::K1NonOverlap, t, branches.second.k1, branches.second.k1Interval,
                  {ofType(P::K1NonOverlap, t) + ", K2NONOVERLAP: the second rate, the smaller one in thick bins",
                   rateComment(make, "fitted", branches.second) + "; BIC " +
                       number(branches.bicOne - branches.bicTwo) + " better than one rate"});
        make.rate(P::K2NonOverlap, t, branches.second.k2, branches.second.k2Interval, {});
    } else {
        // One branching per shortest bin: bins of at least 5 µm give a rate of 0.2 per µm.
        // BINLENGTH was appended above, so shortestBin finds it.
        const double never = 1.0 / shortestBin(fit, t, shortest);
        make.fixed(P::K1NonOverlap, t, constantRecord(never),
                   {ofType(P::K1NonOverlap, t) + ", K2NONOVERLAP: one branching rate fits the cells (BIC), so the " +
                    "second is fixed at one branching per bin, never the smaller"});
        make.fixed(P::K2NonOverlap, t, constantRecord(0.0), {});
    }
    make.rate(P::K1Terminate, t, ends.first.k1, ends.first.k1Interval,
              {ofType(P::K1Terminate, t) + ", K2TERMINATE: ending per micrometre k1 exp(k2 d), from " +
                   std::to_string(ends.events) + " ends in " + std::to_string(ends.trials) + " bins",
               rateComment(make, "fitted", ends.first)});
    make.rate(P::K2Terminate, t, ends.first.k2, ends.first.k2Interval, {});
    make.uniformRoll(P::ExAzim, t);
    // A turn whose sign is lost is folded; with no bin that continues, the constant is 0.
    make.distributionOr(P::ExElev, t, folded(o.turns), "bin that continues", "turn (degrees)", 0.0,
                        "no bin continues");
    fitBurkeDaughters(make, o, taper);
    make.distributionOr(P::BifAmplitude, t, folded(o.amplitudes), "bifurcation", "angle (degrees)", 60.0,
                        "no cell bifurcates");
    make.uniformRoll(P::BifOrient, t);
}

// TERM_BRANCH_PATHLENGTH where the halves do not show: a branch that ends is a segment and a
// last segment, drawn apart, so the last segment's mean and variance are those of the
// branch less those of the segments that bifurcate (the method of moments), as a Gaussian
// within three standard deviations.
void lastSegmentByMoments(LineMaker& make, const TypeObservations& o) {
    const int32_t t = o.type;
    // The branches that end, or the stem paths when none are recorded.
    const std::vector<double>& ending = o.terminalPaths.empty() ? o.stemPaths : o.terminalPaths;
    // Without bifurcating segments, half the mean ending path is taken as one segment.
    const double intermediate = o.intermediatePaths.empty() ? meanOf(ending) / 2.0 : meanOf(o.intermediatePaths);
    const double mean = meanOf(ending) - intermediate;
    const double sdIntermediate = standardDeviationOf(o.intermediatePaths);
    const double sdTerminal = standardDeviationOf(ending);
    // The two parts are drawn independently, so Var(last) = Var(branch) − Var(segment).
    const double variance = sdTerminal * sdTerminal - sdIntermediate * sdIntermediate;
    std::vector<std::string> comments{
        ofType(P::TermBranchPathLength, t) + ": the " + std::to_string(ending.size()) +
            " branches that end, mean " + number(meanOf(ending)) + ", sd " + number(sdTerminal) +
            ", less a segment like the " + std::to_string(o.intermediatePaths.size()) + " that bifurcate",
        "(their halves do not show, so the last segment follows by moments)"};
    // The moments give no distribution unless there are enough branches, some bifurcating
    // segments, and a positive mean and variance.
    if (ending.size() < static_cast<std::size_t>(kFewestValuesForSpread) || o.intermediatePaths.empty() ||
        !(variance > 0.0) || !(mean > 0.0)) {
        // A mean of −2 with a mean ending path of 30 gives max(−2, 15, 1) = 15.
        const double value = std::max({mean, 0.5 * meanOf(ending), 1.0});
        make.fit.warnings.push_back(ofType(P::TermBranchPathLength, t) + ": too few branches to tell the last " +
                                    "segment's spread; written as the constant " + number(value));
        make.fixed(P::TermBranchPathLength, t, constantRecord(value), comments);
        return;
    }
    const double sd = std::sqrt(variance);
    // Mean 40 and sd 5 give a cut from 25 to 55; the lower cut is never below 1% of the mean.
    make.fixed(P::TermBranchPathLength, t,
               singleRecord(DistributionComponent{DistributionKind::Gaussian, mean, sd,
                                                  std::max(mean - 3.0 * sd, 0.01 * mean), mean + 3.0 * sd, 0.0}),
               comments, LineSource::Rate);
}

void fitThresholdLine(LineMaker& make, const TypeObservations& o) {
    const int32_t t = o.type;
    std::vector<ThresholdTrial> trials;
    for (const TypeObservations::Decision& d : o.decisions) {
        trials.push_back(ThresholdTrial{d.diameter, d.bifurcated});
    }
    const ThresholdFit threshold = fitThreshold(trials);
    // The plot is pushed first and its trials are added through back() below.
    make.fit.ratePlots.push_back(RatePlot{"bifurcating", t, {}, {}, threshold, true});
    for (const ThresholdTrial& trial : trials) {
        // Each decision is a trial of unit length, so it is plotted like the bin trials.
        make.fit.ratePlots.back().trials.push_back(RateTrial{trial.diameter, 1.0, trial.bifurcated});
    }
    std::vector<std::string> comments{ofType(P::DiamThreshold, t) + ": from " + std::to_string(threshold.trials) +
                                      " segments at their end diameter, " + std::to_string(threshold.bifurcations) +
                                      " of which bifurcate"};
    const std::string kind = threshold.kind;
    // Kind "K" is the constant; its comment names the diameters it falls between, or says no
    // segment bifurcates.
    if (kind == "K") {
        comments.push_back(threshold.bifurcations == 0
                               ? std::string("no segment bifurcates: a constant above every diameter")
                               : "every segment thinner than " + number(threshold.range.thinnestBifurcating) +
                                     " ends and every one thicker than " + number(threshold.range.thickestEnding) +
                                     " bifurcates: a constant between them, their middle");
    } else {
        std::string fitted = "fitted " + kind;
        // Here parameters[0] is the mean and parameters[1] the log sd, so the sd's interval is
        // scaled: sd 2 with a log-sd error of 0.1 and z 1.96 gives 2·e^±0.196, about 1.64 to 2.43.
        if (kind != "Y" && !threshold.covariance.empty()) {
            const double mean = threshold.parameters[0];
            const double meanSe = std::sqrt(threshold.covariance[0][0]);
            const double sd = std::exp(threshold.parameters[1]);
            const double logSdSe = std::sqrt(threshold.covariance[1][1]);
            fitted += ": mean " + number(mean) + " (" + make.interval({mean - make.z() * meanSe, mean + make.z() * meanSe}) +
                      "), sd " + number(sd) + " (" +
                      make.interval({sd * std::exp(-make.z() * logSdSe), sd * std::exp(make.z() * logSdSe)}) + ")";
        } else {
            // Otherwise the mean and sd come from the record's moments, without intervals.
            const Moments m = recordMoments(threshold.record);
            fitted += ": mean " + number(m.mean) + ", sd " + number(m.sd);
        }
        std::string others;
        for (const KindBic& other : threshold.bics) {
            if (other.kind != threshold.kind) {
                // The lowest BIC of all kinds; each kind other than the chosen one is listed by
                // how far above it it lies.
                const double best = std::min_element(threshold.bics.begin(), threshold.bics.end(),
                                                     [](const KindBic& a, const KindBic& b) { return a.bic < b.bic; })->bic;
                others += std::string(others.empty() ? "" : ", ") + other.kind + " +" + number(other.bic - best);
            }
        }
        comments.push_back(fitted + "; BIC of the others: " + others);
    }
    make.fixed(P::DiamThreshold, t, threshold.record, comments, LineSource::Rate);
}

void fitHillmanType(LineMaker& make, const TypeObservations& o, GrowthModel model) {
    const int32_t t = o.type;
    ModelFit& fit = make.fit;
    // 0 where the halves do not show, 1 for straight halves, more for zigzags; later steps branch
    // on this.
    const int32_t perHalf = o.compartmentsPerHalf;
    make.distribution(P::StemDiameter, t, values(o.stemDiameters), "tree", "diameter (µm)");
    // Straight halves are written with two decimals each.
    const double pathStep = perHalf == 1 ? 0.02 : 0.0;
    // Where no segment bifurcates away from the soma, the trees' paths from the soma's
    // surface stand for both segments of a branch that ends, half each.
    const double wholeBranch = meanOf(o.terminalPaths.empty() ? o.stemPaths : o.terminalPaths);
    // Paths are rounded to a 0.02 lattice only with one compartment per half; otherwise the step
    // is 0.
    make.distributionOr(P::IbfBranchPathLength, t, onLattice(o.intermediatePaths, pathStep), "segment that bifurcates",
                        "path length (µm)", std::max(wholeBranch / 2.0, 1.0), "no segment bifurcates away from the soma",
                        "half the mean path of a branch that ends");
    // Last segments show directly only when halves do; with 0 they follow by moments.
    if (perHalf > 0) {
        make.distributionOr(P::TermBranchPathLength, t, onLattice(o.lastSegmentPaths, pathStep), "last segment",
                            "path length (µm)", std::max(wholeBranch / 2.0, 1.0), "no branch ends away from the soma",
                            "half the mean path of a branch that ends");
    } else {
        lastSegmentByMoments(make, o);
    }
    make.distributionOr(P::Taper2, t, onLattice(o.tapers, 0.01), "segment", "taper", 0.0,
                        "no segment shows two diameters", "no taper");
    fitThresholdLine(make, o);
    make.distributionOr(P::DaughterRatio, t, values(o.daughterRatios), "bifurcation", "diameter ratio", 1.0,
                        "no cell bifurcates");
    if (o.rallPowersImpossible > 0) {
        // The total counts both the impossible bifurcations and those fitted.
        fit.warnings.push_back(ofType(P::RallPower, t) + ": at " + std::to_string(o.rallPowersImpossible) + " of " +
                               std::to_string(o.rallPowersImpossible + static_cast<int64_t>(o.rallPowers.size())) +
                               " bifurcations a daughter is as thick as its parent, which no power allows; fitted "
                               "to the others");
    }
    make.distributionOr(P::RallPower, t, values(o.rallPowers), "bifurcation", "exponent", 1.5, "no cell bifurcates");
    if (model == GrowthModel::Hillman) {
        make.distributionOr(P::BifAmplitude, t, folded(o.amplitudes), "bifurcation", "angle (degrees)", 45.0,
                            "no cell bifurcates");
    }
    make.uniformRoll(P::BifOrient, t);
    // Zigzag when a half has several compartments, or when halves do not show and the median
    // contraction is below 0.99.
    const bool zigzag = perHalf > 1 || (perHalf == 0 && !o.contractions.empty() && medianOf(o.contractions) < 0.99);
    if (perHalf == 0 && o.singleCompartmentBranches > 0) {
        fit.warnings.push_back(std::to_string(o.singleCompartmentBranches) + " of " + std::to_string(o.branches) +
                               " branches of type " + std::to_string(t) +
                               " are a single compartment, too coarse to show their taper and contraction; " +
                               "TAPER_2 and CONTRACTION are fitted from the others");
    }
    // Straight types get no CONTRACTION or FRAGMENTATION line.
    if (!zigzag) {
        return;
    }
    make.distribution(P::Contraction, t, values(o.contractions), perHalf > 0 ? "half segment" : "branch",
                      "straight over path length");
    // The number of pieces is perHalf where it shows, otherwise 3.
    const int32_t pieces = perHalf > 1 ? perHalf : 3;
    make.fixed(P::Fragmentation, t, constantRecord(pieces),
               {ofType(P::Fragmentation, t) + ": " +
                    (perHalf > 1 ? std::to_string(pieces) + " pieces in every half segment"
                                 : std::string("chosen: the cells do not show the model's zigzag pieces")),
                "a fraction of it is not identifiable: it would shorten the pieces, which the path lengths hide"});
}

// Every k-th run, so that no more than about `most` pairs are taken: enough to fix the
// tropisms far more closely than the file's three decimals give them (the turns of
// zigzags, which leave nothing to chance, need far fewer).
constexpr int64_t kMostTropismPairs = 30000;
constexpr int64_t kMostZigzagPairs = 8000;

std::vector<std::vector<CompartmentPair>> everyFew(std::vector<std::vector<CompartmentPair>> runs, int64_t most) {
    int64_t pairs = 0;
    for (const auto& run : runs) {
        pairs += static_cast<int64_t>(run.size());
    }
    // The ceiling of pairs over most: 70000 pairs with most 30000 give a step of 3, so every third
    // run is kept.
    const int64_t step = (pairs + most - 1) / most;
    // A step of 1 or less, including 0 when there are no pairs, keeps every run.
    if (step <= 1) {
        return runs;
    }
    std::vector<std::vector<CompartmentPair>> taken;
    for (std::size_t i = 0; i < runs.size(); i += static_cast<std::size_t>(step)) {
        // Whole runs are kept, so the pairs within a run stay consecutive.
        taken.push_back(std::move(runs[i]));
    }
    return taken;
}

std::vector<std::string> notIdentifiable(GrowthModel model) {
    // Burke–Marks gets its own list; every other model shares the next one, and Tamori adds
    // BIFAMPLITUDE.
    if (model == GrowthModel::BurkeMarks) {
        return {"EXAZIM and BIFORIENT: rolls about the heading, relative to the turtle's frame, which the "
                "file does not show; written as U 0 360.",
                "K1OVERLAP/K2OVERLAP and K1NONOVERLAP/K2NONOVERLAP: branching takes the smaller of the two "
                "rates, so which is which cannot be told; where one rate fits, the second is set never to be "
                "the smaller.",
                "The spread per bin of the rates, of TAPER_2 and of LINBRANCH: only their mean shows "
                "(written as constants)."};
    }
    std::vector<std::string> texts{
        "PK: it scales the daughters as RALL_POWER does, so the two cannot be told apart; PK is left at 1 "
        "and RALL_POWER fitted.",
        "BIFORIENT: a roll about the heading, relative to the turtle's frame, which the file does not show; "
        "written as U 0 360.",
        "A fraction of FRAGMENTATION: only the number of pieces shows."};
    if (model == GrowthModel::Tamori) {
        texts.push_back("BIFAMPLITUDE: the Tamori model does not draw it.");
    }
    return texts;
}

}  // namespace

ModelFit fitModel(const std::vector<Morphology>& cells, GrowthModel model, const std::vector<int32_t>& types,
                  double confidence) {
    ModelFit fit;
    fit.model = model;
    fit.confidence = confidence;
    fit.types = types;
    fit.cells = static_cast<int64_t>(cells.size());
    fit.notIdentifiable = notIdentifiable(model);
    LineMaker make{fit, confidence};
    std::vector<double> somas;
    for (const Morphology& cell : cells) {
        // One soma diameter per cell, twice its radius.
        somas.push_back(2.0 * cell.soma.radius);
    }
    make.distribution(P::SomaDiam, kSomaType, values(somas), "cell", "diameter (µm)");
    for (const int32_t t : types) {
        // Burke–Marks is taken as one compartment per half; other models count it from the cells.
        const int32_t perHalf = model == GrowthModel::BurkeMarks ? 1 : compartmentsPerHalf(cells, t);
        const std::vector<std::vector<CompartmentPair>> runs =
            everyFew(compartmentRuns(cells, t), perHalf > 1 ? kMostZigzagPairs : kMostTropismPairs);
        std::vector<CompartmentPair> pairs;
        for (const std::vector<CompartmentPair>& run : runs) {
            pairs.insert(pairs.end(), run.begin(), run.end());
        }
        const TropismFit tropisms = perHalf > 1 ? fitZigzagTropisms(runs) : fitTropisms(pairs);
        fit.tropisms.push_back(tropisms);
        TropismUndo undo;
        // Estimates map in order to x, y and z; a fourth gets the zero point, and its term is
        // flagged when it is SOMA_TROPISM.
        const Point3 axes[] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {}};
        for (std::size_t k = 0; k < tropisms.estimates.size(); ++k) {
            const TropismEstimate& e = tropisms.estimates[k];
            if (e.kept) {
                // Rounded to three decimals like the written value, so the terms given to
                // observeType match the file.
                undo.terms.push_back(TropismTerm{axes[k], e.parameter == P::SomaTropism, std::round(e.amount * 1000.0) / 1000.0});
            } else if (e.amount <= -0.005 && e.amount <= -4.0 * e.standardError) {
                fit.warnings.push_back(ofType(e.parameter, t) + " comes out negative (" + number(e.amount) +
                                       "), which a parameter file cannot give as a constant; it is left out");
            }
        }
        if (tropisms.pairs < kFewestPairsForTropisms) {
            fit.warnings.push_back("the tropisms of type " + std::to_string(t) + " are not fitted: " +
                                   std::to_string(tropisms.pairs) + " pairs of consecutive compartments, fewer than the " +
                                   std::to_string(kFewestPairsForTropisms) + " needed");
        }
        // observeType receives the kept tropism terms, so it runs only after the loop above has
        // built them.
        const TypeObservations o = observeType(cells, model, t, undo, perHalf);
        fitTrees(make, o, cells);
        if (model == GrowthModel::BurkeMarks) {
            // Tropism lines are appended before the type's other lines in both branches.
            fitTropismLines(make, tropisms, t);
            fitBurkeType(make, o);
        } else {
            fitTropismLines(make, tropisms, t);
            fitHillmanType(make, o, model);
        }
        // Branch points with three or more children are only warned of here; their count comes
        // from observeType.
        if (o.multifurcations > 0) {
            fit.warnings.push_back(std::to_string(o.multifurcations) + " branch points of type " + std::to_string(t) +
                                   " have three or more children; the models make bifurcations, so the first two " +
                                   "children count as the daughters");
        }
    }
    return fit;
}

}  // namespace arborist
