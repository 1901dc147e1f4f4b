/*
 * Grows one population cell by running the arborist driver in this process, with -s and -o words
 * ahead of the recipe's own arguments. Its console text is captured and written as the cell's log.
 * resetProcessState brackets each run, so option, output and file state does not pass from one
 * cell to the next. A failed cell has its output and mutation files unlinked and its counts
 * zeroed; a grown one gets the summed sizes of its output files. provenanceLines builds the "#"
 * header of a neuron morphology archive.
 */
#include "population/cell_growth.h"

#include "driver/console.h"
#include "driver/console_capture.h"
#include "driver/help.h"
#include "driver/run.h"
#include "output/output_files.h"
#include "output/output_paths.h"
#include "population/argument_words.h"
#include "population/cell_files.h"
#include "population/population_error.h"
#include "population/population_version.h"
#include "population/whole_files.h"

#include <chrono>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace arborist {

namespace {

using Clock = std::chrono::steady_clock;

// Every file the cell's run writes, by final path.
std::vector<std::string> writtenFiles(const CellFiles& files) {
    // The log is not among these, so removeCellOutputs leaves a failed cell's log in place to show
    // why it failed.
    std::vector<std::string> written = files.outputs;
    if (!files.mutation.empty()) {
        written.push_back(files.mutation);
    }
    return written;
}

// The arborist run with the cell's seed, writing the cell's files.
void runCell(const CellRecipe& recipe, const CellFiles& files, int64_t cell, int64_t seed, CellResult& result) {
    resetProcessState();
    // cellFiles leaves the mutation path empty when the recipe does not mutate.
    runFileOverrides.mutationPath = files.mutation;
    if (recipe.format == OutputFormat::SouthamptonArchive) {
        runFileOverrides.leadingText = provenanceLines(recipe, cell, seed);
    }
    // checkArboristArguments refuses -s among the recipe's arguments, so this seed is the only one
    // the run sees.
    std::vector<std::string> words{kProgramName, "-s", std::to_string(seed), "-o", files.runOutputPath};
    words.insert(words.end(), recipe.arguments.begin(), recipe.arguments.end());
    ArgumentWords arguments(std::move(words));
    try {
        // ok is set only once runArguments returns; a FatalError leaves it false and keeps the
        // run's message.
        const WalkOutcome outcome = runArguments(arguments.count(), arguments.vector());
        result.ok = true;
        result.objects = outputState.objectCount;
        if (recipe.format == OutputFormat::SouthamptonArchive) {
            result.compartments = outcome.compartmentLines;
        }
    } catch (const FatalError& failure) {
        result.message = failure.message;
    }
    resetProcessState();  // discards the files a failed run left open
}

int64_t bytesOf(const std::vector<std::string>& paths) {
    int64_t bytes = 0;
    for (const std::string& path : paths) {
        struct stat status {};
        // A path that cannot be stat'ed, such as a file the run did not write, adds nothing
        // instead of failing.
        if (::stat(path.c_str(), &status) == 0) {
            bytes += status.st_size;
        }
    }
    return bytes;
}

}  // namespace

std::string provenanceLines(const CellRecipe& recipe, int64_t cell, int64_t seed) {
    std::vector<std::string> command{kProgramName, "-s", std::to_string(seed)};
    command.insert(command.end(), recipe.arguments.begin(), recipe.arguments.end());
    const bool lsRoad = recipe.model == "L-system";
    // The line after the seed names the input as an ls file for the L-system model and as a
    // parameter file for the growth models.
    return std::string("# ") + kPopulationProgramName + " " + kProgramVersion + ", cell " +
           std::to_string(cell) + ": " + shellWords(command) + "\n" +
           "# model: " + recipe.model + "\n" +
           "# seed: " + std::to_string(seed) + "\n" +
           (lsRoad ? "# ls file: " : "# parameter file: ") + shellWords({recipe.inputFile}) + "\n" +
           "# sha256: " + recipe.inputSha256 + "\n";
}

CellResult growCell(const CellRecipe& recipe, const std::string& folder, int64_t cell, int64_t seed) {
    const auto start = Clock::now();
    const CellFiles files = cellFiles(recipe, folder, cell);
    CellResult result;
    result.cell = cell;
    {
        ConsoleCapture capture;
        runCell(recipe, files, cell, seed, result);
        try {
            // The log is written while the capture is still open; a failure to write it turns a
            // grown cell into a failed one.
            writeWholeFile(files.log, capture.text());
        } catch (const PopulationError& error) {
            if (result.ok) {
                result.ok = false;
                result.message = error.what();  // a cell that failed keeps the run's message
            }
        }
    }
    if (result.ok) {
        result.bytes = bytesOf(files.outputs);
    } else {
        // Removes by the recipe's names rather than by what the run wrote, so files of an earlier
        // run under the same names go too.
        removeCellOutputs(recipe, folder, cell);
        result.objects = 0;
        result.compartments = -1;
        result.bytes = 0;
    }
    // The time covers the run, the log and any cleanup.
    result.seconds = std::chrono::duration<double>(Clock::now() - start).count();
    return result;
}

void removeCellOutputs(const CellRecipe& recipe, const std::string& folder, int64_t cell) {
    for (const std::string& path : writtenFiles(cellFiles(recipe, folder, cell))) {
        ::unlink(path.c_str());
    }
}

}  // namespace arborist
