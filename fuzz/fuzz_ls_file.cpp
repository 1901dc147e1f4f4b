// The ls file, through the whole ls road: read, mutated a small number of times (-u),
// rewritten into a small string (-S), then walked into one output file. The first two bytes
// of the input choose the options; the rest is the file.
//   byte 0, bits 0-2: the mutation count; bit 3: -u given at all; bits 4-5: -S 1, 2, 4 or 8 Kbytes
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
    arborist::fuzz::writeFile("fuzz.ls", data + 2, size - 2);
    // -L seeds the generator with 0, so that the mutations and the turtle's turns replay.
    std::vector<std::string> words{"arborist", "-S" + std::to_string(1u << ((options >> 4) & 3u)), "-L0"};
    if ((options & 8u) != 0) {
        words.push_back("-u" + std::to_string(options & 7u));
    }
    arborist::fuzz::addWalkOptions(words, data[1]);
    words.push_back("fuzz");
    arborist::fuzz::CommandLine commandLine(words);
    arborist::fuzz::runStage(commandLine, [] {
        arborist::readRunOptions();
        arborist::runLsRoad();
        arborist::writeOutput();
    });
    return 0;
}
