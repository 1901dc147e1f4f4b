/*
 * Runs the arborist-fit command: it parses the words into FitOptions, reads and hashes the SWC
 * cells, fits the chosen growth model, writes its parameter file, and can then grow check cells
 * and write an HTML report. Control goes from runFitProgram through runCommand to parseOptions,
 * then to help, version or fit. Every mistake is thrown as an exception and left to runCommand.
 * The output folders are checked before any cell is read, and the parameter file is written before
 * the check, which reads back that same text.
 */
#include "fit_driver/fit_command.h"

#include "driver/console.h"
#include "driver/help.h"
#include "fitting/fit_check.h"
#include "fitting/fit_inputs.h"
#include "fitting/fit_report.h"
#include "fitting/model_fit.h"
#include "fitting/parameter_file_text.h"
#include "output/whole_text_file.h"
#include "measure_driver/command_words.h"
#include "morphometry/swc_reader.h"
#include "output/atomic_output.h"
#include "population/file_digest.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace arborist {

namespace {

constexpr const char* kProgram = "arborist-fit";
// The upper bound that cellCount enforces on --check.
constexpr int64_t kMostCheckCells = 100000;
// Fewer cells than this show the spread of what is drawn once per cell.
constexpr int64_t kFewestCells = 10;

constexpr const char* kUsage =
    "Usage: arborist-fit -M|-H|-Y [--types 3,4] [-o FILE] [--check N] [--report FILE.html] FILE.swc...\n"
    "\n"
    "Fits the parameter file of a growth model to neurons in SWC files (micrometres), and\n"
    "writes it to standard output.\n"
    "\n"
    "  -M, -H, -Y      the growth model: Burke-Marks, Hillman, Tamori\n"
    "  --types LIST    the dendrite types to fit, every one from 3 up to the largest\n"
    "                  (default: every type from 3 up that the cells have)\n"
    "  -o FILE         write the parameter file to FILE instead\n"
    "  --check N       grow N cells from the fitted file and compare: the cells against the\n"
    "                  fitted distributions, and the grown cells' total length, tips, maximum\n"
    "                  branch order and Sholl profile against the cells' (Kolmogorov-Smirnov\n"
    "                  tests, Holm-corrected significance 0.01); the tables go to standard error\n"
    "  --report FILE   also write the fit (and the check) as one HTML page with plots\n"
    "  --help          print this text\n"
    "  --version       print the program's name and version\n"
    "\n"
    "Exit status: 0 done (with --check: every feature passed), 1 an error, 3 a feature failed.\n";

// An empty output or report means standard output or no report, a check of 0 means no check, and
// unset types leave the choice to typesToFit.
struct FitOptions {
    bool help = false;
    bool version = false;
    std::optional<GrowthModel> model;
    std::optional<std::vector<int32_t>> types;
    std::string output;
    int64_t check = 0;
    std::string report;
    std::vector<std::string> files;
};

// Splits at each comma and reads every word, including the one after the last comma, because the
// loop runs while at is at most the size and find's npos is clamped to the size: "3,4" gives 3 and
// 4, while "3," or an empty text fails on an empty word.
std::vector<int32_t> typeList(const std::string& text) {
    std::vector<int32_t> types;
    std::size_t at = 0;
    while (at <= text.size()) {
        const std::size_t end = std::min(text.find(',', at), text.size());
        const std::string word = text.substr(at, end - at);
        char* stop = nullptr;
        const long type = std::strtol(word.c_str(), &stop, 10);
        // A stop that is not at the word's end means trailing text, so "3x" fails here.
        if (word.empty() || *stop != '\0' || type < 3 || type > kLastNeuriteType) {
            throw UsageError("--types takes dendrite types from 3 to 8, as in 3,4, not '" + text + "'");
        }
        types.push_back(static_cast<int32_t>(type));
        at = end + 1;
    }
    return types;
}

// Takes a whole decimal word from 1 to kMostCheckCells; "0", "12a" and an empty word all throw
// UsageError.
int64_t cellCount(const std::string& text) {
    char* stop = nullptr;
    const long long count = std::strtoll(text.c_str(), &stop, 10);
    if (text.empty() || *stop != '\0' || count < 1 || count > kMostCheckCells) {
        throw UsageError("--check needs a number of cells from 1 to " + std::to_string(kMostCheckCells) + ", not '" +
                         text + "'");
    }
    return count;
}

FitOptions parseOptions(int count, char** words) {
    FitOptions options;
    bool filesOnly = false;
    for (int at = 1; at < count; ++at) {
        const std::string word = words[at];
        // Any word not starting with '-', a bare "-", an empty word and every word after "--" are
        // file names.
        if (filesOnly || word.empty() || word[0] != '-' || word == "-") {
            options.files.push_back(word);
        } else if (word == "--") {
            filesOnly = true;
        } else if (word == "--help" || word == "-h") {
            options.help = true;
        } else if (word == "--version") {
            options.version = true;
        } else if (word == "--types") {
            options.types = typeList(optionValue(at, count, words, word));
        } else if (word == "-o") {
            options.output = optionValue(at, count, words, word);
        } else if (word == "--check") {
            options.check = cellCount(optionValue(at, count, words, word));
        } else if (word == "--report") {
            options.report = optionValue(at, count, words, word);
        } else if (!takeModelOption(word, options.model)) {
            throw UsageError("unknown option " + word);
        }
    }
    // Help and version skip the model and file checks, so "--help" on its own succeeds.
    if (options.help || options.version) {
        return options;
    }
    if (!options.model) {
        throw UsageError("give the growth model to fit: -M, -H or -Y");
    }
    if (options.files.empty()) {
        throw UsageError("no SWC files given");
    }
    return options;
}

void say(const char* kind, const std::string& text) {
    std::fprintf(stderr, "%s: %s%s\n", kProgram, kind, text.c_str());
}

// Writes the text to the path, whole or not at all, or to standard output when the path is empty.
void writeText(const std::string& path, const std::string& text, const char* what) {
    if (path.empty()) {
        writeToStandardOutput(text, what);
    } else {
        writeWholeTextFile(path, text, what);
    }
}

struct ReadCells {
    std::vector<Morphology> cells;
    std::string sha256;
};

// Each file's bytes go into the digest before its soma is checked, so the hash covers every file
// named, even the ones left out. Cells without a soma are dropped with a warning; cells that look
// measured in pixels are kept and counted, and one warning quotes only the first file's evidence.
ReadCells readCells(const std::vector<std::string>& files) {
    ReadCells read;
    ContentDigest digest;
    std::vector<std::string> pixelCells;
    std::string firstEvidence;
    for (const std::string& file : files) {
        const std::string bytes = readFileBytes(file);
        digest.add(bytes);
        Morphology cell = buildMorphology(parseSwcSamples(bytes, file), file);
        if (cell.soma.shape == SomaShape::None) {
            say("", file + ": warning: no soma (no sample of type 1); the cell is left out of the fit");
            continue;
        }
        const std::string evidence = pixelEvidence(cell);
        if (!evidence.empty()) {
            if (firstEvidence.empty()) {
                firstEvidence = file + ": " + evidence;
            }
            pixelCells.push_back(file);
        }
        read.cells.push_back(std::move(cell));
    }
    read.sha256 = digest.hex();
    // Thrown only when every file lacked a soma.
    if (read.cells.empty()) {
        throw FitInputError("no cell has a soma (a sample of type 1); the models grow every tree from one");
    }
    if (!pixelCells.empty()) {
        say("warning: ", std::to_string(pixelCells.size()) + " of " + std::to_string(read.cells.size()) +
                             " cells look measured in pixels, not micrometres (" + firstEvidence +
                             "); the fit takes their numbers as micrometres: scale them by the microscope's "
                             "micrometres per pixel first");
    }
    return read;
}

void printTable(const char* title, const Table& table) {
    const std::string text = tableCsv(table);
    // Standard output is flushed first so that text already buffered for it does not land in the
    // middle of the table on standard error.
    std::fflush(stdout);
    std::fprintf(stderr, "%s: %s\n", kProgram, title);
    std::fwrite(text.data(), 1, text.size(), stderr);
    std::fflush(stderr);
}

// A file can be written to path only when its folder exists: said before any work is done.
void requireFolderOf(const std::string& path, const char* what) {
    if (path.empty()) {
        return;
    }
    const std::filesystem::path folder = std::filesystem::path(path).parent_path();
    std::error_code error;
    // With an error_code, is_directory does not throw; when it fails with no error set, as for a
    // path that exists but is not a folder, ENOENT supplies the message. A bare file name has an
    // empty parent and passes.
    if (!folder.empty() && !std::filesystem::is_directory(folder, error)) {
        throw std::runtime_error(std::string("cannot write the ") + what + " " + path + ": " +
                                 std::strerror(error ? error.value() : ENOENT));
    }
}

int fit(const FitOptions& options) {
    requireFolderOf(options.output, "parameter file");
    requireFolderOf(options.report, "report");
    const ReadCells read = readCells(options.files);
    std::vector<std::string> notes;
    const std::vector<int32_t> types = typesToFit(read.cells, options.types, notes);
    for (const std::string& note : notes) {
        say("note: ", note);
    }
    // With 3 cells, for example, the fit still runs, but the warning says the draws made once per
    // cell are poorly known.
    if (static_cast<int64_t>(read.cells.size()) < kFewestCells) {
        say("warning: ", std::to_string(read.cells.size()) + (read.cells.size() == 1 ? " cell is" : " cells are") +
                             " fewer than the " + std::to_string(kFewestCells) +
                             " a fit needs to show the spread of what is drawn once per cell (SOMADIAM, N_STEMS); "
                             "the parameters are fitted as far as the cells allow");
    }
    const ModelFit fitted = fitModel(read.cells, *options.model, types);
    for (const std::string& warning : fitted.warnings) {
        say("warning: ", warning);
    }
    // The parameter file and the report get the same provenance, so both give the same program,
    // cell count, hash and time.
    const FitProvenance provenance{std::string(kProgram) + " " + kProgramVersion,
                                   static_cast<int64_t>(read.cells.size()), read.sha256, utcNow()};
    const std::string text = parameterFileText(fitted, provenance);
    // Written before the check, so the parameter file is there even when the check fails or runs
    // long.
    writeText(options.output, text, "parameter file");
    std::optional<FitCheck> check;
    if (options.check > 0) {
        // The check grows cells from the written text rather than from the fit in memory, so it
        // tests exactly what was saved.
        check = checkFit(text, options.output.empty() ? "the fitted file" : options.output, *options.model, read.cells,
                         options.check);
        for (const std::string& note : check->againstFile.notes) {
            say("note: ", note);
        }
        printTable("the cells against the fitted file's distributions:", validationTable(check->againstFile));
        printTable(("the cells against " + std::to_string(options.check) + " cells grown from the fitted file:").c_str(),
                   morphometryTable(check->morphometry));
    }
    if (!options.report.empty()) {
        // &*check passes a pointer to the check when one ran, and nullptr otherwise.
        writeText(options.report, fitReportHtml(fitted, provenance, text, check ? &*check : nullptr), "report");
    }
    // Without --check the status is 0; kFitCheckFailed only when a check ran and did not pass.
    return check && !checkPasses(*check) ? kFitCheckFailed : 0;
}

}  // namespace

int runFitProgram(int argumentCount, char** argumentVector) {
    removeOutputFilesOnSignals();  // a file being written when Ctrl-C comes leaves no trace
    return runCommand(kProgram, [&] {
        const FitOptions options = parseOptions(argumentCount, argumentVector);
        if (options.help) {
            std::fputs(kUsage, stdout);
            return 0;
        }
        if (options.version) {
            std::printf("%s %s\n", kProgram, kProgramVersion);
            return 0;
        }
        return fit(options);
    });
}

}  // namespace arborist
