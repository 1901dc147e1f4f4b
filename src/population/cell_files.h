// The names of a population's files in its folder. Cell 17 is "cell_00017" (five digits at
// least): its output "cell_00017.swc" (the extension of the single run's output), or the
// blob set "cell_00017_0.pov" .. "cell_00017_7.pov", or an OBJ file with its material
// library "cell_00017.mtl"; its mutated rules "cell_00017.mutation.ls"; its console text
// "cell_00017.log".
#pragma once

#include "population/cell_recipe.h"

#include <cstdint>
#include <string>
#include <vector>

namespace arborist {

struct CellFiles {
    std::vector<std::string> outputs;  // paths: the output file, or the eight of a blob set
    std::string mutation;              // path of the mutated rules; empty when the cell has none
    std::string log;                   // path of the console text
    std::string runOutputPath;         // the -o path of the cell's run
    std::string listedName;            // the output as the manifest names it
};

CellFiles cellFiles(const CellRecipe& recipe, const std::string& folder, int64_t cell);

// The cell number that a file name of a population belongs to ("cell_00017.log" and
// "cell_00017_3.pov" give 17); 0 for other names.
int64_t cellOfFileName(const std::string& name);

// The folder as a prefix for names in it: "out" and "out/" give "out/".
std::string folderPrefix(const std::string& folder);

}  // namespace arborist
