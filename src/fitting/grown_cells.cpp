#include "fitting/grown_cells.h"

#include "driver/console.h"
#include "driver/options.h"
#include "driver/run.h"

#include <cstdio>
#include <string>
#include <fcntl.h>
#include <stdexcept>
#include <unistd.h>

namespace arborist {

namespace {

// What a run prints on standard output (its banner, the files it writes, a fatal error)
// goes to a scratch file while it lasts: standard output may be carrying the fitted file.
class CapturedStandardOutput {
public:
    CapturedStandardOutput() : file_(std::tmpfile()) {
        std::fflush(stdout);
        saved_ = ::dup(STDOUT_FILENO);
        if (saved_ >= 0 && file_ != nullptr) {
            ::dup2(::fileno(file_), STDOUT_FILENO);
        }
    }
    ~CapturedStandardOutput() {
        restore();
        if (file_ != nullptr) {
            std::fclose(file_);
        }
    }
    CapturedStandardOutput(const CapturedStandardOutput&) = delete;
    CapturedStandardOutput& operator=(const CapturedStandardOutput&) = delete;

    // What the run printed after "Error: ", or nothing.
    std::string error() {
        restore();
        std::string text;
        if (file_ != nullptr) {
            std::rewind(file_);
            char chunk[4096];
            for (std::size_t read; (read = std::fread(chunk, 1, sizeof chunk, file_)) > 0;) {
                text.append(chunk, read);
            }
        }
        const std::size_t at = text.rfind("Error: ");
        if (at == std::string::npos) {
            return "";
        }
        const std::size_t end = text.find('\n', at);
        return text.substr(at + 7, end == std::string::npos ? std::string::npos : end - at - 7);
    }

private:
    void restore() {
        std::fflush(stdout);
        if (saved_ >= 0) {
            ::dup2(saved_, STDOUT_FILENO);
            ::close(saved_);
            saved_ = -1;
        }
    }
    std::FILE* file_ = nullptr;
    int saved_ = -1;
};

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
