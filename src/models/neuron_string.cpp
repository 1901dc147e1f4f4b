/*
 * Builds the whole neuron L-string. It first checks that every parameter the model will draw was
 * given, then draws the soma diameter and writes the soma. Next, for each type from
 * kFirstGrownType to parameterTable.maxType, it draws a tree count and grows that many trees,
 * passing each stem to the Burke-Marks grower or to the Hillman/Tamori grower. build.type is set
 * before each type's draws so that error messages can name the type. The text is terminated at the
 * end and the soma diameter is returned.
 */
#include "models/neuron_string.h"

#include "distributions/parameter_table.h"
#include "distributions/random.h"
#include "distributions/variates.h"
#include "driver/run_settings.h"
#include "driver/working_buffers.h"
#include "models/burke_model.h"
#include "models/hillman_model.h"
#include "models/model_draws.h"
#include "models/required_parameters.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

namespace arborist {

namespace {

// Each ring turns to its own plane, steps out to the soma's radius and draws an octagon.
constexpr const char* kSomaRingOpenings[] = {
    "[+(22.5)z(",
    "[>(45)+(22.5)z(",
    "[>(90)+(22.5)z(",
    "[>(135)+(22.5)z(",
    "[>(90)+(45)>(-90)+(22.5)z(",
    "[>(90)+(90)>(-90)+(22.5)z(",
    "[>(90)+(135)>(-90)+(22.5)z(",
    "[+(135)>(90)+(22.5)z(",
    "[+(45)>(90)+(22.5)z(",
};
// Written after each ring's radius; the closing "]" ends the bracket that the ring's opening
// began.
constexpr char kSomaRingClosing[] = ")+(112.5)F+F+F+F+F+F+F+F]";

constexpr int kSomaColour = 2;
// More trees than any string could hold; keeps the count within range.
constexpr double kMostTrees = 1e18;

// The stem count of a type: N_STEMS truncated towards zero, at least one tree.
int64_t drawTreeCount(int type) {
    // For example, an N_STEMS draw of 2.7 gives two trees, and any draw below 1 gives one tree
    // after the message.
    const double trees = std::trunc(drawParameter(Parameter::NStems, type));
    if (!(trees >= 1.0)) {
        std::fputs("ERROR:NrTree==0!!!\n", stderr);
        return 1;
    }
    return static_cast<int64_t>(std::min(trees, kMostTrees));
}

void growTree(NeuronBuild& build, GrowthModel model, int type, double somaDiameter) {
    // The tree's colour is type + 1, so type 3 is written as c(4).
    appendText(build, "c(");
    appendInteger(build, type + 1);
    appendText(build, ")");
    const double elevation = drawParameter(Parameter::TreeElev, type);
    const double azimuth = drawParameter(Parameter::TreeAzim, type);
    appendText(build, "[");
    appendCommand(build, ">(", azimuth, 2);
    appendCommand(build, "+(", elevation, 2);
    // For example, a soma diameter of 20 gives a step of 9.24.
    appendCommand(build, "z(", somaDiameter * 0.924 / 2.0, 2);  // out to the soma's surface
    const double stemDiameter = drawParameter(Parameter::StemDiameter, type);
    // A zero stem diameter is rejected here, because the growers divide by the diameter.
    if (stemDiameter == 0.0) {
        unusableValue(Parameter::StemDiameter, stemDiameter, type);
    }
    // Each grower writes up to and including the "]" that ends the branch opened by the "[" above.
    if (model == GrowthModel::BurkeMarks) {
        growBurkeSegment(build, type, stemDiameter);
    } else {
        growHillmanSegment(build, model, type, stemDiameter);
    }
}

}  // namespace

void seedGrowthModels(uint32_t seed) {
    seedRandom(seed);
    resetVariates();  // a deviate held back from earlier draws would break reproducibility
    // Clearing these flags lets the model reader record only what its own file gives.
    clearGivenFlags();
}

void writeSomaText(NeuronBuild& build, double somaDiameter) {
    // Moving the cursor back to the start makes the soma replace any text the buffer already held.
    build.cursor = build.begin;
    appendText(build, "c(");
    appendInteger(build, kSomaColour);
    appendText(build, ")[?(0.1)'(");
    // For example, a soma diameter of 20 gives a thickness of 7.65.
    appendFixed(build, somaDiameter * 0.3827, 2);
    appendText(build, ")");
    // The soma has nine rings, each drawn at radius somaDiameter / 2.
    for (const char* opening : kSomaRingOpenings) {
        appendText(build, opening, std::char_traits<char>::length(opening));
        appendFixed(build, somaDiameter / 2.0, 2);
        appendText(build, kSomaRingClosing);
    }
    appendText(build, "]");
}

double buildNeuronString(GrowthModel model, NeuronBuild& build) {
    requireModelParameters(model);
    build.type = -1;
    // SOMADIAM is drawn once, from its single record, before any tree is grown.
    const double somaDiameter = drawParameter(Parameter::SomaDiam, 0);
    writeSomaText(build, somaDiameter);
    // Types below kFirstGrownType grow no trees.
    for (int type = kFirstGrownType; type <= parameterTable.maxType; ++type) {
        build.type = type;
        const int64_t trees = drawTreeCount(type);
        for (int64_t tree = 0; tree < trees; ++tree) {
            growTree(build, model, type, somaDiameter);
        }
    }
    // Ends the run if the text overran the buffer; the returned length is not needed here.
    finishNeuronBuild(build);
    return somaDiameter;
}

double buildNeuronString(GrowthModel model) {
    NeuronBuild build;
    startNeuronBuild(build, workingBuffers.lString, runSettings.stringSize);
    return buildNeuronString(model, build);
}

}  // namespace arborist
