// Plots as inline SVG, for reports that a browser shows without any script or network:
// histograms, a profile with its spread, and a neuron drawn in projection.
#pragma once

#include "morphometry/morphology.h"

#include <string>
#include <vector>

namespace arborist {

// The measured values as bars and, when given, the expected values as a line over them,
// both as the share of their values in each bin, on shared bins. Whole numbers (counts)
// get one bin per number.
struct HistogramPlot {
    std::vector<double> bars;
    std::vector<double> line;
    std::string xLabel;
    bool wholeNumbers = false;
    std::string barLabel = "measured";
    std::string lineLabel = "expected";
};
std::string histogramSvg(const HistogramPlot& plot);

// A mean curve with a band from low to high around it.
struct ProfilePlot {
    std::vector<double> x;
    std::vector<double> mean;
    std::vector<double> low;
    std::vector<double> high;
    std::string xLabel;
    std::string yLabel;
    std::string meanLabel = "mean";
    std::string bandLabel = "mean ± standard deviation";
};
std::string profileSvg(const ProfilePlot& plot);

// The cell's compartments projected onto two axes (0 x, 1 y, 2 z), coloured by type, with
// the soma as a circle and equal scales on both axes.
std::string projectionSvg(const Morphology& cell, int horizontalAxis, int verticalAxis);

// The colour that the projections give a neurite type, and its name.
const char* typeColour(int32_t type);
std::string typeName(int32_t type);

// Text made safe for HTML and SVG.
std::string escapeHtml(const std::string& text);

}  // namespace arborist
