// Reading SWC text into its samples, as any tool writes it: "#" comments and headers,
// blank lines, CRLF line ends, fields separated by blanks or tabs, extra columns after the
// seventh ignored. Every other irregularity is an SwcError naming the file and the line.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace arborist {

// One line of an SWC file: sample number, type, position, radius, parent (negative: none).
struct SwcSample {
    int64_t id = 0;
    int32_t type = 0;
    double x = 0.0;
    double y = 0.0;
    double z = 0.0;
    double radius = 0.0;
    int64_t parent = -1;
    int32_t line = 0;  // 1-based line of the file
};

// The samples of the text in file order. Checks each line on its own: seven fields,
// whole sample, type and parent numbers, finite coordinates, a radius that is not
// negative, a sample number that is not negative. fileName is for the messages.
std::vector<SwcSample> parseSwcSamples(std::string_view text, const std::string& fileName);

// The whole file, or an SwcError with the system's reason.
std::string readFileBytes(const std::string& path);

}  // namespace arborist
