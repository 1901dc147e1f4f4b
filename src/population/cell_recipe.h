// What every cell of a population shares, learnt by checking the arborist arguments once
// before any cell grows: the run's road and model, its output format and the extension of
// its output file, and the input file with its SHA-256.
#pragma once

#include "output/output_format.h"

#include <cstdint>
#include <string>
#include <vector>

namespace arborist {

struct CellRecipe {
    std::vector<std::string> arguments;  // arborist's, as given
    std::string model;                   // "Burke-Marks", "Hillman", "Tamori" or "L-system"
    std::string inputFile;               // the parameter file, or the ls file with ".ls", as opened
    std::string inputSha256;
    OutputFormat format = OutputFormat::Vol;
    std::string extension;  // of the output file the single run writes: ".swc", ".vol", the -o path's
    bool mutates = false;   // -u on the ls road: each cell saves its mutated rules too
};

// Checks the arguments as arborist reads them in the run of the first cell's seed: the
// options, the input file (read by the model's reader or the ls reader) and the base
// element of -X. Nothing is grown or written. The run's warnings go to standard error;
// what arborist would refuse throws PopulationError with arborist's own message, and so
// does -s (each cell's seed comes from the population).
CellRecipe checkArboristArguments(const std::vector<std::string>& arguments, int64_t firstSeed);

// The extension of a path's file name, its dot included; empty when the name has none (a
// dot that starts the name does not begin an extension).
std::string extensionOf(const std::string& path);

}  // namespace arborist
