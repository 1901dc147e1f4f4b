/*
 * Builds the report's pictures as standalone SVG text: histograms that compare two series over
 * shared bins, a profile with a mean line and a band, and flat projections of a cell coloured by
 * neurite type. Every picture has the same page size and plot frame, taken from the constants
 * below. Scale maps values to page positions; the y scales pass the frame's bottom as pageLow, so
 * larger values rise. Each builder opens with svgStart, draws its marks, adds axes and a legend,
 * and closes the svg element. Every piece of text goes through escapeHtml.
 */
#include "validation/svg_plots.h"

#include "morphometry/compartments.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <iterator>
#include <map>

namespace arborist {

namespace {

constexpr double kWidth = 390.0;
constexpr double kHeight = 270.0;
constexpr double kLeft = 62.0;
constexpr double kRight = 14.0;
constexpr double kTop = 30.0;
constexpr double kBottom = 44.0;
// The plot area comes to 314 by 196 page units inside the margins.
constexpr double kPlotWidth = kWidth - kLeft - kRight;
constexpr double kPlotHeight = kHeight - kTop - kBottom;
constexpr int kBins = 31;  // odd: values all alike sit in the middle of one bin
// One bin per whole number is used only while the values span fewer than 60.
constexpr int kMostWholeNumberBins = 60;
constexpr const char* kBarColour = "#8fb4dc";
constexpr const char* kLineColour = "#c0392b";

// Fixed-point text with the given number of decimals.
std::string number(double value, int digits = 1) {
    char text[64];
    std::snprintf(text, sizeof text, "%.*f", digits, value);
    return text;
}

// Tick labels without exponents: whole numbers whole, others with four significant digits.
std::string tickText(double value) {
    char text[64];
    // Tiny rounding residues print as 0 and not with an exponent.
    if (std::fabs(value) < 1e-12) {
        value = 0.0;
    }
    // 25 prints as "25" and 12.34567 as "12.35"; whole numbers of 1e12 or more fall through to
    // %.4g.
    std::snprintf(text, sizeof text, value == std::round(value) && std::fabs(value) < 1e12 ? "%.0f" : "%.4g", value);
    return text;
}

// A value range shown on an axis, and where it lies on the page.
struct Scale {
    double low = 0.0;
    double high = 1.0;
    double pageLow = 0.0;   // page position of low
    double pageHigh = 1.0;  // page position of high
    // Linear map: low lands on pageLow and high on pageHigh. The range must not be empty, since
    // high - low is a divisor.
    double at(double value) const { return pageLow + (value - low) / (high - low) * (pageHigh - pageLow); }
};

// 1, 2 or 5 times a power of ten, giving about five ticks over the range.
double tickStep(double range) {
    // Range 37 gives rough 7.4 and decade 1; 7.4 exceeds 5, so the step is 10. Range 0.9 gives
    // rough 0.18, so the step is 0.2.
    const double rough = range / 5.0;
    const double decade = std::pow(10.0, std::floor(std::log10(rough)));
    for (const double factor : {1.0, 2.0, 5.0}) {
        if (rough <= factor * decade) {
            return factor * decade;
        }
    }
    return 10.0 * decade;
}

// The multiples of step within the scale's range, at most a few dozen of them.
std::vector<double> ticks(const Scale& scale, double step) {
    std::vector<double> values;
    if (!(step > 0.0) || !std::isfinite(scale.low) || !std::isfinite(scale.high)) {
        return values;
    }
    // Starts at the first multiple of step at or above low. The 1e-9 slack keeps a tick that lands
    // on high despite rounding. Low 0.35, high 1.2 and step 0.2 give 0.4, 0.6 and so on up to 1.2.
    const double first = std::ceil(scale.low / step);
    for (int k = 0; k < 50; ++k) {
        const double v = (first + k) * step;
        if (v > scale.high + step * 1e-9) {
            break;
        }
        values.push_back(v);
    }
    return values;
}

// Fixed width, height and viewBox, and a white rectangle so the picture has no transparent
// background.
std::string svgStart(const std::string& label) {
    return "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + number(kWidth, 0) + "\" height=\"" +
           number(kHeight, 0) + "\" viewBox=\"0 0 " + number(kWidth, 0) + " " + number(kHeight, 0) +
           "\" role=\"img\" aria-label=\"" + escapeHtml(label) +
           "\" font-family=\"sans-serif\" font-size=\"11\">\n"
           "<rect width=\"100%\" height=\"100%\" fill=\"#ffffff\"/>\n";
}

// Content is escaped, but extra is inserted as it stands; here it carries the y label's rotation.
std::string text(double x, double y, const std::string& content, const char* anchor = "middle",
                 const std::string& extra = "") {
    return "<text x=\"" + number(x) + "\" y=\"" + number(y) + "\" text-anchor=\"" + anchor + "\"" + extra + ">" +
           escapeHtml(content) + "</text>\n";
}

// Both axes with their ticks, tick labels and labels, and a frame round the plot.
std::string axes(const Scale& x, const Scale& y, const std::string& xLabel, const std::string& yLabel,
                 bool wholeNumberTicks = false) {
    std::string svg = "<rect x=\"" + number(kLeft) + "\" y=\"" + number(kTop) + "\" width=\"" + number(kPlotWidth) +
                      "\" height=\"" + number(kPlotHeight) + "\" fill=\"none\" stroke=\"#444\"/>\n";
    // Whole-number ticks round the step and keep it at least 1: a step of 0.2 rounds to 0 and
    // becomes 1.
    double step = tickStep(x.high - x.low);
    if (wholeNumberTicks) {
        step = std::max(1.0, std::round(step));
    }
    for (const double v : ticks(x, step)) {
        const double px = x.at(v);
        svg += "<line x1=\"" + number(px) + "\" y1=\"" + number(kTop + kPlotHeight) + "\" x2=\"" + number(px) +
               "\" y2=\"" + number(kTop + kPlotHeight + 4) + "\" stroke=\"#444\"/>\n";
        svg += text(px, kTop + kPlotHeight + 15, tickText(v));
    }
    for (const double v : ticks(y, tickStep(y.high - y.low))) {
        const double py = y.at(v);
        svg += "<line x1=\"" + number(kLeft - 4) + "\" y1=\"" + number(py) + "\" x2=\"" + number(kLeft) + "\" y2=\"" +
               number(py) + "\" stroke=\"#444\"/>\n";
        svg += text(kLeft - 6, py + 4, tickText(v), "end");
    }
    svg += text(kLeft + kPlotWidth / 2, kHeight - 8, xLabel);
    // The y label is turned about its own anchor point, so it reads upward along the left margin.
    svg += text(14, kTop + kPlotHeight / 2, yLabel, "middle",
                " transform=\"rotate(-90 14 " + number(kTop + kPlotHeight / 2) + ")\"");
    return svg;
}

// The label begins 18 units right of the mark, whose box or line lies between y 9 and 19.
std::string legendEntry(double x, const std::string& label, const std::string& mark) {
    return mark + text(x + 18, 18, label, "start");
}

std::string legendBox(double x, const char* colour, double opacity = 1.0) {
    return "<rect x=\"" + number(x) + "\" y=\"9\" width=\"12\" height=\"10\" fill=\"" + colour + "\" fill-opacity=\"" +
           number(opacity, 2) + "\"/>\n";
}

std::string legendLine(double x, const char* colour) {
    return "<line x1=\"" + number(x) + "\" y1=\"14\" x2=\"" + number(x + 12) + "\" y2=\"14\" stroke=\"" + colour +
           "\" stroke-width=\"2\"/>\n";
}

double quantileOf(const std::vector<double>& sorted, double q) {
    // Takes the element at floor(q * (n - 1)), without interpolation, and needs a non-empty
    // vector: with 1001 values, q 0.001 picks index 1.
    return sorted[static_cast<std::size_t>(q * static_cast<double>(sorted.size() - 1))];
}

// Shared bins for both series: one per whole number, or kBins over the central 99.8 per cent.
struct Bins {
    double low = 0.0;
    double width = 1.0;
    int count = 1;
    // NaN and values below low go to the first bin, and values at or past the end go to the last.
    // Values outside the 0.1 and 99.9 per cent quantiles are therefore counted in the edge bins.
    int of(double value) const {
        const double at = (value - low) / width;
        if (!(at >= 0.0)) {
            return 0;
        }
        return at >= static_cast<double>(count) ? count - 1 : static_cast<int>(at);
    }
};

Bins binsFor(const HistogramPlot& plot) {
    std::vector<double> pooled;
    // Both series are pooled, so the bars and the line share the same bins and can be compared.
    for (const std::vector<double>* series : {&plot.bars, &plot.line}) {
        std::copy_if(series->begin(), series->end(), std::back_inserter(pooled), [](double v) { return std::isfinite(v); });
    }
    std::sort(pooled.begin(), pooled.end());
    Bins bins;
    // With no finite values, the default is a single bin of width 1 starting at 0.
    if (pooled.empty()) {
        return bins;
    }
    const double least = pooled.front();
    const double most = pooled.back();
    // Values from 3 to 9 give low 2.5 and 7 bins, each centred on a whole number.
    if (plot.wholeNumbers && most - least < kMostWholeNumberBins) {
        bins.low = std::floor(least) - 0.5;
        bins.count = static_cast<int>(std::floor(most) - std::floor(least)) + 1;
        return bins;
    }
    double low = quantileOf(pooled, 0.001);
    double high = quantileOf(pooled, 0.999);
    // A spread under 1e-4 of |low| (or 1) gets a fixed window: low 20 and high 20.001 centre on
    // 20.0005 with half-width max(0.5, 1) = 1. The odd bin count then puts the centre inside the
    // middle bin.
    if (high - low <= 1e-4 * std::max(1.0, std::fabs(low))) {
        // All alike but for the file's last digits: a window round them.
        const double half = std::max(0.5, 0.05 * std::fabs(low));
        low = (low + high) / 2;
        high = low;
        low -= half;
        high += half;
    }
    bins.low = low;
    bins.count = kBins;
    bins.width = (high - low) / kBins;
    return bins;
}

// The share of the values in each bin; values that are not finite are left out.
std::vector<double> shares(const std::vector<double>& values, const Bins& bins) {
    // Each finite value adds 1/finite, so a series' shares sum to 1. An empty series stays all
    // zero, since the loop never divides.
    std::vector<double> share(bins.count, 0.0);
    const auto finite = static_cast<double>(std::count_if(values.begin(), values.end(), [](double v) { return std::isfinite(v); }));
    for (const double v : values) {
        if (std::isfinite(v)) {
            share[bins.of(v)] += 1.0 / finite;
        }
    }
    return share;
}

}  // namespace

std::string escapeHtml(const std::string& text) {
    std::string escaped;
    for (const char c : text) {
        switch (c) {
            case '&': escaped += "&amp;"; break;
            case '<': escaped += "&lt;"; break;
            case '>': escaped += "&gt;"; break;
            case '"': escaped += "&quot;"; break;
            default: escaped += c;
        }
    }
    return escaped;
}

std::string histogramSvg(const HistogramPlot& plot) {
    const Bins bins = binsFor(plot);
    const std::vector<double> barShares = shares(plot.bars, bins);
    const std::vector<double> lineShares = shares(plot.line, bins);
    double top = 0.0;
    // The y axis runs to 10 per cent above the largest share of either series, or to 1 when every
    // share is zero.
    for (int b = 0; b < bins.count; ++b) {
        top = std::max({top, barShares[b], lineShares[b]});
    }
    const Scale x{bins.low, bins.low + bins.width * bins.count, kLeft, kLeft + kPlotWidth};
    const Scale y{0.0, top > 0.0 ? top * 1.1 : 1.0, kTop + kPlotHeight, kTop};
    std::string svg = svgStart("histogram of " + plot.xLabel);
    for (int b = 0; b < bins.count; ++b) {
        const double left = x.at(bins.low + bins.width * b);
        const double right = x.at(bins.low + bins.width * (b + 1));
        // Each bar is inset half a unit at the left and narrowed by one unit, which leaves a gap
        // between bars; its width never drops below 0.5.
        svg += "<rect x=\"" + number(left + 0.5) + "\" y=\"" + number(y.at(barShares[b])) + "\" width=\"" +
               number(std::max(0.5, right - left - 1.0)) + "\" height=\"" +
               number(y.at(0.0) - y.at(barShares[b])) + "\" fill=\"" + kBarColour + "\"/>\n";
    }
    if (!plot.line.empty()) {
        std::string steps;
        // The line is a staircase: one flat segment across each bin at that bin's share.
        for (int b = 0; b < bins.count; ++b) {
            const double py = y.at(lineShares[b]);
            steps += number(x.at(bins.low + bins.width * b)) + "," + number(py) + " " +
                     number(x.at(bins.low + bins.width * (b + 1))) + "," + number(py) + " ";
        }
        svg += "<polyline points=\"" + steps + "\" fill=\"none\" stroke=\"" + kLineColour + "\" stroke-width=\"2\"/>\n";
    }
    svg += axes(x, y, plot.xLabel, "share of values", plot.wholeNumbers);
    // The counts in the legend are the full series sizes, including any non-finite values left out
    // of the bins.
    svg += legendEntry(kLeft, plot.barLabel + " (" + std::to_string(plot.bars.size()) + ")", legendBox(kLeft, kBarColour));
    if (!plot.line.empty()) {
        svg += legendEntry(kLeft + 160, plot.lineLabel + " (" + std::to_string(plot.line.size()) + ")",
                           legendLine(kLeft + 160, kLineColour));
    }
    return svg + "</svg>\n";
}

std::string profileSvg(const ProfilePlot& plot) {
    // The x range starts at 0 and reaches at least 1. high, low and mean are read at every index
    // of x, so they must be at least as long as x.
    double right = 1.0;
    double top = 0.0;
    for (std::size_t i = 0; i < plot.x.size(); ++i) {
        right = std::max(right, plot.x[i]);
        top = std::max({top, plot.high[i], plot.mean[i]});
    }
    const Scale x{0.0, right, kLeft, kLeft + kPlotWidth};
    const Scale y{0.0, top > 0.0 ? top * 1.1 : 1.0, kTop + kPlotHeight, kTop};
    std::string band;
    // The band polygon runs along high from left to right, then back along low from right to left,
    // which closes the shape. Negative edges are clamped to the axis at 0.
    for (std::size_t i = 0; i < plot.x.size(); ++i) {
        band += number(x.at(plot.x[i])) + "," + number(y.at(std::max(0.0, plot.high[i]))) + " ";
    }
    // Counts down without wrapping, since the unsigned i is tested before it is decremented.
    for (std::size_t i = plot.x.size(); i-- > 0;) {
        band += number(x.at(plot.x[i])) + "," + number(y.at(std::max(0.0, plot.low[i]))) + " ";
    }
    std::string mean;
    for (std::size_t i = 0; i < plot.x.size(); ++i) {
        mean += number(x.at(plot.x[i])) + "," + number(y.at(plot.mean[i])) + " ";
    }
    std::string svg = svgStart(plot.yLabel + " against " + plot.xLabel);
    svg += "<polygon points=\"" + band + "\" fill=\"" + kBarColour + "\" fill-opacity=\"0.6\"/>\n";
    svg += "<polyline points=\"" + mean + "\" fill=\"none\" stroke=\"" + kLineColour + "\" stroke-width=\"2\"/>\n";
    svg += axes(x, y, plot.xLabel, plot.yLabel);
    svg += legendEntry(kLeft, plot.meanLabel, legendLine(kLeft, kLineColour));
    svg += legendEntry(kLeft + 110, plot.bandLabel, legendBox(kLeft + 110, kBarColour, 0.6));
    return svg + "</svg>\n";
}

const char* typeColour(int32_t type) {
    switch (type) {
        case 1: return "#222222";
        case 2: return "#1f77b4";
        case 3: return "#c0392b";
        case 4: return "#8e44ad";
        case 5: return "#27ae60";
        case 6: return "#e67e22";
        case 7: return "#16a085";
        default: return "#7f7f7f";
    }
}

std::string typeName(int32_t type) {
    switch (type) {
        case 1: return "soma";
        case 2: return "axon";
        case 3: return "basal dendrite";
        case 4: return "apical dendrite";
        default: return "type " + std::to_string(type);
    }
}

// Axes 0, 1 and 2 stand for x, y and z, and the two axes must differ. The line of sight is 3 - h -
// v, so axes 0 and 2 give a view along y.
std::string projectionSvg(const Morphology& cell, int horizontalAxis, int verticalAxis) {
    auto coordinate = [](const Point3& p, int axis) { return axis == 0 ? p.x : (axis == 1 ? p.y : p.z); };
    const char* names[] = {"x", "y", "z"};
    const Point3& centre = cell.soma.centre;
    // The extent starts from the soma's box, so a cell without points still has a non-empty one.
    double left = coordinate(centre, horizontalAxis) - cell.soma.radius;
    double right = coordinate(centre, horizontalAxis) + cell.soma.radius;
    double bottom = coordinate(centre, verticalAxis) - cell.soma.radius;
    double top = coordinate(centre, verticalAxis) + cell.soma.radius;
    for (const Point3& p : cell.position) {
        left = std::min(left, coordinate(p, horizontalAxis));
        right = std::max(right, coordinate(p, horizontalAxis));
        bottom = std::min(bottom, coordinate(p, verticalAxis));
        top = std::max(top, coordinate(p, verticalAxis));
    }
    // Equal scales: the narrower extent is widened about its middle; a margin all round.
    const double span = 1.06 * std::max({right - left, (top - bottom) * kPlotWidth / kPlotHeight, 1e-6});
    const double middleX = (left + right) / 2;
    const double middleY = (bottom + top) / 2;
    const double spanY = span * kPlotHeight / kPlotWidth;
    const Scale x{middleX - span / 2, middleX + span / 2, kLeft, kLeft + kPlotWidth};
    const Scale y{middleY - spanY / 2, middleY + spanY / 2, kTop + kPlotHeight, kTop};

    const CompartmentGeometry g = compartmentGeometry(cell);
    std::map<int32_t, std::string> paths;  // by type: consecutive compartments as one line
    int32_t previous = -1;
    for (int32_t i = 0; i < cell.size(); ++i) {
        // Soma samples and zero-length compartments are not drawn.
        if (cell.isSoma(i) || g.length[i] == 0.0) {
            continue;
        }
        std::string& path = paths[cell.type[i]];
        // A new subpath starts unless this compartment continues the one drawn just before it
        // within the same type. previous < 0 is tested before cell.type[previous] is read.
        if (cell.parent[i] != previous || previous < 0 || cell.type[previous] != cell.type[i]) {
            path.append("M").append(number(x.at(coordinate(g.start[i], horizontalAxis))));
            path.append(" ").append(number(y.at(coordinate(g.start[i], verticalAxis))));
        }
        path.append("L").append(number(x.at(coordinate(cell.position[i], horizontalAxis))));
        path.append(" ").append(number(y.at(coordinate(cell.position[i], verticalAxis))));
        previous = i;
    }
    std::string svg = svgStart("the cell " + cell.name + " seen along " + names[3 - horizontalAxis - verticalAxis]);
    for (const auto& [type, path] : paths) {
        svg += "<path d=\"" + path + "\" fill=\"none\" stroke=\"" + typeColour(type) +
               "\" stroke-width=\"0.8\" stroke-linejoin=\"round\"/>\n";
    }
    // The soma's radius is scaled to the page, with a floor of 2 units so that it stays visible.
    if (cell.soma.shape != SomaShape::None) {
        svg += "<circle cx=\"" + number(x.at(coordinate(centre, horizontalAxis))) + "\" cy=\"" +
               number(y.at(coordinate(centre, verticalAxis))) + "\" r=\"" +
               number(std::max(2.0, cell.soma.radius / span * kPlotWidth)) + "\" fill=\"" + typeColour(kSomaType) +
               "\"/>\n";
    }
    svg += axes(x, y, std::string(names[horizontalAxis]) + " (µm)", std::string(names[verticalAxis]) + " (µm)");
    double legendX = kLeft;
    // std::map orders the types by number, so the legend lists them in that order, 120 units
    // apart.
    for (const auto& [type, path] : paths) {
        svg += legendEntry(legendX, typeName(type), legendLine(legendX, typeColour(type)));
        legendX += 120;
    }
    return svg + "</svg>\n";
}

}  // namespace arborist
