// A population: cells K .. K+N-1 of one arborist run, cell i being exactly the run
// "arborist -s (S+i-1) ARGUMENTS..." with its output written as DIR/cell_0000i.<ext>, its
// console text as DIR/cell_0000i.log and a row in DIR's manifest. The cells grow in J
// worker processes, in process; a run again with the same request grows only the cells
// that its manifest does not show done. This is the interface for programs that grow
// cells with this machinery; arborist-population is a thin command line over it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace arborist {

// The cells' seeds are whole numbers up to this one, where each still has a float of its own.
constexpr int64_t kLargestCellSeed = 16777216;

struct PopulationRequest {
    int64_t count = 0;    // N
    int64_t first = 1;    // K
    bool slice = false;   // the cells are a slice of a population: its rows go to a manifest of its own
    int64_t seed = 1;     // S
    int jobs = 0;         // J; 0: one worker for each core this process may use
    bool quiet = false;   // no progress line
    std::string folder;   // DIR
    std::vector<std::string> arboristArguments;
};

// What one growPopulation did (the measures of a population of cells are validation's
// PopulationSummary).
struct PopulationRunSummary {
    int64_t cells = 0;   // N
    int64_t kept = 0;    // done by an earlier run, not grown again
    int64_t grown = 0;   // grown now
    int64_t failed = 0;  // failed now
    int stopSignal = 0;  // the signal that stopped the run before every cell was done; 0 if none
    std::string manifest;  // the path of the manifest that has the rows
    int progressWriteError = 0;  // why the progress line could not be written; 0 if it could
};

// Grows the population. Bad requests throw PopulationError before any cell is grown:
// numbers out of range, arguments that arborist refuses (with its message), a folder that
// cannot be made, a manifest in the folder of another population. Ctrl-C or a kill stop
// it with every finished cell in the manifest and no cell file half written.
PopulationRunSummary growPopulation(const PopulationRequest& request);

struct MergeSummary {
    int64_t cells = 0;
    int64_t failed = 0;
    std::vector<std::string> merged;  // the manifests joined, by name
    std::string missing;              // the cells without a row between the first and the last, in words
};

// Joins the manifest and the slices' manifests of a folder into its "manifest.csv" and
// removes the slices' manifests. Throws PopulationError when there is no manifest, or
// when they are of different populations.
MergeSummary mergeManifests(const std::string& folder);

// The number of cores this process may run on.
int availableCores();

}  // namespace arborist
