// SWC cells as arborist-fit takes them: read, the types to fit chosen, the model fitted and
// its parameter file written, which the model's own reader must then read whole. The first
// byte chooses the model (0 -M, 1 -H, 2 -Y, by its value modulo 3) and whether the cell is
// fitted once or as three alike.
#include "fuzz_support.h"

#include "driver/console.h"
#include "driver/run.h"
#include "fitting/fit_inputs.h"
#include "fitting/model_fit.h"
#include "fitting/parameter_file_text.h"
#include "morphometry/morphology.h"
#include "morphometry/swc_error.h"
#include "validation/population_validation.h"

#include <string>
#include <string_view>
#include <vector>

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    arborist::fuzz::startFuzzing(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) {
        return -1;
    }
    const unsigned options = data[0];
    const arborist::GrowthModel model = options % 3 == 0   ? arborist::GrowthModel::BurkeMarks
                                        : options % 3 == 1 ? arborist::GrowthModel::Hillman
                                                           : arborist::GrowthModel::Tamori;
    const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
    try {
        const arborist::Morphology cell = arborist::buildMorphology(arborist::parseSwcSamples(text, "fuzz.swc"), "fuzz.swc");
        if (cell.soma.shape == arborist::SomaShape::None) {
            return 0;
        }
        const std::vector<arborist::Morphology> cells((options & 8) != 0 ? 3 : 1, cell);
        std::vector<std::string> notes;
        const std::vector<int32_t> types = arborist::typesToFit(cells, std::nullopt, notes);
        const arborist::ModelFit fit = arborist::fitModel(cells, model, types);
        const std::string file = arborist::parameterFileText(fit, {"arborist-fit fuzz", 1, "", ""});
        arborist::fuzz::writeFile("fitted.prm", file);
        try {
            arborist::loadParameterFile("fitted.prm", model);
        } catch (const arborist::FatalError&) {
            __builtin_trap();  // a fitted file the model does not read
        }
    } catch (const arborist::SwcError&) {
    } catch (const arborist::FitInputError&) {
    }
    arborist::resetProcessState();
    return 0;
}
