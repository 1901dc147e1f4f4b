// An SWC file, as arborist-measure takes it: read and linked into a tree, measured whole
// and per type, its Sholl profile taken, and validated as a population of one against a
// Burke-Marks or a Hillman parameter file, report included. The first byte chooses:
//   bit 0: the model (-M or -H); the rest: the Sholl step, 1 to 128 micrometres.
#include "fuzz_support.h"

#include "distributions/parameter_table.h"
#include "driver/run.h"
#include "models/growth_model.h"
#include "morphometry/measures.h"
#include "morphometry/morphology.h"
#include "morphometry/sholl.h"
#include "morphometry/swc_error.h"
#include "validation/population_validation.h"
#include "validation/validation_report.h"

#include <stdexcept>
#include <string>
#include <string_view>

namespace {

// Both parameter files use a tropism, and the Hillman one a zigzag, so that every way of
// measuring a feature is taken.
constexpr std::string_view kBurkeParameters =
    "1 SOMADIAM G 50 6 35 70\n3 N_STEMS G 3 1 1 5\n3 TREEELEV U 0 180\n3 TREEAZIM U 0 360\n"
    "3 STEM_DIAMETER G 7.7 2.9 2 20\n3 SOMATROPISM K 0.05\n3 BINLENGTH K 20\n"
    "3 TAPER_2 G -0.003 0.001 -0.006 0\n3 K1OVERLAP K 0.0014\n3 K2OVERLAP K 0.15\n"
    "3 K1NONOVERLAP K 0.008\n3 K2NONOVERLAP K 0\n3 K1TERMINATE K 0.3\n3 K2TERMINATE K -2.5\n"
    "3 EXAZIM U 0 360\n3 EXELEV G 0 12 -45 45\n3 GAUSSBRANCH G 0.75 0.1 0.4 1\n3 LINBRANCH K 0.05\n"
    "3 BIFAMPLITUDE G 60 20 15 120\n3 BIFORIENT U 0 360\n";
constexpr std::string_view kHillmanParameters =
    "1 SOMADIAM G 11 1.5 8 15\n3 N_STEMS G 2.4 0.8 1 4.99\n3 TREEELEV G 0 20 -40 40\n"
    "3 TREEAZIM U 0 360\n3 ZTROPISM K 0.05\n3 STEM_DIAMETER G 1.8 0.3 1 3\n"
    "3 IBF_BRANCH_PATHLENGTH G 45 25 10 150\n3 TERM_BRANCH_PATHLENGTH G 180 60 50 350\n"
    "3 TAPER_2 G 0.05 0.03 0 0.2\n3 DIAM_THRESHOLD G 0.5 0.15 0.25 1.2\n"
    "3 DAUGHTER_RATIO G 1 0.2 0.6 1.6\n3 RALL_POWER G 1.5 0.2 1 2.5\n3 BIFAMPLITUDE G 40 15 10 90\n"
    "3 BIFORIENT U 0 360\n3 CONTRACTION G 0.9 0.05 0.7 1\n3 FRAGMENTATION K 3\n";

void validateAsPopulation(arborist::GrowthModel model, const char* file, const arborist::Morphology& cell) {
    arborist::loadParameterFile(file, model);
    arborist::PopulationSummary population = arborist::startPopulation(file, model);
    arborist::addCell(population, cell);
    const arborist::Validation validation = arborist::validatePopulation(population);
    const std::string table = arborist::tableCsv(arborist::validationTable(validation));
    const std::string page = arborist::validationReportHtml(population, validation);
    if (table.empty() || page.empty()) {
        __builtin_trap();
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    arborist::fuzz::startFuzzing(argc, argv);
    arborist::fuzz::writeFile("m.prm", kBurkeParameters);
    arborist::fuzz::writeFile("h.prm", kHillmanParameters);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) {
        return -1;
    }
    const unsigned options = data[0];
    const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
    try {
        const arborist::Morphology cell = arborist::buildMorphology(arborist::parseSwcSamples(text, "fuzz.swc"), "fuzz.swc");
        arborist::measureMorphology(cell, true);
        try {
            arborist::shollProfile(cell, 1.0 + (options >> 1), 3);
        } catch (const std::invalid_argument&) {
        }
        const bool burke = (options & 1) == 0;
        validateAsPopulation(burke ? arborist::GrowthModel::BurkeMarks : arborist::GrowthModel::Hillman,
                             burke ? "m.prm" : "h.prm", cell);
    } catch (const arborist::SwcError&) {
    }
    arborist::resetProcessState();
    return 0;
}
