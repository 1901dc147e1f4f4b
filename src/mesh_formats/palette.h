// The colours of the colour numbers, one palette for every triangle format and the picture,
// the same as col_0 .. col_15 of examples/arborist.inc (the POV-Ray scenes). A neuron draws
// its soma in 2 and a tree of type t in t + 1; the ground plane is 1.
#pragma once

#include <cstdint>
#include <string>

namespace arborist {

// Linear red, green and blue from 0 to 1 (the scenes render with assumed_gamma 1).
struct PaletteColour {
    float red = 0.0f;
    float green = 0.0f;
    float blue = 0.0f;
};

constexpr int kPaletteSize = 16;
extern const PaletteColour kPalette[kPaletteSize];

// The palette entry of a colour number: the number modulo 16, and a negative number's
// remainder counted up into 0..15 (-3 gives 13).
int paletteIndexOf(int16_t colour);

// The material name of a palette entry, as the scenes name it: "col_2".
std::string materialName(int paletteIndex);

// The 8-bit sRGB value that shows a linear intensity (clamped to 0..1): the value whose
// interval of the sRGB curve holds it.
uint8_t srgbByte(float linear);

}  // namespace arborist
