/*
 * Command-line helpers shared by the SWC programs: taking an option's value, taking a growth-model
 * option, and turning a thrown error into an exit status.
 */
#include "measure_driver/command_words.h"

#include "driver/console.h"

#include <cstdio>

namespace arborist {

std::string optionValue(int& at, int count, char** words, const std::string& option) {
    // at must point at the option. Afterwards it points at the value, so the caller's loop skips
    // it.
    if (at + 1 >= count) {
        throw UsageError(option + " needs a value");
    }
    return words[++at];
}

bool takeModelOption(const std::string& word, std::optional<GrowthModel>& model) {
    GrowthModel named;
    if (word == "-M") {
        named = GrowthModel::BurkeMarks;
    } else if (word == "-H") {
        named = GrowthModel::Hillman;
    } else if (word == "-Y") {
        named = GrowthModel::Tamori;
    } else {
        return false;
    }
    // Giving the same model twice is accepted.
    if (model && *model != named) {
        throw UsageError("give one growth model: -M, -H or -Y");
    }
    model = named;
    return true;
}

int runCommand(const char* program, const std::function<int()>& run) {
    try {
        return run();
    } catch (const UsageError& error) {
        std::fprintf(stderr, "%s: %s\n(%s --help tells how to use it)\n", program, error.what(), program);
    } catch (const FatalError& error) {
        return error.exitStatus;  // a parameter file's "ERROR: " line is printed already
    } catch (const std::exception& error) {
        std::fprintf(stderr, "%s: %s\n", program, error.what());
    }
    // Usage errors and other exceptions both end with status 1.
    return 1;
}

}  // namespace arborist
