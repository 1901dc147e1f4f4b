#include "mesh_formats/palette.h"

#include <algorithm>
#include <array>

namespace arborist {

const PaletteColour kPalette[kPaletteSize] = {
    {0.5f, 0.5f, 0.5f},   {0.75f, 0.72f, 0.65f}, {0.1f, 0.28f, 0.05f}, {0.85f, 0.7f, 0.25f},
    {0.25f, 0.45f, 0.8f}, {0.75f, 0.3f, 0.55f},  {0.4f, 0.4f, 0.8f},   {0.8f, 0.4f, 0.8f},
    {0.2f, 0.5f, 0.2f},   {0.2f, 0.5f, 0.5f},    {0.2f, 0.2f, 0.5f},   {0.5f, 0.2f, 0.5f},
    {0.6f, 0.2f, 0.2f},   {0.5f, 0.5f, 0.5f},    {0.7f, 0.7f, 0.7f},   {0.9f, 0.9f, 0.9f},
};

int paletteIndexOf(int16_t colour) {
    return (colour % kPaletteSize + kPaletteSize) % kPaletteSize;
}

std::string materialName(int paletteIndex) {
    return "col_" + std::to_string(paletteIndex);
}

namespace {

// The fifth root by Newton's method, from above: the same bits on every machine, as the
// library's pow need not give.
constexpr double fifthRoot(double value) {
    double root = 1.0;
    for (int step = 0; step < 64; ++step) {
        const double fourth = root * root * root * root;
        root -= (fourth * root - value) / (5.0 * fourth);
    }
    return root;
}

// The linear intensity of an sRGB value from 0 to 1: ((c + 0.055) / 1.055) to the power
// 2.4, which is t squared times the fifth root of t squared.
constexpr double linearOfSrgb(double encoded) {
    if (encoded <= 0.04045) {
        return encoded / 12.92;
    }
    const double t = (encoded + 0.055) / 1.055;
    return t * t * fifthRoot(t * t);
}

// Threshold v - 1 is where the 8-bit value v begins: the linear value of v - 0.5.
constexpr std::array<float, 255> makeThresholds() {
    std::array<float, 255> thresholds{};
    for (int value = 1; value <= 255; ++value) {
        thresholds[static_cast<std::size_t>(value - 1)] =
            static_cast<float>(linearOfSrgb((value - 0.5) / 255.0));
    }
    return thresholds;
}

constexpr std::array<float, 255> kSrgbThresholds = makeThresholds();

}  // namespace

uint8_t srgbByte(float linear) {
    const auto above = std::upper_bound(kSrgbThresholds.begin(), kSrgbThresholds.end(), linear);
    return static_cast<uint8_t>(above - kSrgbThresholds.begin());
}

}  // namespace arborist
