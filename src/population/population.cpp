/*
 * Grows a population and merges slice manifests. growPopulation checks the numbers and the
 * arborist arguments, makes the folder and refuses manifests of another population. It keeps the
 * cells shown ok whose files still exist, clears temporaries left by a killed run and writes the
 * manifest. Only then does it grow the rest in worker processes, one manifest row per result.
 * mergeManifests joins every manifest in a folder into manifest.csv, preferring ok rows, removes
 * the slices, and reports failed and missing cells.
 */
#include "population/population.h"

#include "driver/help.h"
#include "population/argument_words.h"
#include "population/cell_files.h"
#include "population/cell_recipe.h"
#include "population/cell_workers.h"
#include "population/manifest.h"
#include "population/population_error.h"
#include "population/progress_line.h"
#include "population/stop_signals.h"
#include "population/whole_files.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <sched.h>
#include <sys/stat.h>
#include <unistd.h>

namespace arborist {

namespace {

using Clock = std::chrono::steady_clock;

constexpr auto kManifestInterval = std::chrono::seconds(1);

void checkNumbers(const PopulationRequest& request) {
    if (request.count < 1) {
        throw PopulationError("The number of cells must be 1 or more");
    }
    if (request.first < 1) {
        throw PopulationError("The first cell must be 1 or more");
    }
    if (request.jobs < 0) {
        throw PopulationError("The number of workers must be 1 or more");
    }
    // Cell c grows with seed S+c-1, so cells K..K+N-1 take S+K-1 .. S+K+N-2: S=1, K=26, N=25 gives
    // 26..50. Zero jobs passes this check and means one worker per available core.
    const int64_t k = kLargestCellSeed;
    const bool seedsFit = request.seed >= 0 && request.seed <= k && request.count <= k && request.first <= k &&
                          request.seed + request.first - 1 + request.count - 1 <= k;
    if (!seedsFit) {
        throw PopulationError("The cells' seeds S+K-1 .. S+K+N-2 must lie between 0 and " + std::to_string(k) +
                              ", where every whole number is a seed of its own");
    }
}

void makeFolder(const std::string& folder) {
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    // is_directory catches a path that exists but is not a folder.
    if (error || !std::filesystem::is_directory(folder)) {
        throw PopulationError("Cannot make the folder " + folder + ": " +
                              (error ? error.message() : std::string("Not a directory")));
    }
}

std::vector<std::string> manifestNamesIn(const std::string& folder) {
    std::vector<std::string> names = sliceManifestNames(folder);
    struct stat status {};
    // The whole manifest, when present, comes before the sorted slices, and merging takes its
    // identity as the reference.
    if (::stat((folderPrefix(folder) + kManifestName).c_str(), &status) == 0) {
        names.insert(names.begin(), kManifestName);
    }
    return names;
}

// Refuses to mix: every manifest in the folder must be of this population.
void requireSamePopulation(const std::string& folder, const PopulationIdentity& identity) {
    for (const std::string& name : manifestNamesIn(folder)) {
        const std::string path = folderPrefix(folder) + name;
        const auto manifest = readManifest(path);
        // A manifest that is gone by now is skipped; one that is not a manifest throws from
        // readManifest.
        if (!manifest) {
            continue;
        }
        const std::string difference = identityDifference(manifest->identity, identity);
        if (!difference.empty()) {
            throw PopulationError(path + " is of another population (" + difference +
                                  "): grow this one into another folder");
        }
    }
}

bool filesExist(const CellFiles& files) {
    struct stat status {};
    for (const std::string& path : files.outputs) {
        if (::stat(path.c_str(), &status) != 0) {
            return false;
        }
    }
    // Every output file must exist, and so must the mutation file when there is one.
    return files.mutation.empty() || ::stat(files.mutation.c_str(), &status) == 0;
}

ManifestRow rowOf(const CellResult& result, const CellRecipe& recipe, const std::string& folder, int64_t seed) {
    ManifestRow row;
    row.cell = result.cell;
    row.seed = seed;
    row.ok = result.ok;
    char seconds[32];
    // Six decimals keep the seconds a plain number that parseRow accepts.
    std::snprintf(seconds, sizeof seconds, "%.6f", result.seconds);
    row.seconds = seconds;
    if (result.ok) {
        // A negative compartment count leaves the field empty. A failed cell keeps all its number
        // fields and its file empty.
        row.compartments = result.compartments >= 0 ? std::to_string(result.compartments) : "";
        row.objects = std::to_string(result.objects);
        row.bytes = std::to_string(result.bytes);
        row.file = cellFiles(recipe, folder, result.cell).listedName;
    }
    for (const char c : result.message) {
        row.message += c == '\n' || c == '\r' ? ' ' : c;  // one row, one line
    }
    return row;
}

}  // namespace

int availableCores() {
    cpu_set_t cores;
    // The affinity mask counts only the cores this process may run on. The online processor count
    // is the fallback, and the result is at least 1.
    if (::sched_getaffinity(0, sizeof cores, &cores) == 0) {
        return std::max(CPU_COUNT(&cores), 1);
    }
    return static_cast<int>(std::max(::sysconf(_SC_NPROCESSORS_ONLN), 1L));
}

namespace {

// The cells of the request that the manifest does not show done, in order; counts the others.
std::vector<int64_t> cellsToGrow(const PopulationRequest& request, const CellRecipe& recipe,
                                 const Manifest& manifest, int64_t& kept) {
    std::vector<int64_t> cells;
    for (int64_t cell = request.first; cell < request.first + request.count; ++cell) {
        const auto row = manifest.rows.find(cell);
        // Only an ok row whose files all still exist keeps its cell; a failed, absent or partly
        // removed cell is grown again.
        if (row != manifest.rows.end() && row->second.ok && filesExist(cellFiles(recipe, request.folder, cell))) {
            ++kept;
        } else {
            cells.push_back(cell);
        }
    }
    return cells;
}

// Grows the cells in worker processes, each result a row of the manifest, which is
// written again every second and at the end. Returns the stop signal that ended it early.
int growInWorkers(const PopulationRequest& request, const CellRecipe& recipe, const std::vector<int64_t>& cells,
                  const std::string& manifestPath, Manifest& manifest, ProgressLine& progress) {
    catchStopSignals();
    CellWorkers pool;
    pool.recipe = &recipe;
    pool.folder = request.folder;
    // Cell c's seed is S+c-1, the same seed the arguments were checked with for the first cell.
    pool.seedOfCellZero = request.seed - 1;
    pool.jobs = request.jobs > 0 ? request.jobs : availableCores();
    try {
        startCellWorkers(pool, cells);
        auto manifestWritten = Clock::now();
        CellResult result;
        while (awaitCellResult(pool, result)) {
            manifest.rows[result.cell] = rowOf(result, recipe, request.folder, pool.seedOfCellZero + result.cell);
            ++(result.ok ? progress.grown : progress.failed);
            drawProgressLine(progress);
            // Writes at most once a second while results come, so a long run leaves a recent
            // manifest without rewriting it for every cell.
            if (Clock::now() - manifestWritten >= kManifestInterval) {
                writeWholeFile(manifestPath, manifestText(manifest));
                manifestWritten = Clock::now();
            }
        }
    } catch (...) {
        // On any exception the workers are killed and their unfinished cells' files removed before
        // the error goes on.
        stopCellWorkers(pool);
        releaseStopSignals();
        throw;
    }
    stopCellWorkers(pool);
    releaseStopSignals();
    // The final write holds every result received, including those of a run ended early by a stop
    // signal.
    writeWholeFile(manifestPath, manifestText(manifest));
    return pool.stopSignal;
}

}  // namespace

PopulationRunSummary growPopulation(const PopulationRequest& request) {
    checkNumbers(request);
    const int64_t last = request.first + request.count - 1;
    // The arguments are checked with the first cell's seed before any folder is made or any file
    // is touched.
    const CellRecipe recipe = checkArboristArguments(request.arboristArguments, request.seed + request.first - 1);
    makeFolder(request.folder);
    const PopulationIdentity identity{kProgramVersion, request.seed, shellWords(recipe.arguments), recipe.inputFile,
                                      recipe.inputSha256};
    // Checked against every manifest in the folder, slices included, before this run reads or
    // writes its own.
    requireSamePopulation(request.folder, identity);

    PopulationRunSummary summary;
    summary.cells = request.count;
    summary.manifest = folderPrefix(request.folder) + manifestName(request.slice, request.first, last);
    Manifest manifest = readManifest(summary.manifest).value_or(Manifest{});
    // The identity matches whatever was read, since mixing was refused above; a fresh manifest
    // takes it here.
    manifest.identity = identity;
    const std::vector<int64_t> cells = cellsToGrow(request, recipe, manifest, summary.kept);
    // What a killed run left under temporary names: of this request's cells and manifest.
    const std::string manifestName = summary.manifest.substr(folderPrefix(request.folder).size());
    // Only this request's cells and manifest are cleared, so the temporaries of other slices in
    // the folder are left alone.
    removeLeftTemporaries(request.folder, [&](const std::string& name) {
        const int64_t cell = cellOfFileName(name);
        return name == manifestName || (cell >= request.first && cell <= last);
    });
    // Written before growing, so the manifest exists with the kept rows even when no cell is left
    // to grow.
    writeWholeFile(summary.manifest, manifestText(manifest));

    ProgressLine progress = startProgressLine(!request.quiet, request.count, summary.kept);
    if (!cells.empty()) {
        summary.stopSignal = growInWorkers(request, recipe, cells, summary.manifest, manifest, progress);
    }
    finishProgressLine(progress);
    summary.grown = progress.grown;
    summary.failed = progress.failed;
    summary.progressWriteError = progress.writeError;
    return summary;
}

MergeSummary mergeManifests(const std::string& folder) {
    MergeSummary summary;
    summary.merged = manifestNamesIn(folder);
    if (summary.merged.empty()) {
        throw PopulationError("No manifest in " + folder + " to merge");
    }
    Manifest merged;
    std::string firstPath;
    for (const std::string& name : summary.merged) {
        const std::string path = folderPrefix(folder) + name;
        const auto manifest = readManifest(path);
        if (!manifest) {
            continue;
        }
        // The first manifest read sets the identity that every other one must match.
        if (firstPath.empty()) {
            firstPath = path;
            merged.identity = manifest->identity;
        }
        const std::string difference = identityDifference(merged.identity, manifest->identity);
        if (!difference.empty()) {
            throw PopulationError(path + " is of another population than " + firstPath + " (" + difference +
                                  "): they cannot be merged");
        }
        for (const auto& [cell, row] : manifest->rows) {
            const auto known = merged.rows.find(cell);
            // Of two ok rows, the first one read stays; a failed row is replaced by any later row
            // for its cell.
            if (known == merged.rows.end() || !known->second.ok) {
                merged.rows[cell] = row;  // an ok row stands over a failed one
            }
        }
    }
    writeWholeFile(folderPrefix(folder) + kManifestName, manifestText(merged));
    // Slices are removed only after the merged manifest is written.
    for (const std::string& name : summary.merged) {
        if (name != kManifestName) {
            ::unlink((folderPrefix(folder) + name).c_str());
        }
    }
    summary.cells = static_cast<int64_t>(merged.rows.size());
    // Missing cells are the gaps between the smallest and largest cell present. Cells 1, 2, 5, 9
    // give "3 to 4, 6 to 8", and a single missing cell shows alone: cells 2 and 4 give "3".
    int64_t expected = merged.rows.empty() ? 0 : merged.rows.begin()->first;
    for (const auto& [cell, row] : merged.rows) {
        summary.failed += row.ok ? 0 : 1;
        if (cell > expected) {
            summary.missing += (summary.missing.empty() ? "" : ", ") + std::to_string(expected) +
                               (cell - 1 > expected ? " to " + std::to_string(cell - 1) : "");
        }
        expected = cell + 1;
    }
    return summary;
}

}  // namespace arborist
