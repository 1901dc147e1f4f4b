// What the cells given to a fit must be, and what is said about them: cells without a soma
// are left out, cells whose numbers look like pixels are pointed out, and the neurite types
// to fit are every type from 3 up to the largest (the models grow no others).
#pragma once

#include "morphometry/morphology.h"

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace arborist {

// A fault of the input that leaves nothing to fit.
struct FitInputError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

constexpr int32_t kLastNeuriteType = 8;  // a parameter file holds types 0 to 8

// Why the cell's numbers look like pixels rather than micrometres; empty when they do not.
std::string pixelEvidence(const Morphology& cell);

// The types to fit: those asked for, or every type from 3 up that the cells have. Throws
// FitInputError when a type asked for has no tree, when the types leave a gap after 3 (the
// models grow every type from 3 to the largest), or when there is nothing to fit. Notes
// about types left out go to notes.
std::vector<int32_t> typesToFit(const std::vector<Morphology>& cells, const std::optional<std::vector<int32_t>>& asked,
                                std::vector<std::string>& notes);

}  // namespace arborist
