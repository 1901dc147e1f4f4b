/*
 * Turns an errno value into a PopulationError that ends with the system's words for it.
 */
#include "population/population_error.h"

#include <cstring>

namespace arborist {

void failWithSystemError(const std::string& what, int systemError) {
    throw PopulationError(what + ": " + std::strerror(systemError));
}

}  // namespace arborist
