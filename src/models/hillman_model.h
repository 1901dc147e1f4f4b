// The Hillman and Tamori models: a branch is a chain of segments of drawn path length
// that tapers per segment and bifurcates after Rall's power law while its diameter is at
// least a drawn threshold. The two differ only in the angles of the daughters.
#pragma once

#include "distributions/parameter_table.h"
#include "models/growth_model.h"
#include "models/neuron_build.h"

#include <cstdint>
#include <cstdio>
#include <span>

namespace arborist {

// The 20 names that a -H or -Y parameter file may use.
std::span<const Parameter> hillmanParameters();

// Presets PK to the constant 1.0 for every type, then reads the open file to its end.
void readHillmanParameters(std::FILE* file);

// Appends a segment of the given diameter and everything that grows from it, up to and
// including the "]" of the terminal segment that ends its branch. model is Hillman or Tamori.
// Iterative: branch depth is limited only by the string.
void growHillmanSegment(NeuronBuild& build, GrowthModel model, int type, double diameter);

// Appends the last segment of a branch and the "]" that ends it.
void growTerminalSegment(NeuronBuild& build, int type, double diameter);

// Appends the text that draws a stretch of the given length: the compartment text, or,
// when CONTRACTION is given for the type, a zigzag of FRAGMENTATION pieces. The caller
// writes the length after it.
void contractionText(NeuronBuild& build, int type, double length);

// The zigzag of a stretch drawn with CONTRACTION and FRAGMENTATION: n = FRAGMENTATION - 1
// (at least 1), a half piece of length L / (2n) at either end and fullPieces pieces of
// length L / n between them; the first piece turns by arccos(CONTRACTION) degrees to the side.
struct Zigzag {
    double n = 1.0;
    int64_t fullPieces = 0;
};
Zigzag zigzagOf(double fragmentation);
double zigzagAngle(double contraction, double side);

struct DaughterAngles {
    double first = 0.0;   // the bracketed daughter's turn
    double second = 0.0;  // the continuing daughter's turn
};

// Hillman: a total angle drawn from BIFAMPLITUDE, split at random, both turns negated half the time.
DaughterAngles hillmanAngles(int type);

// Tamori: from the daughter ratio k and Rall's exponent r, with one draw for the power
// between 1 and r and one for the side; the daughters always turn to opposite sides.
DaughterAngles tamoriAngles(double ratio, double rallPower);

}  // namespace arborist
