/*
 * Derives every path a population cell writes from its number and the recipe, and maps names found
 * in the folder back to cell numbers. cellFiles joins the folder prefix with the zero-padded stem;
 * cellOfFileName reads the digits back and accepts only names that this padding could have
 * produced.
 */
#include "population/cell_files.h"

#include "mesh_formats/obj_writer.h"
#include "output/output_files.h"
#include "output/output_format.h"
#include "output/output_paths.h"

#include <cstdio>

namespace arborist {

namespace {

// Caps the digits read so that cell * 10 + digit stays far inside int64_t; a name with more digits
// stops at the cap on a digit and is then rejected.
constexpr int64_t kLargestCell = int64_t{1} << 40;

std::string cellStem(int64_t cell) {
    char stem[32];
    std::snprintf(stem, sizeof stem, "cell_%05lld", static_cast<long long>(cell));
    return stem;
}

}  // namespace

std::string folderPrefix(const std::string& folder) {
    return folder.ends_with('/') ? folder : folder + "/";
}

CellFiles cellFiles(const CellRecipe& recipe, const std::string& folder, int64_t cell) {
    const std::string stem = folderPrefix(folder) + cellStem(cell);
    CellFiles files;
    // The run writes every file complete or absent itself, under the cell's own names (an
    // OBJ file names its material library inside, which must be the cell's).
    if (recipe.format == OutputFormat::PovBlobSet) {
        // For cell 17 and extension ".pov", base is "cell_00017_.pov" under the folder; it is also
        // the run's -o path, and the manifest lists the set as "cell_00017_[0-7].pov".
        const std::string base = stem + "_" + recipe.extension;
        for (int index = 0; index < kBlobSetFiles; ++index) {
            files.outputs.push_back(withDigitBeforeExtension(base, index));
        }
        files.runOutputPath = base;
        files.listedName = cellStem(cell) + "_[0-7]" + recipe.extension;
    } else {
        files.outputs.push_back(stem + recipe.extension);
        if (recipe.format == OutputFormat::WavefrontObj) {
            files.outputs.push_back(materialLibraryPath(files.outputs[0]));
        }
        files.runOutputPath = files.outputs[0];
        files.listedName = cellStem(cell) + recipe.extension;
    }
    if (recipe.mutates) {
        files.mutation = stem + ".mutation.ls";
    }
    files.log = stem + ".log";
    return files;
}

int64_t cellOfFileName(const std::string& name) {
    if (!name.starts_with("cell_")) {
        return 0;
    }
    int64_t cell = 0;
    std::size_t at = 5;
    for (; at < name.size() && name[at] >= '0' && name[at] <= '9' && cell < kLargestCell; ++at) {
        cell = cell * 10 + (name[at] - '0');
    }
    const bool nameEnds = at == name.size() || name[at] == '.' || name[at] == '_';
    // at >= 10 demands at least five digits after "cell_", as %05lld writes them: "cell_123.log"
    // gives 0, "cell_00017_3.pov" stops at '_' and gives 17.
    return at >= 10 && nameEnds ? cell : 0;
}

}  // namespace arborist
