// The parameter file of each growth model, through the whole growth-model road: read by
// the model's reader, grown into a small string (-S), then walked into one output file. The
// first two bytes of the input choose the options; the rest is the file.
//   byte 0 modulo 3: -M, -H or -Y; byte 0 divided by 3, modulo 4: -S 1, 2, 4 or 8 Kbytes;
//   byte 0 divided by 12: the seed (-s)
//   byte 1: the output format and -g, -Xe (fuzz_support.h, addWalkOptions)
#include "fuzz_support.h"

#include "driver/run.h"

#include <string>
#include <vector>

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    arborist::fuzz::startFuzzing(argc, argv);
    arborist::fuzz::copyFixture("output/cube_element.vol", "e.vol");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) {
        return -1;
    }
    const unsigned options = data[0];
    arborist::fuzz::writeFile("fuzz.prm", data + 2, size - 2);
    static constexpr const char* kModels[] = {"-M", "-H", "-Y"};
    std::vector<std::string> words{"arborist", kModels[options % 3],
                                   "-S" + std::to_string(1u << (options / 3 % 4)),
                                   "-s" + std::to_string(options / 12)};
    arborist::fuzz::addWalkOptions(words, data[1]);
    words.push_back("fuzz.prm");
    arborist::fuzz::CommandLine commandLine(words);
    arborist::fuzz::runStage(commandLine, [] {
        const arborist::ModelSelectors models = arborist::readRunOptions();
        arborist::runGrowthModelRoad(models);
        arborist::writeOutput();
    });
    return 0;
}
