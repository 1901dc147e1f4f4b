/*
 * Turns option arguments into numbers and sizes. Each reader asks the scanner for its letter's
 * argument with queryOption and parses it with a sscanf conversion through parseWith. It then
 * stores the value, or warns and stores the part that parsed, or stops the run through fatalError.
 * The float reader and the ranged reader parse into a copy and check it before the caller's
 * setting changes. Picture sizes use their own two-pattern parse.
 */
#include "driver/option_values.h"

#include "driver/console.h"
#include "driver/options.h"

#include <cmath>
#include <cstdio>
#include <limits>
#include <string_view>

namespace arborist {

namespace {

// Blanks after the number are not a mistake; anything else is.
bool onlyBlanksFrom(const std::string& text, int consumed) {
    // Starts at the count that %n stored, so only the text after the number is checked. A newline
    // or any other character there makes the argument only the start of a number.
    for (std::size_t i = static_cast<std::size_t>(consumed); i < text.size(); ++i) {
        if (text[i] != ' ' && text[i] != '\t') {
            return false;
        }
    }
    return true;
}

// Returns Nothing when the conversion matches nothing, and then value is left untouched. Otherwise
// it stores the number, and what follows the number decides between Whole and Start. The %n count
// is not part of sscanf's return, so a match gives 1. For "3abc" with %ld, 3 is stored, consumed
// is 1 and 'a' follows, so the result is Start.
template <typename T>
NumberParse parseWith(const std::string& text, const char* conversion, T& value) {
    T parsed{};
    int consumed = 0;
    if (std::sscanf(text.c_str(), conversion, &parsed, &consumed) != 1) {
        return NumberParse::Nothing;
    }
    value = parsed;
    return onlyBlanksFrom(text, consumed) ? NumberParse::Whole : NumberParse::Start;
}

std::string shown(float value) {
    char text[64];
    std::snprintf(text, sizeof text, "%g", static_cast<double>(value));
    return text;
}

std::string shown(long value) {
    return std::to_string(value);
}

std::string shown(short value) {
    return std::to_string(value);
}

// The long and short readers use this, since they need no further check. When nothing parses,
// value still holds the setting's earlier value, and the warning names that value: "abc" for a
// setting holding 2 says 2 is used instead.
template <typename T>
bool readWithWarning(char letter, T& value) {
    std::string text;
    if (!queryOption(letter, text)) {
        return false;
    }
    if (parseNumber(text, value) != NumberParse::Whole) {
        warnNotANumber(letter, text, shown(value));
    }
    return true;
}

}  // namespace

NumberParse parseNumber(const std::string& text, float& value) {
    return parseWith(text, "%f%n", value);
}

NumberParse parseNumber(const std::string& text, long& value) {
    return parseWith(text, "%ld%n", value);
}

NumberParse parseNumber(const std::string& text, short& value) {
    return parseWith(text, "%hd%n", value);
}

void warnNotANumber(char letter, const std::string& text, const std::string& used) {
    printWarning("option -%c: %s is not a number; %s is used instead", letter, text.c_str(),
                 used.c_str());
}

bool readOptionNumber(char letter, float& value) {
    std::string text;
    if (!queryOption(letter, text)) {
        return false;
    }
    // Parsing into a copy lets the finiteness check run before the setting changes. %f accepts inf
    // and nan, and those stop the run here.
    float parsed = value;
    const NumberParse parse = parseNumber(text, parsed);
    if (!std::isfinite(parsed)) {
        fatalError("Option -%c: %s is not a finite number", letter, text.c_str());
    }
    if (parse != NumberParse::Whole) {
        warnNotANumber(letter, text, shown(parsed));
    }
    value = parsed;
    return true;
}

bool readOptionNumber(char letter, long& value) {
    return readWithWarning(letter, value);
}

bool readOptionNumber(char letter, short& value) {
    return readWithWarning(letter, value);
}

bool readOptionNumber(char letter, long lowest, long highest, long& value) {
    std::string text;
    if (!queryOption(letter, text)) {
        return false;
    }
    // Because parsed starts from the current value, an argument that is no number at all is
    // checked against the range as that old value. For -u, whose range is 0 to 32767, "40000"
    // stops the run and "12x" gives 12 with a warning.
    long parsed = value;
    const NumberParse parse = parseNumber(text, parsed);
    // "%ld" gives the largest or smallest long for a number beyond them: refused as well.
    if (parsed < lowest || parsed > highest) {
        fatalError("Option -%c: %s is not in the range %ld to %ld", letter, text.c_str(), lowest, highest);
    }
    if (parse != NumberParse::Whole) {
        warnNotANumber(letter, text, shown(parsed));
    }
    value = parsed;
    return true;
}

bool readObjectLimit(char letter, int32_t& limit) {
    // Only the int32_t range is allowed. Where long is wider than 32 bits, 3000000000 stops the
    // run.
    long value = limit;
    if (!readOptionNumber(letter, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max(),
                          value)) {
        return false;
    }
    limit = static_cast<int32_t>(value);
    // A negative limit is kept, and the warning shows its bits as unsigned: -1 reads as
    // 4294967295. The option is queried a second time only to get the text, which the reader above
    // does not return.
    if (limit < 0) {
        std::string text;
        queryOption(letter, text);
        printWarning("option -%c: %s is not a count; %s is used instead", letter, text.c_str(),
                     std::to_string(static_cast<uint32_t>(limit)).c_str());
    }
    return true;
}

namespace {

constexpr int kSmallestPicture = 16;
constexpr int kLargestPicture = 8192;

// Width and height are written before the range check, so a refused size still changes them, and
// the caller then stops the run. Unlike the number readers, this parse allows no trailing blanks:
// consumed must reach the end of the text.
bool parsePictureSize(const std::string& text, int& width, int& height) {
    int first = 0;
    int second = 0;
    int consumed = 0;
    char times = 0;
    // %c takes the next character as it is, blanks included. So 800x600 and 800X600 give 800 by
    // 600, while "800 x600" fails both patterns. A lone 512 falls through to the second pattern
    // and gives 512 by 512.
    if (std::sscanf(text.c_str(), "%d%c%d%n", &first, &times, &second, &consumed) == 3 &&
        (times == 'x' || times == 'X') && static_cast<std::size_t>(consumed) == text.size()) {
        width = first;
        height = second;
    } else if (std::sscanf(text.c_str(), "%d%n", &first, &consumed) == 1 &&
               static_cast<std::size_t>(consumed) == text.size()) {
        width = first;
        height = first;
    } else {
        return false;
    }
    return width >= kSmallestPicture && width <= kLargestPicture && height >= kSmallestPicture &&
           height <= kLargestPicture;
}

}  // namespace

bool readPictureSize(char letter, int& width, int& height, bool picture) {
    std::string text;
    if (!queryOption(letter, text)) {
        return false;
    }
    if (!parsePictureSize(text, width, height)) {
        fatalError("Picture size [%s] of option -%c is not a size such as 800x600, from %d to %d pixels "
                   "each way",
                   text.c_str(), letter, kSmallestPicture, kLargestPicture);
    }
    if (!picture) {
        printWarning("option -%c: the size counts only for a picture (-o NAME.png); nothing else changes",
                     letter);
    }
    return true;
}

}  // namespace arborist
