/*
 * Turns SWC text into samples in one pass over its bytes, without copying lines. parseSwcSamples
 * finds each line end, skips blank and comment lines, cuts out at most seven fields with
 * nextField, then hands each field to LineReader to become a checked number. nextField reads plain
 * decimals on the way, and LineReader falls back to std::from_chars only for the fields it left
 * unread. Every fault becomes an SwcError carrying LineReader's line counter.
 */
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

constexpr double kPowersOfTen[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                   1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

// A field of a line: its text and, for the plain decimals that SWC writers use, the value
// read on the way.
struct Field {
    std::string_view text;
    // True when nextField read the number in its own pass; value is the field's number only then.
    bool known = false;
    double value = 0.0;
};

// The field at the cursor, up to the next blank. A plain decimal ("-12.345", "7") of at most
// 15 significant digits and 22 decimals is read in the same pass: its digits and the power
// of ten are exact doubles, so their quotient is the correctly rounded value, as the general
// conversion gives it. Anything else is left to the general conversion.
Field nextField(const char*& cursor, const char* lineEnd) {
    const char* start = cursor;
    const char* at = cursor;
    // The sign is applied after the division, so "-0" reads as negative zero, which the radius
    // check later accepts because it compares equal to zero.
    const bool negative = at < lineEnd && *at == '-';
    if (at < lineEnd && (*at == '-' || *at == '+')) {
        ++at;
    }
    uint64_t digits = 0;
    int significant = 0;
    int decimals = 0;
    bool point = false;
    bool anyDigit = false;
    for (; at < lineEnd; ++at) {
        const char c = *at;
        if (c >= '0' && c <= '9') {
            anyDigit = true;
            // Leading zeros are not significant, but decimals counts every digit after the point:
            // "007.50" gives digits 750, significant 3, decimals 2, so 750 / 1e2 = 7.5.
            significant += digits != 0 || c != '0' ? 1 : 0;
            if (significant > 15) {
                break;
            }
            digits = digits * 10 + static_cast<uint64_t>(c - '0');
            decimals += point ? 1 : 0;
        } else if (c == '.' && !point) {
            point = true;
        } else {
            break;
        }
    }
    Field field;
    // Only a scan that ended at a blank or the line's end is trusted; "1e5", "1.2.3" or "12abc"
    // stop on another character and are left for from_chars to accept or refuse.
    if (anyDigit && significant <= 15 && decimals <= 22 && (at == lineEnd || isBlank(*at))) {
        field.known = true;
        field.value = static_cast<double>(digits) / kPowersOfTen[decimals];
        field.value = negative ? -field.value : field.value;
    }
    while (at < lineEnd && !isBlank(*at)) {
        ++at;
    }
    field.text = std::string_view(start, static_cast<std::size_t>(at - start));
    cursor = at;
    return field;
}

// Reads the fields of one line, failing with the file, the line and the fault.
struct LineReader {
    // line is advanced for every line of the text, comments and blanks included, so messages name
    // the file's own line.
    const std::string& fileName;
    int line = 0;

    [[noreturn]] void fail(const std::string& fault) const { throw SwcError(fileName, line, fault); }

    double number(const Field& field, int index) const {
        return field.known ? field.value : number(field.text, index);
    }

    // The fast path takes a known value only when it is whole and in range; anything else goes
    // through the text, so every fault message is built in one place.
    int64_t wholeNumber(const Field& field, int index, int64_t lowest, int64_t highest) const {
        if (field.known && field.value == std::floor(field.value) && field.value >= static_cast<double>(lowest) &&
            field.value <= static_cast<double>(highest)) {
            return static_cast<int64_t>(field.value);
        }
        return wholeNumber(field.text, index, lowest, highest);
    }

    double number(std::string_view field, int index) const {
        const char* begin = field.data();
        const char* end = begin + field.size();
        if (begin != end && *begin == '+') {
            ++begin;  // from_chars takes no plus sign
        }
        double value = 0.0;
        const auto [ptr, ec] = std::from_chars(begin, end, value);
        // result_out_of_range passes here so that it is reported below as not finite; characters
        // left after the number fail here.
        if (ptr != end || (ec != std::errc{} && ec != std::errc::result_out_of_range)) {
            fail("field " + std::to_string(index + 1) + " (" + kFieldNames[index] + ") is not a number: '" +
                 std::string(field) + "'");
        }
        // std::from_chars also reads "inf" and "nan", which are refused here with values beyond
        // the double range.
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
        // Plain digits in range return here; "3.0", a value past int64 or one outside
        // lowest..highest go to the decimal path, where "3.0" reads as 3.0, is whole and in range,
        // and gives 3.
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

// Bounds of 2^53 keep each accepted whole number exact in a double, so "12.0" and "12" read alike
// and the final cast is exact.
constexpr int64_t kLargestNumber = int64_t{1} << 53;  // exact in a double, for "12.0" forms

}  // namespace

std::vector<SwcSample> parseSwcSamples(std::string_view text, const std::string& fileName) {
    std::vector<SwcSample> samples;
    // Only a capacity guess: 4800 bytes of text reserve 101 samples, and the vector still grows
    // past that.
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
        // The next line's start is taken before any field is read, so the continue below still
        // moves on.
        at = lineEnd + (lineEnd < end ? 1 : 0);
        while (cursor < lineEnd && isBlank(*cursor)) {
            ++cursor;
        }
        if (cursor == lineEnd || *cursor == '#') {
            continue;  // blank line, comment or header
        }
        Field fields[kFields];
        int found = 0;
        while (cursor < lineEnd && found < kFields) {
            fields[found++] = nextField(cursor, lineEnd);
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
        // The lower bound lets a negative number pass the range test so that it meets the clearer
        // "is negative" message below.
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
            reader.fail("negative radius " + std::string(fields[5].text) + " of sample " + std::to_string(sample.id));
        }
        // The parent is only range-checked; whether it names an existing sample is not looked at
        // here.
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
    // fread gives 0 both at the end of the file and on failure; ferror below tells the two apart.
    while ((count = std::fread(buffer, 1, sizeof buffer, file.get())) > 0) {
        bytes.append(buffer, count);
    }
    if (std::ferror(file.get())) {
        throw SwcError(path, 0, std::string("cannot be read: ") + std::strerror(errno));
    }
    return bytes;
}

}  // namespace arborist
