// "%g" and "%f" of single-precision values, the coordinates of every text output. A float
// has a 24-bit significand, so its product with 10^k for k up to 12 (whose odd factor
// 5^k has at most 28 bits) is exact in double precision: the digits that printf rounds to
// (nearest, ties to even, from the exact binary value) are that product rounded once to
// an integer. No 128-bit arithmetic, no division, no loop. Values outside the ranges
// below take the general conversions of text_format.cpp.
#include "output/decimal_digits.h"
#include "output/text_format.h"

#include <array>
#include <bit>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstring>
#if defined(__SSE2__) && defined(__x86_64__)
#include <emmintrin.h>
#endif

// The products below must be rounded to double precision, not held in wider registers.
static_assert(FLT_EVAL_METHOD == 0);

namespace arborist {

namespace {

constexpr uint32_t kSignificandBits = 23;
constexpr uint32_t kHiddenBit = uint32_t{1} << kSignificandBits;
constexpr int kExponentBias = 127 + 23;  // value = m 2^(biased - 150)

// "%g" range: floats of the binades from 2^-23 (above 1e-7) to 2^19 (below 10^6), where
// k = 5 - (decimal exponent) is at most 12, so that m 10^k is exact in double precision.
constexpr int kFirstGeneralBinade = 104;
constexpr int kLastGeneralBinade = 145;

constexpr uint64_t powerOfTen(int n) {
    uint64_t power = 1;
    for (int i = 0; i < n; ++i) {
        power *= 10;
    }
    return power;
}

// Per binade [2^b, 2^(b+1)): the decimal exponent of its start, and the factors that bring
// a value with that exponent (or the next one, for the part of the binade at or above the
// next power of ten) to six digits before the point.
struct Binade {
    int exponent = 0;
    double scales[2] = {};  // 10^(5 - exponent), and 10^(4 - exponent) at or above `above`
    uint64_t above = 0;     // the least significand whose value reaches 10^(exponent + 1)
};

constexpr int decimalExponentOfPowerOfTwo(int b) {
    if (b >= 0) {
        int exponent = 0;
        for (uint64_t power = uint64_t{1} << b; power >= 10; power /= 10) {
            ++exponent;
        }
        return exponent;
    }
    // 2^b for b < 0 lies between 10^-(digits of 2^-b) and the next power of ten.
    int digits = 0;
    for (uint64_t power = uint64_t{1} << -b; power > 0; power /= 10) {
        ++digits;
    }
    return -digits;
}

constexpr auto kBinades = [] {
    std::array<Binade, kLastGeneralBinade + 1> binades{};
    for (int biased = kFirstGeneralBinade; biased <= kLastGeneralBinade; ++biased) {
        Binade& binade = binades[biased];
        binade.exponent = decimalExponentOfPowerOfTwo(biased - 127);
        binade.scales[0] = static_cast<double>(powerOfTen(5 - binade.exponent));
        binade.scales[1] = binade.exponent < 5 ? static_cast<double>(powerOfTen(4 - binade.exponent)) : 0.0;
        const int shift = kExponentBias - biased;
        // m 2^-shift >= 10^(exponent + 1), in integers on both sides.
        const int next = binade.exponent + 1;
        if (next >= 0) {
            binade.above = powerOfTen(next) << shift;
        } else {
            const uint64_t power = powerOfTen(-next);
            binade.above = ((uint64_t{1} << shift) + power - 1) / power;
        }
    }
    return binades;
}();

// "%g" of six digits d1..d6 = value with the decimal exponent of d1, as printf lays it out:
// positional for exponents -4 to 5, otherwise d1.d2...e-XX; trailing zeros dropped.
char* layOutGeneral(char* out, uint32_t value, int exponent) {
    const SixDigitText digits = sixDigitTextOf(value);
    const int used = digits.used;
    if (exponent >= 0) {  // at most 5 here: d1..d(exponent+1), then the point and the rest
        const int whole = exponent + 1;
        storeWord(out, digits.word);
        out[whole] = '.';
        storeWord(out + whole + 1, dropLeadingDigits(digits.word, whole));
        return used > whole ? out + used + 1 : out + whole;
    }
    if (exponent >= -4) {  // 0.000d1d2...
        std::memcpy(out, "0.000000", 8);
        storeWord(out + 1 - exponent, digits.word);
        return out + 1 - exponent + used;
    }
    storeWord(out, digits.word);  // exponents -5 to -7 here: d1.d2...e-0X
    char* end = out + 1;
    if (used > 1) {
        *end = '.';
        storeWord(end + 1, dropLeadingDigits(digits.word, 1));
        end += used;
    }
    std::memcpy(end, "e-0", 3);
    end[3] = static_cast<char>('0' - exponent);
    return end + 4;
}

// A non-negative double below 2^52 rounded to an integer, to nearest with ties to even, as
// printf rounds: one conversion in the current rounding mode on x86-64; elsewhere
// adding 2^52, which leaves no bits below the point and rounds the same way.
uint64_t roundToInteger(double value) {
#if defined(__SSE2__) && defined(__x86_64__)
    return static_cast<uint64_t>(_mm_cvtsd_si64(_mm_set_sd(value)));
#else
    constexpr double kNoFraction = 0x1p52;
    return static_cast<uint64_t>((value + kNoFraction) - kNoFraction);
#endif
}

}  // namespace

char* formatFloatG(char* out, float value) {
    const uint32_t bits = std::bit_cast<uint32_t>(value);
    const int biased = static_cast<int>((bits >> kSignificandBits) & 0xFF);
    if (biased < kFirstGeneralBinade || biased > kLastGeneralBinade) {
        if ((bits << 1) == 0) {  // zero of either sign
            if (bits != 0) {
                *out++ = '-';
            }
            *out = '0';
            return out + 1;
        }
        return formatG(out, value);
    }
    *out = '-';
    out += bits >> 31;
    const uint64_t significand = (bits & (kHiddenBit - 1)) | kHiddenBit;
    const Binade& binade = kBinades[biased];
    // At or above the next power of ten, the other scale; chosen without a branch, since
    // neighbouring coordinates fall on either side of it as often as not.
    const std::size_t above = significand >= binade.above ? 1 : 0;
    const double scaled = std::fabs(static_cast<double>(value)) * binade.scales[above];  // exact
    int exponent = binade.exponent + static_cast<int>(above);
    auto digits = static_cast<uint32_t>(roundToInteger(scaled));
    if (digits == 1000000) {  // rounded up to the next power of ten
        digits = 100000;
        ++exponent;
    }
    return layOutGeneral(out, digits, exponent);
}

char* formatFloatF(char* out, float value) {
    // Exact as in formatFloatG: 10^6 has the odd factor 5^6. Products from 2^52 up, and
    // infinities and NaN, take the general conversion.
    const double scaled = std::fabs(static_cast<double>(value)) * 1e6;
    if (!(scaled < 0x1p52)) {
        return formatF(out, value);
    }
    const uint64_t millionths = roundToInteger(scaled);
    *out = '-';  // printf keeps the sign of a negative value that rounds to zero
    out += std::signbit(value) ? 1 : 0;
    const uint64_t whole = millionths / 1000000;
    out = writeUnsigned(out, whole);
    *out = '.';
    storeSixDigitTriples(out + 1, static_cast<uint32_t>(millionths - whole * 1000000));
    return out + 7;
}

}  // namespace arborist
