// The run from start to exit: banner, options, one of the two roads to an
// L-string, and the tail that turns it into output.
#pragma once

#include "models/growth_model.h"
#include "turtle/walk.h"

namespace arborist {

struct ModelSelectors {
    bool burke = false;    // -M
    bool hillman = false;  // -H
    bool tamori = false;   // -Y
    bool any() const { return burke || hillman || tamori; }
};

// Queries every option, in the run's fixed order, into runSettings; seeds the generator
// (on the ls road with -s last); checks that the folder of -o exists.
ModelSelectors readRunOptions();

// The stages of the run after the options, in process (for the fuzz targets): the
// growth-model road and the ls road each leave the L-string in the working buffer;
// writeOutput walks it into the output file(s), adds the ground plane with -g and closes.
// The growth-model road is its two halves: the chosen model's reader reads the parameter
// file, then the model builds the neuron.
void runGrowthModelRoad(const ModelSelectors& models);
GrowthModel readGrowthModelParameters(const ModelSelectors& models);
void buildNeuron(GrowthModel model);
void runLsRoad();
WalkOutcome writeOutput();

// The whole run in process, from the banner to the final line feed; a fatal error ends it
// with FatalError. Returns how the walk ended (nothing walked for help or the version).
WalkOutcome runArguments(int argumentCount, char** argumentVector);

// The whole run. Returns the process exit status: 0, or 1 after a fatal error.
int runProgram(int argumentCount, char** argumentVector);

// Puts every process-wide record back to its state at program start, so that
// tests and fuzz targets can run stages again in one process.
void resetProcessState();

}  // namespace arborist
