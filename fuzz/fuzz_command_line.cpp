// The command line: arbitrary words, one per line of the input, given to the whole run
// (runProgram). The option scanner, every query of the driver and the file-name search
// see them as typed. The scratch directory holds small inputs for both roads and a base
// element: the ls file "a" (a.ls), the parameter files "m.prm" and "h.prm" and the mesh "e"
// (e.vol). With -o a run may write under any name there, even an input's, so every
// execution starts from the inputs alone.
#include "fuzz_support.h"

#include "driver/options.h"
#include "driver/run.h"

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using arborist::fuzz::CommandLine;

constexpr const char* kLsFile =
    "# a small plant with every kind of command\n"
    "2.5\n25.7\n8\nX\n"
    "X=F[+X]>>[-X]>[&X]!F{.f.z.}c~tX\n"
    "F=FF\n"
    "@\n";

// Large enough for the small inputs above; the default of 2 Mbytes would make one
// execution slow without reaching other code.
constexpr const char* kSmallStringSize = "-S16";
constexpr long kLargestStringKbytes = 64;
constexpr short kLargestMutationCount = 64;
constexpr float kLargestDepth = 64.0f;
// A picture of thousands of pixels each way is drawn correctly but takes seconds under the
// sanitizers; small ones reach the same code.
constexpr int kLargestPictureSide = 256;

// Whether the command line stays within the sizes that keep one execution fast; also
// true when a query already ends the run (it ends the real run the same way).
bool withinLimits(CommandLine& commandLine, bool& stringSizeGiven) {
    bool within = true;
    arborist::fuzz::runStage(commandLine, [&] {
        std::string argument;
        long kilobytes = 0;
        stringSizeGiven = arborist::queryOption('S', argument);
        if (stringSizeGiven && std::sscanf(argument.c_str(), "%ld", &kilobytes) == 1 &&
            kilobytes > kLargestStringKbytes) {
            within = false;
        }
        short count = 0;
        if (arborist::queryOption('u', argument) && std::sscanf(argument.c_str(), "%hd", &count) == 1 &&
            count > kLargestMutationCount) {
            within = false;
        }
        float depth = 0.0f;
        if (arborist::queryOption('r', argument) && std::sscanf(argument.c_str(), "%f", &depth) == 1 &&
            depth > kLargestDepth) {
            within = false;
        }
        int width = 0;
        int height = 0;
        if (arborist::queryOption('W', argument) &&
            std::sscanf(argument.c_str(), "%d%*[xX]%d", &width, &height) >= 1 &&
            (width > kLargestPictureSide || height > kLargestPictureSide)) {
            within = false;
        }
    });
    return within;
}

// Removes whatever the last execution wrote and puts the inputs back as they were.
void restoreInputs() {
    for (const auto& entry : std::filesystem::directory_iterator(".")) {
        std::filesystem::remove_all(entry.path());
    }
    arborist::fuzz::writeFile("a.ls", kLsFile);
    arborist::fuzz::copyFixture("models/burke_constant_tree.prm", "m.prm");
    arborist::fuzz::copyFixture("models/hillman_constant_tree.prm", "h.prm");
    arborist::fuzz::copyFixture("output/cube_element.vol", "e.vol");
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    arborist::fuzz::startFuzzing(argc, argv);
    restoreInputs();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<std::string> words{"arborist"};
    if (size > 0) {
        words.emplace_back();
        for (std::size_t i = 0; i < size; ++i) {
            if (data[i] == '\n') {
                words.emplace_back();
            } else {
                words.back().push_back(static_cast<char>(data[i]));
            }
        }
    }
    for (const std::string& word : words) {
        if (word.find('/') != std::string::npos) {
            return -1;  // files outside the scratch directory are not the program's inputs
        }
    }
    bool stringSizeGiven = false;
    {
        CommandLine probe(words);
        if (!withinLimits(probe, stringSizeGiven)) {
            return -1;
        }
    }
    if (!stringSizeGiven && words.size() > 1) {
        words.insert(words.begin() + 1, kSmallStringSize);  // the first -S wins; there is no other
    }
    restoreInputs();
    CommandLine commandLine(words);
    arborist::fuzz::startRun(commandLine);
    arborist::runProgram(commandLine.argc(), commandLine.argv());
    arborist::fuzz::finishRun();
    return 0;
}
