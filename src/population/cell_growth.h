// One cell of a population, grown in this process: exactly the arborist run with the
// cell's seed, its console text in the cell's log and its files written whole under the
// cell's names. Whatever the run does, the next cell starts from a clean process state.
#pragma once

#include "population/cell_recipe.h"

#include <cstdint>
#include <string>

namespace arborist {

struct CellResult {
    int64_t cell = 0;
    bool ok = false;
    double seconds = 0;
    int64_t compartments = -1;  // lines of the neuron morphology file; -1 for other formats
    int64_t objects = 0;
    int64_t bytes = 0;          // of the output file(s)
    std::string message;        // why the cell failed
};

CellResult growCell(const CellRecipe& recipe, const std::string& folder, int64_t cell, int64_t seed);

// Removes the files of a cell that has not grown: its temporaries (its log's too), and its
// output and mutation files of an earlier run, which the manifest no longer vouches for.
void removeCellOutputs(const CellRecipe& recipe, const std::string& folder, int64_t cell);

// The "#" lines that open a cell's neuron morphology file: program and version, the
// command that grows the same cell, the model, the seed, the input file and its SHA-256.
std::string provenanceLines(const CellRecipe& recipe, int64_t cell, int64_t seed);

}  // namespace arborist
