// The L-string: walked by the turtle into the output file, as the driver's last stage does.
// The first two bytes of the input choose the format and the options; the rest is the
// string (cut to the 16-Kbyte string size).
//   byte 0: the format (fuzz_support.h, addOutputFormat)
//   byte 1, bit 0: -i; bit 1: -g; bit 2: fractional depth (the fraction is byte 1's top
//   three bits, in eighths, so that 0 is possible); bit 3: -L 30; bit 4: -P 0.5;
//   bit 5: -X e (a cube); bit 6: -t 5; bit 7: -p 50
#include "fuzz_support.h"

#include "driver/run.h"
#include "driver/run_settings.h"
#include "driver/working_buffers.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr std::size_t kStringKbytes = 16;

// The values that the ls reader gives a file with the angle 25.7 and the thickness 8.
void setLsValues(unsigned options) {
    arborist::RunSettings& s = arborist::runSettings;
    s.angle = static_cast<float>(25.7 / 180.0 * 3.141592654);
    s.thickness = 0.08f;
    s.segmentLength = 100.0f;
    s.halfSegmentLength = 50.0f;
    s.somaDiameter = 12.0f;  // as a growth model would return it, for the soma line of -T
    if ((options & 4u) != 0) {
        s.depthFraction = static_cast<float>(options >> 5) / 8.0f;
        s.fractionalGeneration = s.depthFraction > 0.0f;
    }
}

std::vector<std::string> commandLineOf(unsigned format, unsigned options) {
    std::vector<std::string> words{"arborist", "-S" + std::to_string(kStringKbytes)};
    arborist::fuzz::addOutputFormat(words, format);
    const struct {
        unsigned bit;
        const char* word;
    } kOptions[] = {{1u, "-i"}, {2u, "-g"}, {8u, "-L30"}, {16u, "-P0.5"}, {32u, "-Xe"}, {64u, "-t5"}, {128u, "-p50"}};
    for (const auto& option : kOptions) {
        if ((options & option.bit) != 0) {
            words.push_back(option.word);
        }
    }
    words.push_back("walk");
    return words;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    arborist::fuzz::startFuzzing(argc, argv);
    arborist::fuzz::copyFixture("output/cube_element.vol", "e.vol");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) {
        return -1;
    }
    const unsigned options = data[1];
    arborist::fuzz::CommandLine commandLine(commandLineOf(data[0], options));
    arborist::fuzz::runStage(commandLine, [&] {
        arborist::readRunOptions();
        arborist::allocateWorkingBuffers();
        // The string ends at its first NUL, as a string that rewriting or a model left.
        const std::size_t length = std::min(size - 2, kStringKbytes * 1024 - 1);
        std::memcpy(arborist::workingBuffers.lString, data + 2, length);
        arborist::workingBuffers.lString[length] = '\0';
        setLsValues(options);
        arborist::writeOutput();
    });
    return 0;
}
