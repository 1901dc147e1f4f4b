/*
 * Builds the fitted parameter file as one string. It starts with header comment lines giving the
 * model, the fitting program, the cell count and digest, the method and any warnings, then writes
 * each fitted line's own comments followed by its record. Comment text goes through commentLines,
 * which wraps words at kLongestParameterFileLine. Record lines go through fittingLine, which drops
 * significant digits until the line fits. A mixture is written as a header line with its component
 * count, then one line per component with its weight placed after the component letter.
 */
#include "fitting/parameter_file_text.h"

#include "models/growth_model.h"

#include <cmath>
#include <cstdio>
#include <ctime>

namespace arborist {

namespace {

// Formats with %g to the given significant digits. A zero, including negative zero, is passed on
// as 0.0, so it prints as 0 rather than -0.
std::string numberWith(double value, int digits) {
    char text[64];
    std::snprintf(text, sizeof text, "%.*g", digits, value == 0.0 ? 0.0 : value);
    return text;
}

// Returns the kind's letter followed by its parameters, each preceded by a space. A Gaussian
// writes four parameters, a uniform two and a gamma five; a constant writes only p1 after K.
std::string componentFields(const DistributionComponent& c, int digits) {
    auto n = [&](double v) {
        std::string field(1, ' ');
        return field.append(numberWith(v, digits));
    };
    switch (c.kind) {
        case DistributionKind::Gaussian: return " G" + n(c.p1) + n(c.p2) + n(c.p3) + n(c.p4);
        case DistributionKind::Uniform: return " U" + n(c.p1) + n(c.p2);
        case DistributionKind::Gamma: return " Y" + n(c.p1) + n(c.p2) + n(c.p3) + n(c.p4) + n(c.p5);
        case DistributionKind::Constant: break;
    }
    return " K" + n(c.p1);
}

// One line with as many digits as fit in the reader's line, six at most.
std::string fittingLine(const std::string& head, const std::string& weight, const DistributionComponent& c) {
    std::string line;
    // Tries 6, 5, 4 and then 3 digits, stopping at the first that fits; when even 3 digits are too
    // long, the 3-digit line is returned as it stands.
    for (int digits = 6; digits >= 3; --digits) {
        line = head + weight + componentFields(c, digits);
        if (static_cast<int>(line.size()) <= kLongestParameterFileLine) {
            break;
        }
    }
    return line + "\n";
}

}  // namespace

std::string recordLines(Parameter parameter, int32_t type, const DistributionRecord& record) {
    const std::string head = std::to_string(type) + " " + parameterName(parameter);
    // A count of one, or of zero or less, is written as a single line from entries[0].
    if (record.componentCount <= 1) {
        return fittingLine(head, "", record.entries[0].component);
    }
    std::string text = head + " M " + std::to_string(record.componentCount) + "\n";
    // Weights in millionths, the last taking what is left, so that they add to 1 exactly.
    int64_t left = 1000000;
    double before = 0.0;
    for (int i = 0; i < record.componentCount; ++i) {
        // cumulativeProbability is a running total, so each component's share is its step from the
        // one before; for example, cumulative values 0.3 and 1.0 give shares 0.3 and 0.7.
        const double share = record.entries[i].cumulativeProbability - before;
        before = record.entries[i].cumulativeProbability;
        // Every weight but the last is rounded to millionths, and the last takes what is left, so
        // the written weights add to exactly 1000000. For example, shares 0.3333334 and 0.6666666
        // give 333333 and 666667.
        const int64_t millionths = i + 1 == record.componentCount ? left : std::llround(share * 1e6);
        left -= millionths;
        char weight[32];
        std::snprintf(weight, sizeof weight, " %.6f", static_cast<double>(millionths) / 1e6);
        // The line is built without the weight; head.size() + 2 below covers the head, a space and
        // the letter (as in "3 N_STEMS G"), and the weight is spliced in right after them.
        std::string line = fittingLine(head, "", record.entries[i].component);
        // The component letter comes first, then the weight.
        text += line.substr(0, head.size() + 2) + weight + line.substr(head.size() + 2);
    }
    return text;
}

// Greedy word wrap on single spaces. The first line starts with "#", and continuation lines start
// with "#  ". An empty text yields the single line "#".
std::string commentLines(const std::string& text) {
    constexpr std::size_t kLongest = kLongestParameterFileLine;
    std::string lines;
    std::string line = "#";
    std::size_t at = 0;
    while (at < text.size()) {
        std::size_t end = text.find(' ', at);
        if (end == std::string::npos) {
            end = text.size();
        }
        std::string word = text.substr(at, end - at);
        at = end + 1;
        // The test line.size() > 3 keeps a line that holds only its prefix from being flushed
        // empty; an over-long word is then split by the loop below instead.
        if (line.size() + 1 + word.size() > kLongest && line.size() > 3) {
            lines += line + "\n";
            line = "#  ";
        }
        // A word longer than a line (a long path) is broken where the line ends.
        while (line.size() + 1 + word.size() > kLongest) {
            // room is what fits after the separating space; for example, on a fresh "#  " line
            // with a limit of 79, the next 75 characters of the word go on it.
            const std::size_t room = kLongest - line.size() - 1;
            lines += line + " " + word.substr(0, room) + "\n";
            word = word.substr(room);
            line = "#  ";
        }
        line += " " + word;
    }
    return lines + line + "\n";
}

std::string utcNow() {
    const std::time_t now = std::time(nullptr);
    std::tm utc{};
    // gmtime_r is the POSIX reentrant call and fills utc with the current time broken down in UTC;
    // the format writes ISO 8601 with a trailing Z.
    gmtime_r(&now, &utc);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &utc);
    return text;
}

// The header parts come in a fixed order. The "Not identifiable" heading is written even when its
// list is empty, while "Warnings:" appears only when there are some.
std::string parameterFileText(const ModelFit& fit, const FitProvenance& provenance) {
    std::string text = "# " + std::string(growthModelName(fit.model)) + " model (arborist " +
                       growthModelOption(fit.model) + "): parameters fitted by " + provenance.program + "\n";
    text += commentLines("to " + std::to_string(provenance.cells) + (provenance.cells == 1 ? " cell" : " cells") +
                         " on " + provenance.date + ".");
    text += commentLines("SHA-256 of the cells' files, one after another as given (cat FILE... | sha256sum):");
    text += "#   " + provenance.cellsSha256 + "\n";
    text += commentLines("Distributions: chosen among K, U, G, Y and M (two Gaussians) by the Bayesian information "
                         "criterion (BIC), fitted by maximum likelihood with bounds at the observed range. Rates: "
                         "maximum likelihood on the events the cells show, with " +
                         numberWith(100.0 * fit.confidence, 6) + "% confidence intervals (CI).");
    text += commentLines("Not identifiable from morphology:");
    for (const std::string& line : fit.notIdentifiable) {
        text += commentLines("- " + line);
    }
    if (!fit.warnings.empty()) {
        text += commentLines("Warnings:");
        for (const std::string& warning : fit.warnings) {
            text += commentLines("- " + warning);
        }
    }
    for (const FittedLine& line : fit.lines) {
        // A bare "#" line separates each fitted parameter from what comes before it.
        text += "#\n";
        for (const std::string& comment : line.comments) {
            text += commentLines(comment);
        }
        text += recordLines(line.parameter, line.type, line.record);
    }
    return text;
}

}  // namespace arborist
