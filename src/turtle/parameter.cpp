#include "turtle/parameter.h"

#include "driver/run_settings.h"
#include "turtle/turtle_state.h"

#include <bit>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

namespace arborist {

namespace {

constexpr double kPowersOfTen[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                   1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                   1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

// digits / 10^afterPoint rounded to float as strtof rounds it (see readPlainDecimal);
// false for the quotients left to strtof: exactly halfway between two floats, or tiny.
bool floatOfDecimal(uint64_t digits, int afterPoint, bool negative, float& value) {
    const double quotient = static_cast<double>(digits) / kPowersOfTen[afterPoint];
    const uint64_t bits = std::bit_cast<uint64_t>(quotient);
    const bool halfway = (bits & ((uint64_t{1} << 29) - 1)) == (uint64_t{1} << 28);
    if (halfway || (quotient != 0.0 && quotient < 1.2e-38)) {
        return false;
    }
    value = static_cast<float>(negative ? -quotient : quotient);
    return true;
}

// The plain decimals that the growth models write, such as "-12.25", read without the
// general conversion but with the same result: the digits form an integer below 10^15 and
// the divisor a power of ten below 10^23, so the double quotient is correctly rounded, and
// rounding it to float gives the correctly rounded float unless the quotient falls exactly
// halfway between two floats. Anything else (exponents, blanks, special words, halfway
// quotients, tiny results) is left to strtof.
bool readPlainDecimal(const char* text, std::size_t length, float& value) {
    std::size_t at = 0;
    const bool negative = length > 0 && (text[0] == '-' || text[0] == '+') ? text[0] == '-' : false;
    if (length > 0 && (text[0] == '-' || text[0] == '+')) {
        ++at;
    }
    uint64_t digits = 0;
    int significant = 0;
    int afterPoint = 0;
    bool point = false;
    bool anyDigit = false;
    for (; at < length; ++at) {
        const char c = text[at];
        if (c >= '0' && c <= '9') {
            anyDigit = true;
            if (digits != 0 || c != '0') {
                ++significant;
            }
            digits = digits * 10 + static_cast<uint64_t>(c - '0');
            afterPoint += point ? 1 : 0;
        } else if (c == '.' && !point) {
            point = true;
        } else {
            break;
        }
    }
    // Whatever follows the number must be something strtof would stop at as well.
    const bool stopsHere = at == length || (text[at] != 'e' && text[at] != 'E' && text[at] != 'x' &&
                                            text[at] != 'X' && text[at] != 'p' && text[at] != 'P');
    if (!anyDigit || significant > 15 || afterPoint > 22 || !stopsHere) {
        return false;
    }
    return floatOfDecimal(digits, afterPoint, negative, value);
}

// The form the growth models write, "-12.25)": an optional minus, at most 15 digits with
// or without a point, and the ")" right after them, read in one pass. Exact for the same
// reason as readPlainDecimal, whose checks it repeats.
bool readModelDecimal(const char* text, float& value, const char*& close) {
    const char* at = text;
    const bool negative = *at == '-';
    at += negative ? 1 : 0;
    uint64_t digits = 0;
    const char* firstDigit = at;
    for (; static_cast<unsigned char>(*at - '0') < 10; ++at) {
        digits = digits * 10 + static_cast<uint64_t>(*at - '0');
    }
    int afterPoint = 0;
    int count = static_cast<int>(at - firstDigit);
    if (*at == '.') {
        const char* fractionStart = ++at;
        for (; static_cast<unsigned char>(*at - '0') < 10; ++at) {
            digits = digits * 10 + static_cast<uint64_t>(*at - '0');
        }
        afterPoint = static_cast<int>(at - fractionStart);
        count += afterPoint;
    }
    if (*at != ')' || count == 0 || count > 15) {
        return false;
    }
    if (!floatOfDecimal(digits, afterPoint, negative, value)) {
        return false;
    }
    close = at;
    return true;
}

// Any other parameter text: up to the next ")" (or the end of the string), read as strtof
// reads it, by readPlainDecimal where it can. Kept out of line: it is rare.
[[gnu::noinline]] float readGeneralParameter(const char* text, const char*& close) {
    close = std::strchr(text, ')');
    const std::size_t length = close != nullptr ? static_cast<std::size_t>(close - text) : std::strlen(text);
    close = text + length;
    float value = 0.0f;
    if (!readPlainDecimal(text, length, value)) {
        // The number is read from a terminated copy, so that it cannot run past the ")".
        const std::string copy(text, length);
        value = std::strtof(copy.c_str(), nullptr);
    }
    return value;
}

}  // namespace

float readParameter(const char* lString, int64_t& index) {
    const char* text = lString + index + 2;
    float value = 0.0f;
    const char* close = nullptr;
    if (!readModelDecimal(text, value, close)) {
        value = readGeneralParameter(text, close);
    }
    index = close - lString;
    if (turtleWalk.fractionalMode) {
        value *= runSettings.depthFraction;
    }
    return value;
}

}  // namespace arborist
