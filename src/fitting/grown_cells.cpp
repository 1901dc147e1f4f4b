#include "fitting/grown_cells.h"

#include "driver/console.h"
#include "driver/options.h"
#include "driver/run.h"
#include "fitting/captured_standard_output.h"

#include <stdexcept>
#include <string>

namespace arborist {

namespace {

// One run of arborist in this process, its stages as the program takes them.
void growCell(const std::string& parameterFile, GrowthModel model, int64_t seed, const std::string& path) {
    std::vector<std::string> words{"arborist", growthModelOption(model), "-T", "-q", "-s", std::to_string(seed),
                                   "-o",       path,               parameterFile};
    std::vector<char*> pointers;
    for (std::string& word : words) {
        pointers.push_back(word.data());
    }
    pointers.push_back(nullptr);
    resetProcessState();
    setScannerArguments(static_cast<int>(words.size()), pointers.data());
    setOptionString(kOptionString);
    CapturedStandardOutput captured;
    try {
        const ModelSelectors models = readRunOptions();
        runGrowthModelRoad(models);
        writeOutput();
    } catch (const FatalError&) {
        const std::string error = captured.error();
        resetProcessState();
        throw std::runtime_error("arborist could not grow cell " + std::to_string(seed) + " from " + parameterFile +
                                 (error.empty() ? std::string() : ": " + error));
    }
    resetProcessState();
}

}  // namespace

std::vector<std::string> growCells(const std::string& parameterFile, GrowthModel model, int64_t first, int64_t count,
                                   const std::string& folder) {
    std::vector<std::string> paths;
    for (int64_t seed = first; seed < first + count; ++seed) {
        paths.push_back(folder + "/cell_" + std::to_string(seed) + ".swc");
        growCell(parameterFile, model, seed, paths.back());
    }
    return paths;
}

}  // namespace arborist
