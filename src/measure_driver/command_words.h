// What the command lines of the programs over SWC cells (arborist-measure, arborist-fit)
// share: their usage errors, an option's value, the growth model's option, and how a run
// that fails ends.
#pragma once

#include "models/growth_model.h"

#include <functional>
#include <optional>
#include <stdexcept>
#include <string>

namespace arborist {

// A command line the program cannot take; said with a pointer to --help.
struct UsageError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// The word after the option at `at`, which then points at it.
std::string optionValue(int& at, int count, char** words, const std::string& option);

// Whether the word is -M, -H or -Y, which then sets the model; naming two models is a usage error.
bool takeModelOption(const std::string& word, std::optional<GrowthModel>& model);

// Runs the program and returns its exit status: an error it throws is told on standard
// error as "PROGRAM: message" and ends it with status 1 (a parameter file's fatal error
// with its own status, its message being printed already).
int runCommand(const char* program, const std::function<int()>& run);

}  // namespace arborist
