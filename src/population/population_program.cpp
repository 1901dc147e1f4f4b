/*
 * Reads the arborist-population command line into a PopulationCommand, runs the action it asks for
 * and turns the outcome into an exit status. readPopulationCommandLine walks the words with
 * OptionReader until "--" or the first word that is not a population option, and the words from
 * there on become arborist's arguments. runPopulationProgram first checks the standard descriptors
 * and calls removeOutputFilesOnSignals. runCommand then prints help or the version, merges or
 * grows, and any PopulationError becomes one line on standard error with status 1. Last, standard
 * output is flushed, and a failed write there, including one the progress line recorded, makes the
 * status 1.
 */
#include "population/population_program.h"

#include "driver/help.h"
#include "driver/standard_descriptors.h"
#include "output/atomic_output.h"
#include "population/population_error.h"
#include "population/population_version.h"

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <string_view>

namespace arborist {

namespace {

// Printed as it stands by --help; the seed range it gives is kLargestCellSeed.
constexpr const char* kHelp =
    "Usage: arborist-population -n N [--first K] [--seed S] [-j J] [-q] --out DIR [--] ARBORIST-ARGUMENTS...\n"
    "       arborist-population --merge DIR\n"
    "\n"
    "Grows cells K .. K+N-1 of a population into the folder DIR. Cell i is exactly the run\n"
    "  arborist -s (S+i-1) ARBORIST-ARGUMENTS...\n"
    "written as DIR/cell_0000i.swc (the extension of that run's output: .vol, .pov, the -o\n"
    "path's, ...), with its console text in DIR/cell_0000i.log and a row in DIR/manifest.csv.\n"
    "\n"
    "  -n N          grow N cells (1 or more)\n"
    "  --first K     start at cell K (default 1); the cells are then a slice of a population,\n"
    "                whose rows go to DIR/manifest-K-L.csv until --merge\n"
    "  --seed S      cell i grows with the seed S+i-1 (default 1); seeds lie in 0 .. 16777216\n"
    "  -j J          grow in J worker processes (default: one per core)\n"
    "  -q            no progress line\n"
    "  --out DIR     the population's folder; made if missing\n"
    "  --merge DIR   join the slices' manifests of DIR into DIR/manifest.csv\n"
    "  --help        this text\n"
    "  --version     the program's name and version\n"
    "\n"
    "Run again with the same arguments, it grows only the cells that are not done. A cell\n"
    "that fails is listed with arborist's message and the others go on; the exit status\n"
    "is then 1.\n"
    "\n"
    "Examples:\n"
    "  arborist-population -n 1000 --out cells -- -H -T examples/small_cell.prm\n"
    "  arborist-population -n 100 --out plants -- -v -r 5 examples/plant\n";

// Every refusal of a command line is a PopulationError, so runCommand prints it and returns 1.
[[noreturn]] void refuse(const std::string& message) {
    throw PopulationError(message);
}

// Takes only a text that is wholly an optional minus sign and decimal digits fitting in int64_t.
// from_chars stops at the first other character, so "5x" leaves stop short of end, while "+5", "
// 5" and too many digits fail with an error. Ranges are not checked here.
int64_t readWholeNumber(const std::string& option, const std::string& text) {
    int64_t value = 0;
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, value);
    if (text.empty() || error != std::errc{} || stop != end) {
        refuse("Option " + option + " needs a whole number, not \"" + text + "\"");
    }
    return value;
}

// Reads the population's options from the words; returns the index of the first arborist argument.
class OptionReader {
public:
    OptionReader(int count, char** words) : count_(count), words_(words) {}

    bool done() const { return next_ >= count_; }
    std::string_view peek() const { return words_[next_]; }
    int position() const { return next_; }
    void skip() { ++next_; }

    // Whether the next word is the option (as "-n 5", "-n5", "--out DIR" or "--out=DIR");
    // its value then goes to value.
    bool take(std::string_view name, std::string& value) {
        const std::string_view word = peek();
        // The value is the next word, whatever it is: with "-n --out" the count is "--out", which
        // readWholeNumber then refuses.
        if (word == name) {
            if (next_ + 1 >= count_) {
                refuse("Option " + std::string(name) + " needs a value");
            }
            value = words_[next_ + 1];
            next_ += 2;
            return true;
        }
        // Two-letter options take a value written onto them ("-n5", "-j8"); longer ones take it
        // only after "=" ("--first=3"). So "--firstx" is not --first, and a lone "-n" is handled
        // above rather than here. An arborist option spelled -n… or -j… is read as the
        // population's own unless "--" comes before it.
        const bool attached = name.size() == 2 ? word.size() > 2 && word.starts_with(name)
                                               : word.starts_with(std::string(name) + "=");
        if (!attached) {
            return false;
        }
        // Skips the name, and also the "=" of a long option: "--out=DIR" gives "DIR" and "-n5"
        // gives "5", while "--out=" gives an empty value, which is refused later.
        value = std::string(word.substr(name.size() + (name.size() == 2 ? 0 : 1)));
        ++next_;
        return true;
    }

private:
    int count_;
    char** words_;
    // Starts at 1, so word 0, the program's own name, is never read as an option.
    int next_ = 1;
};

}  // namespace

PopulationCommand readPopulationCommandLine(int argumentCount, char** argumentVector) {
    PopulationCommand command;
    PopulationRequest& request = command.request;
    OptionReader reader(argumentCount, argumentVector);
    bool countGiven = false;
    std::string value;
    while (!reader.done()) {
        const std::string_view word = reader.peek();
        // "--" ends the options and is not itself passed to arborist.
        if (word == "--") {
            reader.skip();
            break;
        }
        // Help and version return at once, so the words after them are never read, but the words
        // before them already were: "-n x --help" is refused.
        if (word == "--help" || word == "-h") {
            command.kind = PopulationCommand::Kind::Help;
            return command;
        }
        if (word == "--version") {
            command.kind = PopulationCommand::Kind::Version;
            return command;
        }
        if (word == "-q") {
            request.quiet = true;
            reader.skip();
        } else if (reader.take("-n", value)) {
            request.count = readWholeNumber("-n", value);
            countGiven = true;
        } else if (reader.take("--first", value)) {
            request.first = readWholeNumber("--first", value);
            // Any --first, even "--first 1", makes the cells a slice, whose rows go to a manifest
            // of their own.
            request.slice = true;
        } else if (reader.take("--seed", value)) {
            request.seed = readWholeNumber("--seed", value);
        } else if (reader.take("-j", value)) {
            // Values above 4096 are cut to 4096 before the cast to int, so a huge -j cannot wrap.
            // Zero and negative values are refused, so J = 0 (one worker per core) only comes from
            // leaving -j out.
            request.jobs = static_cast<int>(std::min<int64_t>(readWholeNumber("-j", value), 4096));
            if (request.jobs < 1) {
                refuse("Option -j needs 1 or more workers");
            }
        } else if (reader.take("--out", value)) {
            request.folder = value;
        } else if (reader.take("--merge", value)) {
            // Reading goes on after --merge, so the options that follow it are still checked, even
            // though a merge does not use them.
            command.kind = PopulationCommand::Kind::Merge;
            command.mergeFolder = value;
        } else if (word.starts_with("--")) {
            // A long option that is not known is refused rather than passed to arborist. A word
            // with one dash instead ends the options.
            refuse("Option " + std::string(word) + " not known (arborist's options have one dash)");
        } else {
            // The first word that is not a population option starts arborist's arguments and stays
            // in them.
            break;
        }
    }
    for (int i = reader.position(); i < argumentCount; ++i) {
        request.arboristArguments.emplace_back(argumentVector[i]);
    }
    // A merge needs only its folder: -n, --out and the arborist arguments are not required and go
    // unused.
    if (command.kind == PopulationCommand::Kind::Merge) {
        if (command.mergeFolder.empty()) {
            refuse("Option --merge needs the population's folder");
        }
        return command;
    }
    // countGiven tells a missing -n apart from "-n 0", which is left to growPopulation's range
    // check.
    if (!countGiven) {
        refuse("Give the number of cells with -n N (see --help)");
    }
    if (request.folder.empty()) {
        refuse("Give the population's folder with --out DIR (see --help)");
    }
    return command;
}

namespace {

int grow(const PopulationRequest& request, int& outputError) {
    const PopulationRunSummary summary = growPopulation(request);
    // Carries the progress line's first write failure out, so the final check of standard output
    // can give its reason.
    outputError = summary.progressWriteError;
    // A stop comes before failures. The status is 128 plus the signal, for example 130 after
    // Ctrl-C (SIGINT is 2), and the count of done cells includes the failed ones.
    if (summary.stopSignal != 0) {
        std::fprintf(stderr,
                     "%s: stopped by signal %d with %lld of %lld cells done; run the same command again "
                     "to grow the rest\n",
                     kPopulationProgramName, summary.stopSignal,
                     static_cast<long long>(summary.kept + summary.grown + summary.failed),
                     static_cast<long long>(summary.cells));
        return 128 + summary.stopSignal;
    }
    if (summary.failed > 0) {
        std::fprintf(stderr, "%s: %lld of %lld cells failed; %s says why\n", kPopulationProgramName,
                     static_cast<long long>(summary.failed), static_cast<long long>(summary.cells),
                     summary.manifest.c_str());
        return 1;
    }
    return 0;
}

int merge(const std::string& folder) {
    const MergeSummary summary = mergeManifests(folder);
    // Both messages can be printed; either one alone makes the status 1.
    if (!summary.missing.empty()) {
        std::fprintf(stderr, "%s: no row for cells %s: grow them, then merge again\n", kPopulationProgramName,
                     summary.missing.c_str());
    }
    if (summary.failed > 0) {
        std::fprintf(stderr, "%s: %lld of %lld cells failed; the manifest says why\n", kPopulationProgramName,
                     static_cast<long long>(summary.failed), static_cast<long long>(summary.cells));
    }
    return summary.missing.empty() && summary.failed == 0 ? 0 : 1;
}

}  // namespace

namespace {

int runCommand(int argumentCount, char** argumentVector, int& outputError) {
    try {
        const PopulationCommand command = readPopulationCommandLine(argumentCount, argumentVector);
        switch (command.kind) {
            case PopulationCommand::Kind::Help:
                std::fputs(kHelp, stdout);
                return 0;
            case PopulationCommand::Kind::Version:
                std::printf("%s %s\n", kPopulationProgramName, kProgramVersion);
                return 0;
            case PopulationCommand::Kind::Merge:
                return merge(command.mergeFolder);
            case PopulationCommand::Kind::Grow:
                break;
        }
        // Only Grow leaves the switch; every other kind has already returned.
        return grow(command.request, outputError);
    } catch (const PopulationError& error) {
        // Flushes what was already printed, so it comes out before the error message when both
        // streams go to the same place.
        std::fflush(stdout);
        std::fprintf(stderr, "%s: %s\n", kPopulationProgramName, error.what());
        return 1;
    }
}

// Whether all that was printed on standard output reached it; says why not otherwise (the
// reason of a write that failed earlier, if known).
bool standardOutputWritten(int earlierError) {
    // Cleared, so that an errno left over from before is not taken as the flush's reason.
    errno = 0;
    const bool flushed = std::fflush(stdout) == 0;
    if (flushed && std::ferror(stdout) == 0) {
        return true;
    }
    // Prefers the progress line's earlier error, then the flush's errno, and falls back to EIO
    // when ferror is set with no errno to tell why.
    const int error = earlierError != 0 ? earlierError : (!flushed && errno != 0 ? errno : EIO);
    std::fprintf(stderr, "%s: Cannot write standard output: %s\n", kPopulationProgramName, std::strerror(error));
    return false;
}

}  // namespace

int runPopulationProgram(int argumentCount, char** argumentVector) {
    // A closed descriptor 0, 1 or 2 would be taken by the first file opened, and the
    // progress line would go into it.
    if (!openClosedStandardDescriptors()) {
        return 1;
    }
    removeOutputFilesOnSignals();
    int outputError = 0;
    const int status = runCommand(argumentCount, argumentVector, outputError);
    // A failed write to standard output turns any status into 1, even 0 or 128 plus a signal, so a
    // lost help text or progress line is never reported as success.
    return standardOutputWritten(outputError) ? status : 1;
}

}  // namespace arborist
