/*
 * Runs arborist-measure. It parses the command line into MeasureOptions, then either measures each
 * SWC file or checks the files as a population against a parameter file. Measuring collects all
 * rows or Sholl profiles first and prints one table, as CSV or JSON, to standard output.
 * Validation loads the parameter file, adds every cell to a population summary and tests it. It
 * prints notes to standard error and the result table to standard output, and can write an HTML
 * report. runMeasureProgram turns each kind of exception into a message and an exit status.
 */
#include "measure_driver/measure_command.h"

#include "driver/console.h"
#include "models/growth_model.h"
#include "morphometry/measure_tables.h"
#include "morphometry/morphology.h"
#include "morphometry/swc_error.h"
#include "validation/population_validation.h"
#include "validation/validation_report.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace arborist {

namespace {

constexpr const char* kProgram = "arborist-measure";

constexpr const char* kUsage =
    "Usage: arborist-measure [--per-type] [--sholl STEP] [--json] FILE.swc...\n"
    "       arborist-measure --against PARAMETER-FILE -M|-H|-Y [--report REPORT.html] [--json] FILE.swc...\n"
    "\n"
    "Measures neurons in SWC files and prints one CSV line per file (with a header line).\n"
    "\n"
    "  --per-type        also one line per file and neurite type (1 soma, 2 axon, 3 basal,\n"
    "                    4 apical dendrite, and any other type that occurs)\n"
    "  --sholl STEP      print the Sholl profile instead: intersections with spheres of\n"
    "                    radius STEP, 2 STEP, ... micrometres around the soma\n"
    "  --json            print the same as JSON\n"
    "  --against FILE    compare the population of files with the distributions of the\n"
    "                    parameter file it was grown from, feature by feature (two-sample\n"
    "                    Kolmogorov-Smirnov tests, Holm-corrected significance 0.01)\n"
    "  -M, -H, -Y        the growth model of the parameter file: Burke-Marks, Hillman, Tamori\n"
    "  --report FILE     with --against: also write a report with plots as one HTML file\n"
    "  --help            print this text\n"
    "\n"
    "Exit status: 0 done (with --against: every feature passed), 1 an error, 3 a feature failed.\n";

struct UsageError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

struct MeasureOptions {
    bool help = false;
    bool perType = false;
    bool json = false;
    std::optional<double> shollStep;
    std::string against;
    std::optional<GrowthModel> model;
    std::string report;
    std::vector<std::string> files;
};

// On success at moves onto the value, so the parse loop does not read it again as an option.
std::string nextWord(int& at, int count, char** words, const std::string& option) {
    if (at + 1 >= count) {
        throw UsageError(option + " needs a value");
    }
    return words[++at];
}

// Refuses an empty text, trailing characters ("5um"), infinities, NaN, zero and negatives; "2.5"
// gives 2.5.
double positiveNumber(const std::string& text, const std::string& option) {
    char* end = nullptr;
    const double value = std::strtod(text.c_str(), &end);
    if (text.empty() || *end != '\0' || !std::isfinite(value) || value <= 0.0) {
        throw UsageError(option + " needs a positive number of micrometres, not '" + text + "'");
    }
    return value;
}

void setModel(MeasureOptions& options, GrowthModel model) {
    // Repeating the same model is accepted; two different ones are a usage error.
    if (options.model && *options.model != model) {
        throw UsageError("give one growth model: -M, -H or -Y");
    }
    options.model = model;
}

MeasureOptions parseOptions(int count, char** words) {
    MeasureOptions options;
    bool filesOnly = false;
    for (int at = 1; at < count; ++at) {
        const std::string word = words[at];
        // A word is a file when it is empty, is "-", does not start with '-', or comes after "--".
        if (filesOnly || word.empty() || word[0] != '-' || word == "-") {
            options.files.push_back(word);
        } else if (word == "--") {
            filesOnly = true;
        } else if (word == "--help" || word == "-h") {
            options.help = true;
        } else if (word == "--per-type") {
            options.perType = true;
        } else if (word == "--json") {
            options.json = true;
        } else if (word == "--sholl") {
            // A repeated --sholl, --against or --report keeps the last value given.
            options.shollStep = positiveNumber(nextWord(at, count, words, word), word);
        } else if (word == "--against") {
            options.against = nextWord(at, count, words, word);
        } else if (word == "--report") {
            options.report = nextWord(at, count, words, word);
        } else if (word == "-M") {
            setModel(options, GrowthModel::BurkeMarks);
        } else if (word == "-H") {
            setModel(options, GrowthModel::Hillman);
        } else if (word == "-Y") {
            setModel(options, GrowthModel::Tamori);
        } else {
            throw UsageError("unknown option " + word);
        }
    }
    // Help skips the combination checks below, so "--help" alone, with no files, is accepted.
    if (options.help) {
        return options;
    }
    // A non-empty --against value chooses validation. The model options and --report belong only
    // to validation, and --per-type and --sholl only to measuring.
    const bool validating = !options.against.empty();
    if (validating && !options.model) {
        throw UsageError("--against needs the growth model of the parameter file: -M, -H or -Y");
    }
    if (!validating && options.model) {
        throw UsageError("-M, -H and -Y name the model of a parameter file given with --against");
    }
    if (!validating && !options.report.empty()) {
        throw UsageError("--report needs --against");
    }
    if (validating && (options.perType || options.shollStep)) {
        throw UsageError("--per-type and --sholl do not go with --against");
    }
    if (options.files.empty()) {
        throw UsageError("no SWC files given");
    }
    return options;
}

void warnWithoutSoma(const Morphology& morphology) {
    // Only a missing soma is warned about; the file is still measured.
    if (morphology.soma.shape == SomaShape::None) {
        std::fprintf(stderr, "%s: %s: warning: no soma (no sample of type 1); distances are taken from the first sample\n",
                     kProgram, morphology.name.c_str());
    }
}

void print(const Table& table, bool json) {
    // The whole table is built as one string and written in one call.
    const std::string text = json ? tableJson(table) : tableCsv(table);
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::fflush(stdout);
}

int measureFiles(const MeasureOptions& options) {
    std::vector<MeasureRow> rows;
    std::vector<ShollProfileOfFile> profiles;
    // Every file is read before anything is printed, so an exception from any file leaves standard
    // output empty.
    for (const std::string& file : options.files) {
        const Morphology morphology = readMorphology(file);
        warnWithoutSoma(morphology);
        if (!options.shollStep) {
            for (MeasureRow& row : measureMorphology(morphology, options.perType)) {
                rows.push_back(std::move(row));
            }
            continue;
        }
        // Each file gets one profile over all types (no type given). With --per-type it also gets
        // one profile per neurite type present, soma excluded.
        profiles.push_back({file, std::nullopt, shollProfile(morphology, *options.shollStep)});
        if (options.perType) {
            for (const int32_t type : typesPresent(morphology)) {
                if (type != kSomaType) {
                    profiles.push_back({file, type, shollProfile(morphology, *options.shollStep, type)});
                }
            }
        }
    }
    print(options.shollStep ? shollTable(profiles) : measureTable(rows), options.json);
    return 0;
}

int validateFiles(const MeasureOptions& options) {
    // The parameter file is loaded before any SWC file is read.
    loadParameterFile(options.against, *options.model);
    PopulationSummary population = startPopulation(options.against, *options.model);
    for (const std::string& file : options.files) {
        Morphology cell = readMorphology(file);
        warnWithoutSoma(cell);
        addCell(population, std::move(cell));
    }
    const Validation validation = validatePopulation(population);
    for (const std::string& note : validation.notes) {
        std::fprintf(stderr, "%s: note: %s\n", kProgram, note.c_str());
    }
    // The report is written before the table is printed.
    if (!options.report.empty()) {
        writeValidationReport(options.report, population, validation);
    }
    print(validationTable(validation), options.json);
    // A failing feature gives kMeasureFailedValidation, the status the usage text lists for it.
    return allFeaturesPass(validation) ? 0 : kMeasureFailedValidation;
}

}  // namespace

int runMeasureProgram(int argumentCount, char** argumentVector) {
    try {
        const MeasureOptions options = parseOptions(argumentCount, argumentVector);
        if (options.help) {
            std::fputs(kUsage, stdout);
            return 0;
        }
        return options.against.empty() ? measureFiles(options) : validateFiles(options);
    } catch (const UsageError& error) {
        std::fprintf(stderr, "%s: %s\n(%s --help tells how to use it)\n", kProgram, error.what(), kProgram);
    } catch (const SwcError& error) {
        std::fprintf(stderr, "%s: %s\n", kProgram, error.what());
    } catch (const FatalError& error) {
        return error.exitStatus;  // a parameter file's "ERROR: " line is printed already
    } catch (const std::exception& error) {
        std::fprintf(stderr, "%s: %s\n", kProgram, error.what());
    }
    return 1;
}

}  // namespace arborist
