// The single-precision writers against printf itself, the plain reference, and the
// integer writer against "%ld".
#include "output/decimal_digits.h"
#include "output/text_format.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <random>
#include <string>

namespace arborist {
namespace {

std::string printed(const char* conversion, double value) {
    char text[512];
    const int length = std::snprintf(text, sizeof text, conversion, value);
    return std::string(text, static_cast<std::size_t>(length));
}

// Counts the floats whose text differs from printf's and keeps the first one.
struct FloatComparison {
    long checked = 0;
    long different = 0;
    std::string firstDifference;

    void check(float value) {
        ++checked;
        char text[512];
        compare(std::string(text, formatFloatG(text, value)), printed("%g", value), value);
        compare(std::string(text, formatFloatF(text, value)), printed("%f", value), value);
    }
    void compare(const std::string& ours, const std::string& theirs, float value) {
        if (ours != theirs && different++ == 0) {
            firstDifference = theirs + " != " + ours + " for bits " + std::to_string(std::bit_cast<uint32_t>(value));
        }
    }
};

TEST(FloatFormat, EveryKindOfFloatGivesPrintfsText) {
    FloatComparison comparison;
    constexpr uint64_t kStride = 1531;  // odd, so the low bits vary too
    for (uint64_t bits = 0; bits <= 0xFFFFFFFFull; bits += kStride) {
        comparison.check(std::bit_cast<float>(static_cast<uint32_t>(bits)));
    }
    std::mt19937 generator(16);
    for (int i = 0; i < 300'000; ++i) {
        comparison.check(std::bit_cast<float>(static_cast<uint32_t>(generator())));
    }
    const uint32_t specials[] = {0x00000000u, 0x80000000u, 0x7F800000u, 0xFF800000u, 0x7FC00000u,
                                 0xFFC00000u, 0x00000001u, 0x80000001u, 0x7F7FFFFFu, 0x00800000u};
    for (const uint32_t bits : specials) {
        comparison.check(std::bit_cast<float>(bits));
    }
    EXPECT_EQ(comparison.different, 0) << comparison.firstDifference;
    EXPECT_GT(comparison.checked, 3'000'000);
}

// The floats on either side of every point where a printed digit changes: the six
// significant digits of "%g" and the six decimals of "%f", in every decade they cover.
TEST(FloatFormat, FloatsAroundEveryRoundingPointGivePrintfsText) {
    FloatComparison comparison;
    std::mt19937 generator(61);
    auto around = [&](double point) {
        float value = static_cast<float>(point);
        for (int step = 0; step < 3; ++step) {
            value = std::nextafter(value, 0.0f);
        }
        for (int step = 0; step < 6; ++step) {
            comparison.check(value);
            comparison.check(-value);
            value = std::nextafter(value, 1.0e30f);
        }
    };
    for (int exponent = -12; exponent <= 8; ++exponent) {
        const double unit = std::pow(10.0, exponent - 5);  // the sixth significant digit
        for (int i = 0; i < 2000; ++i) {
            const auto digits = static_cast<double>(100000 + generator() % 900000);
            around((digits + 0.5) * unit);
            around(digits * unit);
        }
        around(std::pow(10.0, exponent));
        around(9.999995 * std::pow(10.0, exponent));
    }
    for (int i = 0; i < 20000; ++i) {  // "%f": halfway between two millionths
        around((static_cast<double>(generator() % 2000000000) + 0.5) * 1e-6);
    }
    for (int j = 1; j < 20000; j += 2) {  // exact ties of both conversions
        comparison.check(static_cast<float>(j / 128.0));
        comparison.check(static_cast<float>(j / 1024.0));
        comparison.check(static_cast<float>(std::ldexp(j, 20)));
    }
    EXPECT_EQ(comparison.different, 0) << comparison.firstDifference;
    EXPECT_GT(comparison.checked, 1'000'000);
}

// Doubles next to every point halfway between two printed values, where one rounding of
// the scaled value in double precision could mislead: the quick route leaves them alone.
TEST(FloatFormat, FixedDigitsNearHalfwayGivePrintfsText) {
    long checked = 0;
    std::string firstDifference;
    std::mt19937_64 generator(7);
    for (const int digits : {2, 3, 4, 6}) {
        const std::string conversion = "%." + std::to_string(digits) + "f";
        const double unit = std::pow(10.0, -digits);
        for (int i = 0; i < 40000; ++i) {
            double value = (static_cast<double>(generator() % 100000000) + 0.5) * unit;
            for (int step = 0; step < 4; ++step) {
                value = std::nextafter(value, 0.0);
            }
            for (int step = 0; step < 8; ++step) {
                for (const double signedValue : {value, -value}) {
                    char text[512];
                    const std::string ours(text, formatFixed(text, signedValue, digits));
                    ++checked;
                    if (ours != printed(conversion.c_str(), signedValue) && firstDifference.empty()) {
                        firstDifference = printed(conversion.c_str(), signedValue) + " != " + ours;
                    }
                }
                value = std::nextafter(value, 1.0e300);
            }
        }
    }
    EXPECT_TRUE(firstDifference.empty()) << firstDifference;
    EXPECT_GT(checked, 2'000'000);
}

// The digit pairs taken from one product, against division, for every six-digit number.
// Through the memo of the last value, runs of equal values and changes between values that
// differ in one bit, in sign or in kind give printf's text, and the text before stays.
TEST(FloatFormat, TheMemoOfTheLastValueGivesPrintfsText) {
    std::mt19937 generator(29);
    std::uniform_real_distribution<float> coordinate(-400.0f, 400.0f);
    const float specials[] = {0.0f, -0.0f, 1e-30f, 123456789.0f, std::numeric_limits<float>::infinity(),
                              std::numeric_limits<float>::quiet_NaN(), 1.0f, 100.0f, 0.7f};
    RepeatedFloatG last;
    long different = 0;
    float value = 0.0f;
    for (int i = 0; i < 200'000; ++i) {
        switch (generator() % 5) {
            case 0: value = coordinate(generator); break;
            case 1: value = std::nextafter(value, 1e30f); break;
            case 2: value = -value; break;
            case 3: value = specials[generator() % std::size(specials)]; break;
            default: break;  // the same value again
        }
        char text[64];
        std::memcpy(text, "<=", 2);
        char* const end = formatFloatG(text + 2, value, last);
        different += std::string(text, end) == "<=" + printed("%g", static_cast<double>(value)) ? 0 : 1;
    }
    EXPECT_EQ(different, 0);
}

// The triples' route against the pairs' and against the decimal text, for every number.
TEST(FloatFormat, SixDigitsComeOutTheSameAsTriples) {
    long different = 0;
    for (uint32_t value = 0; value < 1000000; ++value) {
        char pairs[8] = {};
        char triples[8] = {};
        storeSixDigits(pairs, value);
        storeSixDigitTriples(triples, value);
        different += std::memcmp(pairs, triples, 6) == 0 ? 0 : 1;
        if (value >= 100000) {
            const SixDigitText text = sixDigitTextOf(value);
            std::string digits = std::to_string(value);
            const int used = static_cast<int>(digits.find_last_not_of('0')) + 1;
            different += text.word == sixDigitsOf(value).word && text.used == used ? 0 : 1;
        }
    }
    EXPECT_EQ(different, 0);
}

TEST(FloatFormat, SixDigitsComeOutAsTheirThreePairs) {
    long wrong = 0;
    for (uint32_t value = 0; value < 1000000; ++value) {
        const SixDigits digits = sixDigitsOf(value);
        char text[8];
        std::memcpy(text, &digits.word, 8);
        char expected[16];
        std::snprintf(expected, sizeof expected, "%06u00", value);
        if (digits.high != value / 10000 || digits.middle != value / 100 % 100 || digits.low != value % 100 ||
            std::memcmp(text, expected, 8) != 0) {
            ++wrong;
        }
    }
    EXPECT_EQ(wrong, 0);
}

TEST(FloatFormat, IntegersOfEveryLengthGivePrintfsText) {
    std::string firstDifference;
    auto check = [&](long value) {
        char text[64];
        const std::string ours(text, formatInt(text, value));
        char theirs[64];
        std::snprintf(theirs, sizeof theirs, "%ld", value);
        if (ours != theirs && firstDifference.empty()) {
            firstDifference = std::string(theirs) + " != " + ours;
        }
    };
    long power = 1;
    for (int digits = 1; digits <= 18; ++digits, power *= 10) {
        for (const long value : {power - 1, power, power + 1, 2 * power - 1, 5 * power + 3}) {
            check(value);
            check(-value);
        }
    }
    for (long value = -20000; value <= 200000; ++value) {
        check(value);
    }
    check(std::numeric_limits<long>::max());
    check(std::numeric_limits<long>::min());
    EXPECT_TRUE(firstDifference.empty()) << firstDifference;
}

}  // namespace
}  // namespace arborist
