// The command line of arborist-population:
//   arborist-population -n N [--first K] [--seed S] [-j J] [-q] --out DIR [--] ARBORIST-ARGUMENTS...
//   arborist-population --merge DIR
//   arborist-population --help | --version
#pragma once

#include "population/population.h"

#include <string>

namespace arborist {

struct PopulationCommand {
    enum class Kind { Grow, Merge, Help, Version };
    Kind kind = Kind::Grow;
    PopulationRequest request;
    std::string mergeFolder;
};

// Reads the command line. The population's options come first; the arborist arguments
// start after "--" or at the first word that is not one of them. Throws PopulationError.
PopulationCommand readPopulationCommandLine(int argumentCount, char** argumentVector);

// The whole program. Returns its exit status: 0; 1 for a bad request, a failed cell, or
// cells missing after a merge; 128 plus the signal that stopped it.
int runPopulationProgram(int argumentCount, char** argumentVector);

}  // namespace arborist
