/*
 * Checks a population's arborist arguments by running the driver's start of the first cell: option
 * scanning, reading the input file, resolving the output format and loading the base element, all
 * under a console capture. What it learns fills the CellRecipe (model, input file, format,
 * extension, mutation flag and the input's SHA-256) that every cell then reuses. A FatalError from
 * the driver and a PopulationError from the population's own rules both end as one
 * PopulationError, raised after the captured warnings reach standard error.
 */
#include "population/cell_recipe.h"

#include "driver/console.h"
#include "driver/console_capture.h"
#include "driver/help.h"
#include "driver/option_values.h"
#include "driver/options.h"
#include "driver/run.h"
#include "driver/run_settings.h"
#include "driver/warnings.h"
#include "lsystem/ls_reader.h"
#include "output/base_element.h"
#include "output/output_files.h"
#include "output/output_paths.h"
#include "population/argument_words.h"
#include "population/file_digest.h"
#include "population/population_error.h"

#include <cstdio>
#include <sstream>

namespace arborist {

namespace {

// The selectors are tested in order, Burke-Marks before Hillman before Tamori; with none set the
// model is the L-system.
const char* modelName(const ModelSelectors& models) {
    if (models.burke) {
        return "Burke-Marks";
    }
    if (models.hillman) {
        return "Hillman";
    }
    return models.tamori ? "Tamori" : "L-system";
}

// The output path of the single run: the fixed name of its format, or its -o path.
std::string singleRunOutputPath(OutputFormat format) {
    return format == OutputFormat::PovBlobSet ? runFilePath(RunFile::BlobSetFile, 0)
                                              : runFilePath(RunFile::Output);
}

// The arborist run of the first cell, up to where growing starts: options, input file,
// base element. Fills the recipe; a refusal ends it with FatalError.
void readLikeTheFirstCell(CellRecipe& recipe, int64_t firstSeed) {
    // The words are scanned twice: first as given, to refuse help or version requests and -s and
    // to learn the user's -o; then with the seed and the check path after the program name.
    std::vector<std::string> words{kProgramName};
    words.insert(words.end(), recipe.arguments.begin(), recipe.arguments.end());
    ArgumentWords given(words);
    setScannerArguments(given.count(), given.vector());
    setOptionString(kOptionString);
    if (informationRequest() != InformationRequest::None) {
        throw PopulationError("The arborist arguments ask for help or the version, not for a run");
    }
    // Each cell's seed is --seed plus the cell number minus one, which a -s of the user's would
    // contradict.
    if (queryOption('s')) {
        throw PopulationError(
            "Leave -s out of the arborist arguments: cell i grows with -s S+i-1, S given by --seed");
    }
    std::string userOutput;
    const bool outputGiven = queryOption('o', userOutput);

    // The check runs with an output path of the same extension in the current folder, which
    // exists: the cells write into the population's folder, not where -o points.
    words.insert(words.begin() + 1, {"-s", std::to_string(firstSeed), "-o",
                                     ".arborist-population-check" + extensionOf(userOutput)});
    ArgumentWords checked(words);
    setScannerArguments(checked.count(), checked.vector());
    setOptionString(kOptionString);
    for (int slot = 0; slot < kFileBufferSlots; ++slot) {
        allocateFileBuffer(slot);
    }
    const ModelSelectors models = readRunOptions();
    warnAboutWordsAfterFileName();
    recipe.model = modelName(models);
    if (models.any()) {
        readGrowthModelParameters(models);
        recipe.inputFile = findFileName();
    } else {
        readLsFile();
        recipe.inputFile = findFileName() + ".ls";
        // Only the L-system road reads -u, so the growth models always leave recipe.mutates false.
        short count = 0;
        recipe.mutates = readOptionNumber('u', count);
    }
    recipe.format = outputState.format = resolveOutputFormat(runSettings);
    if (runSettings.baseElementEnabled) {
        loadBaseElement();
    }
    runSettings.outputPathGiven = outputGiven;
    runSettings.outputPath = userOutput;
    // The extension comes from the single run's own output path for the format, so a blob set
    // takes the extension of its fixed file name.
    recipe.extension = extensionOf(singleRunOutputPath(recipe.format));
}

// Prints the warnings ("Warning: ..." lines) of the check's console text on standard error.
void passOnWarnings(const std::string& console) {
    std::istringstream lines(console);
    for (std::string line; std::getline(lines, line);) {
        if (line.starts_with("Warning: ")) {
            std::fprintf(stderr, "%s\n", line.c_str());
        }
    }
}

}  // namespace

std::string extensionOf(const std::string& path) {
    const auto slash = path.rfind('/');
    const std::size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
    const auto dot = path.rfind('.');
    // The dot must come after the first character of the last name: "a/b.tar.gz" gives ".gz",
    // "dir.v2/file" and ".hidden" give "".
    return dot != std::string::npos && dot > nameStart ? path.substr(dot) : std::string{};
}

CellRecipe checkArboristArguments(const std::vector<std::string>& arguments, int64_t firstSeed) {
    if (arguments.empty()) {
        throw PopulationError("No arborist arguments: give the options and the file of one run");
    }
    CellRecipe recipe;
    recipe.arguments = arguments;
    bool refused = false;
    std::string failure;
    std::string console;
    {
        ConsoleCapture capture;
        // The reset before and the one after leave no state of the check behind for the first
        // cell's run.
        resetProcessState();
        try {
            readLikeTheFirstCell(recipe, firstSeed);
        } catch (const FatalError& fatal) {
            refused = true;
            failure = fatal.message;
        } catch (const PopulationError& refusal) {
            refused = true;
            failure = refusal.what();
        }
        resetProcessState();
        console = capture.text();
    }
    // Warnings reach standard error even when the arguments are refused, before the refusal is
    // thrown.
    passOnWarnings(console);
    if (refused) {
        throw PopulationError(failure);
    }
    // The digest is taken only for accepted arguments, of the same path the provenance header
    // names, ".ls" included on the L-system road.
    recipe.inputSha256 = sha256OfFile(recipe.inputFile);
    return recipe;
}

}  // namespace arborist
