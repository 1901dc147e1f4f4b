// Why a population cannot be grown or merged: bad arguments, a folder that cannot be made,
// a manifest of another population. The message says it in full; the program prints it
// and exits with status 1.
#pragma once

#include <stdexcept>
#include <string>

namespace arborist {

struct PopulationError : std::runtime_error {
    explicit PopulationError(const std::string& message) : std::runtime_error(message) {}
};

// "<what>: <the system's words for errno>", thrown.
[[noreturn]] void failWithSystemError(const std::string& what, int systemError);

}  // namespace arborist
