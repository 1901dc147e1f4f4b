// The three growth models. The numbers are the modes in which the neuron string builder runs.
#pragma once

#include <cstdint>

namespace arborist {

enum class GrowthModel : int32_t {
    BurkeMarks = 0,  // -M
    Hillman = 1,     // -H
    Tamori = 2,      // -Y
};

// The model's name, as people call it: "Burke-Marks", "Hillman", "Tamori".
constexpr const char* growthModelName(GrowthModel model) {
    switch (model) {
        case GrowthModel::BurkeMarks: return "Burke-Marks";
        case GrowthModel::Hillman: return "Hillman";
        case GrowthModel::Tamori: return "Tamori";
    }
    return "";
}

// The option that chooses the model: "-M", "-H", "-Y".
constexpr const char* growthModelOption(GrowthModel model) {
    switch (model) {
        case GrowthModel::BurkeMarks: return "-M";
        case GrowthModel::Hillman: return "-H";
        case GrowthModel::Tamori: return "-Y";
    }
    return "";
}

}  // namespace arborist
