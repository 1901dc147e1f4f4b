// The base-element VOL file (-X): read, then placed along the segments of a small fixed
// L-string in every output format, with the ground plane, as the walk and the driver do.
// The input is the whole file.
#include "fuzz_support.h"

#include "driver/run.h"
#include "driver/run_settings.h"
#include "driver/working_buffers.h"

#include <cstring>
#include <string>
#include <vector>

namespace {

// Segments in several directions, one of length 0, a half step, colour changes (also
// past 8 and below 0 for the blob set) and a random turn.
constexpr char kWalk[] = "F[+F(0)]&(45)F[-F]c(10)Z~F[c(-3)^F]|F$F";

// The values that the ls reader gives a file with the angle 25.7 and the thickness 8.
void setLsValues() {
    arborist::RunSettings& s = arborist::runSettings;
    s.angle = static_cast<float>(25.7 / 180.0 * 3.141592654);
    s.thickness = 0.08f;
    s.segmentLength = 100.0f;
    s.halfSegmentLength = 50.0f;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    arborist::fuzz::startFuzzing(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    arborist::fuzz::writeFile("fuzz.vol", data, size);
    for (unsigned choice = 0; choice < arborist::fuzz::kOutputFormatChoices; ++choice) {
        std::vector<std::string> words{"arborist", "-S1", "-L0", "-g", "-X", "fuzz"};
        arborist::fuzz::addOutputFormat(words, choice);
        words.push_back("walk");
        arborist::fuzz::CommandLine commandLine(words);
        arborist::fuzz::runStage(commandLine, [] {
            arborist::readRunOptions();
            arborist::allocateWorkingBuffers();
            std::memcpy(arborist::workingBuffers.lString, kWalk, sizeof kWalk);
            setLsValues();
            arborist::writeOutput();
        });
    }
    return 0;
}
