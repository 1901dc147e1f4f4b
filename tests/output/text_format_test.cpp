#include "output/text_format.h"

#include <gtest/gtest.h>

#include <bit>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <random>
#include <string>

namespace arborist {
namespace {

std::string viaFormatG(double value) {
    char text[512];
    return std::string(text, formatG(text, value));
}

std::string viaFormatF(double value) {
    char text[512];
    return std::string(text, formatF(text, value));
}

std::string viaPrintf(const char* conversion, double value) {
    char text[512];
    const int length = std::snprintf(text, sizeof text, conversion, value);
    return std::string(text, static_cast<std::size_t>(length));
}

// Counts the values whose text differs from printf's and reports the first one.
struct Comparison {
    long checked = 0;
    long different = 0;
    std::string firstDifference;

    void check(double value, bool fixedToo) {
        ++checked;
        compare(viaFormatG(value), viaPrintf("%g", value), value);
        if (fixedToo) {
            compare(viaFormatF(value), viaPrintf("%f", value), value);
        }
    }
    void compare(const std::string& ours, const std::string& printed, double value) {
        if (ours != printed && different++ == 0) {
            firstDifference = printed + " != " + ours + " for bits " +
                              std::to_string(std::bit_cast<uint64_t>(value));
        }
    }
};

TEST(TextFormat, WritesTheTextOfPrintfForChosenValues) {
    const double infinity = std::numeric_limits<double>::infinity();
    struct Case {
        double value;
        const char* general;
        const char* fixed;
    };
    const Case cases[] = {
        {0.0, "0", "0.000000"},
        {-0.0, "-0", "-0.000000"},
        {1.0e30f, "1e+30", "1000000015047466219876688855040.000000"},
        {89.53537f, "89.5354", "89.535370"},
        {0.3f, "0.3", "0.300000"},
        {100000.0, "100000", "100000.000000"},
        {1234565.0, "1.23456e+06", "1234565.000000"},  // a tie goes to the even digit
        {0.0078125, "0.0078125", "0.007812"},           // a tie in the sixth decimal
        {999999.5, "1e+06", "999999.500000"},           // rounds up to even, a seventh digit
        {999998.5, "999998", "999998.500000"},          // rounds down to even
        {0.000123457, "0.000123457", "0.000123"},
        {0.0001, "0.0001", "0.000100"},
        {0.00001, "1e-05", "0.000010"},
        {-2.5, "-2.5", "-2.500000"},
        {infinity, "inf", "inf"},
        {-infinity, "-inf", "-inf"},
        {std::numeric_limits<double>::quiet_NaN(), "nan", "nan"},
        {-std::numeric_limits<double>::quiet_NaN(), "-nan", "-nan"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(viaFormatG(c.value), c.general);
        EXPECT_EQ(viaFormatF(c.value), c.fixed);
    }
}

TEST(TextFormat, IntegersAreWrittenAsPrintfDoes) {
    const long values[] = {0, 7, -3, 3000, LONG_MAX, LONG_MIN};
    for (const long value : values) {
        char text[64];
        char printed[64];
        std::snprintf(printed, sizeof printed, "%ld", value);
        EXPECT_EQ(std::string(text, formatInt(text, value)), printed);
    }
}

TEST(TextFormat, EveryKindOfFloatGivesPrintfsText) {
    Comparison comparison;
    // Single-precision values, as every coordinate is: a spread over all bit patterns
    // (tiny, subnormal, huge, negative, NaN payloads) and the special patterns themselves.
    constexpr uint64_t kStride = 2861;  // odd, so the low bits vary too
    for (uint64_t bits = 0; bits <= 0xFFFFFFFFull; bits += kStride) {
        const float value = std::bit_cast<float>(static_cast<uint32_t>(bits));
        comparison.check(value, true);
    }
    const uint32_t specials[] = {0x00000000u, 0x80000000u, 0x7F800000u, 0xFF800000u,
                                 0x7FC00000u, 0xFFC00000u, 0x00000001u, 0x7F7FFFFFu};
    for (const uint32_t bits : specials) {
        comparison.check(std::bit_cast<float>(bits), true);
    }
    EXPECT_EQ(comparison.different, 0) << comparison.firstDifference;
    EXPECT_GT(comparison.checked, 1'400'000);
}

TEST(TextFormat, TiesAndWholeDoublesGivePrintfsText) {
    Comparison comparison;
    // j/128 for odd j ties in the sixth decimal; j/64 ties in the seventh significant digit;
    // odd multiples of 5 from a million tie in the seventh significant digit as well.
    for (int j = 1; j < 400'000; j += 2) {
        comparison.check(j / 128.0, true);
        comparison.check(-j / 64.0, true);
    }
    for (long n = 1'000'005; n < 1'500'000; n += 10) {
        comparison.check(static_cast<double>(n), true);
        comparison.check(static_cast<double>(n) * 1.0e-7, true);
    }
    std::mt19937_64 generator(20011);
    for (int i = 0; i < 400'000; ++i) {
        const double value = std::bit_cast<double>(generator());
        comparison.check(value, std::fabs(value) < 1.0e40);  // "%f" of huge doubles is slow
    }
    // Around every power of ten and every rounding boundary 9.999995 10^e, a few steps each way.
    for (int e = -8; e <= 8; ++e) {
        const double power = std::pow(10.0, e);
        for (double value : {power, power * 0.9999995, power * 0.99999949999, power * 1.0000005}) {
            for (int step = 0; step < 4; ++step) {
                comparison.check(value, true);
                comparison.check(-value, true);
                value = std::nextafter(value, 0.0);
            }
        }
    }
    for (const double value : {999999.5, 999998.5, 99999.95, 0.000015, 0.00001, 9.9999949999e-6}) {
        comparison.check(value, true);
    }
    for (int e = -320; e <= 308; ++e) {
        comparison.check(std::pow(10.0, e), true);
        comparison.check(-5.0 * std::pow(10.0, e), true);
    }
    EXPECT_EQ(comparison.different, 0) << comparison.firstDifference;
    EXPECT_GT(comparison.checked, 900'000);
}

TEST(TextFormat, FewDigitsAfterThePointGivePrintfsText) {
    long checked = 0;
    std::string firstDifference;
    auto check = [&](double value) {
        for (const int digits : {2, 3, 4}) {
            const std::string conversion = "%3." + std::to_string(digits) + "lf";
            char text[512];
            const std::string ours(text, formatFixed(text, value, digits));
            ++checked;
            if (ours != viaPrintf(conversion.c_str(), value) && firstDifference.empty()) {
                firstDifference = viaPrintf(conversion.c_str(), value) + " != " + ours;
            }
        }
    };
    for (int j = -400'000; j < 400'000; j += 3) {
        check(j / 16.0);     // ties in the third and fourth decimal
        check(j / 2048.0);
    }
    std::mt19937_64 generator(4711);
    for (int i = 0; i < 300'000; ++i) {
        check(std::bit_cast<double>(generator()));
        check(static_cast<double>(std::bit_cast<float>(static_cast<uint32_t>(generator()))));
        check(std::ldexp(static_cast<double>(generator() >> 11), -static_cast<int>(generator() % 80)));
    }
    for (const double value : {0.0, -0.0, 0.005, -0.005, 1e-300, -1e-300, 4.6e18, 9.3e18, 1e300}) {
        check(value);
    }
    EXPECT_TRUE(firstDifference.empty()) << firstDifference;
    EXPECT_GT(checked, 4'000'000);
}

}  // namespace
}  // namespace arborist
