#include "morphometry/swc_reader.h"

#include "morphometry/swc_error.h"

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <memory>

namespace arborist {

namespace {

constexpr int kFields = 7;
constexpr const char* kFieldNames[kFields] = {"sample number", "type", "x", "y", "z", "radius", "parent"};

bool isBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f';
}

// One line's fields, each a view into the text.
struct LineReader {
    const std::string& fileName;
    int line = 0;

    [[noreturn]] void fail(const std::string& fault) const { throw SwcError(fileName, line, fault); }

    double number(std::string_view field, int index) const {
        const char* begin = field.data();
        const char* end = begin + field.size();
        if (begin != end && *begin == '+') {
            ++begin;  // from_chars takes no plus sign
        }
        double value = 0.0;
        const auto [ptr, ec] = std::from_chars(begin, end, value);
        if (ptr != end || (ec != std::errc{} && ec != std::errc::result_out_of_range)) {
            fail("field " + std::to_string(index + 1) + " (" + kFieldNames[index] + ") is not a number: '" +
                 std::string(field) + "'");
        }
        if (!std::isfinite(value) || ec == std::errc::result_out_of_range) {
            fail("field " + std::to_string(index + 1) + " (" + kFieldNames[index] +
                 ") is not a finite number: '" + std::string(field) + "'");
        }
        return value;
    }

    // Whole numbers may be written as decimals with a zero fraction ("3.0"), as some tools do.
    int64_t wholeNumber(std::string_view field, int index, int64_t lowest, int64_t highest) const {
        int64_t value = 0;
        const char* begin = field.data();
        const char* end = begin + field.size();
        if (begin != end && *begin == '+') {
            ++begin;
        }
        const auto [ptr, ec] = std::from_chars(begin, end, value);
        if (ec == std::errc{} && ptr == end && value >= lowest && value <= highest) {
            return value;
        }
        const double decimal = number(field, index);
        if (decimal != std::floor(decimal) || decimal < static_cast<double>(lowest) ||
            decimal > static_cast<double>(highest)) {
            fail("field " + std::to_string(index + 1) + " (" + kFieldNames[index] +
                 ") is not a whole number: '" + std::string(field) + "'");
        }
        return static_cast<int64_t>(decimal);
    }
};

constexpr int64_t kLargestNumber = int64_t{1} << 53;  // exact in a double, for "12.0" forms

}  // namespace

std::vector<SwcSample> parseSwcSamples(std::string_view text, const std::string& fileName) {
    std::vector<SwcSample> samples;
    samples.reserve(text.size() / 48 + 1);  // a compartment line is about 50 characters
    LineReader reader{fileName};
    const char* at = text.data();
    const char* const end = at + text.size();
    while (at < end) {
        ++reader.line;
        const char* lineEnd = static_cast<const char*>(std::memchr(at, '\n', static_cast<std::size_t>(end - at)));
        if (lineEnd == nullptr) {
            lineEnd = end;
        }
        const char* cursor = at;
        at = lineEnd + (lineEnd < end ? 1 : 0);
        while (cursor < lineEnd && isBlank(*cursor)) {
            ++cursor;
        }
        if (cursor == lineEnd || *cursor == '#') {
            continue;  // blank line, comment or header
        }
        std::string_view fields[kFields];
        int found = 0;
        while (cursor < lineEnd && found < kFields) {
            const char* start = cursor;
            while (cursor < lineEnd && !isBlank(*cursor)) {
                ++cursor;
            }
            fields[found++] = std::string_view(start, static_cast<std::size_t>(cursor - start));
            while (cursor < lineEnd && isBlank(*cursor)) {
                ++cursor;
            }
        }
        if (found < kFields) {
            reader.fail(std::to_string(found) + (found == 1 ? " field" : " fields") +
                        " where a sample has 7 (sample number, type, x, y, z, radius, parent)");
        }
        SwcSample sample;
        sample.line = reader.line;
        sample.id = reader.wholeNumber(fields[0], 0, std::numeric_limits<int64_t>::min() / 2, kLargestNumber);
        if (sample.id < 0) {
            reader.fail("sample number " + std::to_string(sample.id) + " is negative");
        }
        sample.type = static_cast<int32_t>(reader.wholeNumber(fields[1], 1, std::numeric_limits<int32_t>::min(),
                                                              std::numeric_limits<int32_t>::max()));
        sample.x = reader.number(fields[2], 2);
        sample.y = reader.number(fields[3], 3);
        sample.z = reader.number(fields[4], 4);
        sample.radius = reader.number(fields[5], 5);
        if (sample.radius < 0.0) {
            reader.fail("negative radius " + std::string(fields[5]) + " of sample " + std::to_string(sample.id));
        }
        sample.parent = reader.wholeNumber(fields[6], 6, -kLargestNumber, kLargestNumber);
        samples.push_back(sample);
    }
    return samples;
}

namespace {

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};

}  // namespace

std::string readFileBytes(const std::string& path) {
    const std::unique_ptr<std::FILE, FileCloser> file{std::fopen(path.c_str(), "rb")};
    if (!file) {
        throw SwcError(path, 0, std::string("cannot be read: ") + std::strerror(errno));
    }
    std::string bytes;
    char buffer[1 << 16];
    std::size_t count = 0;
    while ((count = std::fread(buffer, 1, sizeof buffer, file.get())) > 0) {
        bytes.append(buffer, count);
    }
    if (std::ferror(file.get())) {
        throw SwcError(path, 0, std::string("cannot be read: ") + std::strerror(errno));
    }
    return bytes;
}

}  // namespace arborist
