// A population's manifest, which a second run reads to resume and --merge reads to join
// slices: any file is read as a manifest or refused with a message, and a manifest that
// is read is written again in a form that reads back to the very same text.
#include "fuzz_support.h"

#include "population/manifest.h"
#include "population/population_error.h"

#include <cstdlib>
#include <optional>
#include <string>

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    arborist::fuzz::startFuzzing(argc, argv);
    return 0;
}

namespace {

std::optional<arborist::Manifest> read(const std::string& text) {
    arborist::fuzz::writeFile("manifest.csv", text);
    try {
        return arborist::readManifest("manifest.csv");
    } catch (const arborist::PopulationError&) {
        return std::nullopt;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const auto manifest = read(std::string(reinterpret_cast<const char*>(data), size));
    if (!manifest) {
        return 0;
    }
    const std::string written = arborist::manifestText(*manifest);
    const auto again = read(written);
    if (!again || arborist::manifestText(*again) != written) {
        std::abort();  // a manifest the program wrote does not read back as itself
    }
    return 0;
}
