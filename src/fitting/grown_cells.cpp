#include "fitting/grown_cells.h"

#include "driver/console.h"
#include "driver/options.h"
#include "driver/run.h"

#include <cstdio>
#include <fcntl.h>
#include <stdexcept>
#include <unistd.h>

namespace arborist {

namespace {

// What a run prints on standard output (its banner, the files it writes) goes nowhere
// while it lasts: standard output may be carrying the fitted file.
class QuietStandardOutput {
public:
    QuietStandardOutput() {
        std::fflush(stdout);
        saved_ = ::dup(STDOUT_FILENO);
        const int nowhere = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
        if (saved_ >= 0 && nowhere >= 0) {
            ::dup2(nowhere, STDOUT_FILENO);
        }
        if (nowhere >= 0) {
            ::close(nowhere);
        }
    }
    ~QuietStandardOutput() {
        std::fflush(stdout);
        if (saved_ >= 0) {
            ::dup2(saved_, STDOUT_FILENO);
            ::close(saved_);
        }
    }
    QuietStandardOutput(const QuietStandardOutput&) = delete;
    QuietStandardOutput& operator=(const QuietStandardOutput&) = delete;

private:
    int saved_ = -1;
};

const char* modelOption(GrowthModel model) {
    switch (model) {
        case GrowthModel::BurkeMarks: return "-M";
        case GrowthModel::Hillman: return "-H";
        case GrowthModel::Tamori: return "-Y";
    }
    return "-M";
}

// One run of arborist in this process, its stages as the program takes them.
void growCell(const std::string& parameterFile, GrowthModel model, int64_t seed, const std::string& path) {
    std::vector<std::string> words{"arborist", modelOption(model), "-T", "-q", "-s", std::to_string(seed),
                                   "-o",       path,               parameterFile};
    std::vector<char*> pointers;
    for (std::string& word : words) {
        pointers.push_back(word.data());
    }
    pointers.push_back(nullptr);
    resetProcessState();
    setScannerArguments(static_cast<int>(words.size()), pointers.data());
    setOptionString(kOptionString);
    try {
        const QuietStandardOutput quiet;
        const ModelSelectors models = readRunOptions();
        runGrowthModelRoad(models);
        writeOutput();
    } catch (const FatalError&) {
        resetProcessState();
        throw std::runtime_error("arborist could not grow cell " + std::to_string(seed) + " from " + parameterFile);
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
