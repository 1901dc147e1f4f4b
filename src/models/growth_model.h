// The three growth models. The numbers are the modes in which the neuron string builder runs.
#pragma once

#include <cstdint>

namespace arborist {

enum class GrowthModel : int32_t {
    BurkeMarks = 0,  // -M
    Hillman = 1,     // -H
    Tamori = 2,      // -Y
};

}  // namespace arborist
