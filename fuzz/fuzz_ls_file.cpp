// The ls file: read, mutated a small number of times (-u) and rewritten into a small
// string (-S), as the ls road of the run does. The first byte of the input chooses the
// options; the rest is the file.
//   bits 0-2: the mutation count; bit 3: -u given at all; bits 4-5: -S 1, 2, 4 or 8 Kbytes
#include "fuzz_support.h"

#include "driver/run.h"

#include <string>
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
    arborist::fuzz::writeFile("fuzz.ls", data + 1, size - 1);
    // -L seeds the generator with 0, so that the mutations replay.
    std::vector<std::string> words{"arborist", "-S" + std::to_string(1u << ((options >> 4) & 3u)), "-L0"};
    if ((options & 8u) != 0) {
        words.push_back("-u" + std::to_string(options & 7u));
    }
    words.push_back("fuzz");
    arborist::fuzz::CommandLine commandLine(words);
    arborist::fuzz::runStage(commandLine, [] {
        arborist::readRunOptions();
        arborist::runLsRoad();
    });
    return 0;
}
