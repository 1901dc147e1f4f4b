// Decimal digits written two or three at a time from tables: the last step of every number text.
// Six digits can travel as one 8-byte word, so a writer may store up to 8 bytes past the
// end it returns; its callers leave that room (text_format.h).
#pragma once

#include <array>
#include <bit>
#include <cstdint>
#include <cstring>

namespace arborist {

inline constexpr char kDigitPairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

// The two digits of a number below 100, leading zero included.
inline void storeDigitPair(char* out, uint32_t pair) {
    std::memcpy(out, kDigitPairs + 2 * pair, 2);
}

// Six digits and two '0' bytes as one 8-byte word in memory order, so that a writer stores
// them at once and can shift off leading digits (bytes in the text's order: the first digit
// is the lowest byte on a little-endian machine).
struct SixDigits {
    uint64_t word = 0;
    uint32_t high = 0, middle = 0, low = 0;  // the three pairs
};

inline uint64_t pairBytes(uint32_t pair) {
    uint16_t bytes = 0;
    std::memcpy(&bytes, kDigitPairs + 2 * pair, 2);
    return bytes;
}

// The plain form of sixDigitTextOf below (which a test compares with it). The pairs come
// from one product: value times 2^32 / 10^4 (rounded up, which is exact for
// every value below 10^6) holds the first pair above its low 32 bits and the rest as a
// binary fraction, whose next two digits each multiplication by 100 lifts out.
inline SixDigits sixDigitsOf(uint32_t value) {
    constexpr uint64_t kLow32 = 0xFFFFFFFFu;
    SixDigits digits;
    const uint64_t product = uint64_t{value} * 429497;
    digits.high = static_cast<uint32_t>(product >> 32);
    const uint64_t afterHigh = (product & kLow32) * 100;
    digits.middle = static_cast<uint32_t>(afterHigh >> 32);
    digits.low = static_cast<uint32_t>(((afterHigh & kLow32) * 100) >> 32);
    if constexpr (std::endian::native == std::endian::little) {
        digits.word = pairBytes(digits.high) | pairBytes(digits.middle) << 16 | pairBytes(digits.low) << 32 |
                      uint64_t{0x3030} << 48;
    } else {
        digits.word = pairBytes(digits.high) << 48 | pairBytes(digits.middle) << 32 | pairBytes(digits.low) << 16 |
                      uint64_t{0x3030};
    }
    return digits;
}

// Every number below 1000 as its three digits in text order, and in a fourth byte how many
// of them are trailing zeros.
inline constexpr auto kDigitTriples = [] {
    std::array<uint32_t, 1000> triples{};
    for (uint32_t n = 0; n < 1000; ++n) {
        const uint32_t trailing = n == 0 ? 3 : n % 100 == 0 ? 2 : n % 10 == 0 ? 1 : 0;
        const uint32_t digits[4] = {'0' + n / 100, '0' + n / 10 % 10, '0' + n % 10, trailing};
        for (int i = 0; i < 4; ++i) {
            const int shift = std::endian::native == std::endian::little ? 8 * i : 24 - 8 * i;
            triples[n] |= digits[i] << shift;
        }
    }
    return triples;
}();

struct SixDigitText {
    uint64_t word;  // the six digits and two '0' bytes, in text order in memory
    int used;       // the digits up to the last that is not a trailing zero
};

// A value from 10^5 to 10^6 - 1 (six significant digits) as two triples of digits: the
// same word as sixDigitsOf gives, and how many digits remain without trailing zeros.
inline SixDigitText sixDigitTextOf(uint32_t value) {
    const uint32_t high = value / 1000;
    const uint32_t low = value - high * 1000;
    const uint32_t first = kDigitTriples[high];
    const uint32_t second = kDigitTriples[low];
    const auto trailing = [](uint32_t triple) {
        return static_cast<int>(std::endian::native == std::endian::little ? triple >> 24 : triple & 0xFF);
    };
    SixDigitText text;
    text.used = low != 0 ? 6 - trailing(second) : 3 - trailing(first);
    if constexpr (std::endian::native == std::endian::little) {
        text.word = (first & 0xFFFFFFu) | uint64_t{second & 0xFFFFFFu} << 24 | uint64_t{0x3030} << 48;
    } else {
        text.word = uint64_t{first & 0xFFFFFF00u} << 32 | uint64_t{second & 0xFFFFFF00u} << 8 | 0x3030u;
    }
    return text;
}

// The six digits of a number below 10^6, leading zeros included, as two triples; the byte
// after them is overwritten too.
inline void storeSixDigitTriples(char* out, uint32_t value) {
    const uint32_t high = value / 1000;
    std::memcpy(out, &kDigitTriples[high], 4);
    std::memcpy(out + 3, &kDigitTriples[value - high * 1000], 4);
}

// The word without its first `count` digits (zero bytes come in at the end).
inline uint64_t dropLeadingDigits(uint64_t word, int count) {
    if constexpr (std::endian::native == std::endian::little) {
        return count >= 8 ? 0 : word >> (8 * count);
    } else {
        return count >= 8 ? 0 : word << (8 * count);
    }
}

inline void storeWord(char* out, uint64_t word) {
    std::memcpy(out, &word, 8);
}

// The six digits of a number below 10^6, leading zeros included, as three pairs.
inline void storeSixDigits(char* out, uint32_t value) {
    const uint32_t high = value / 10000;
    const uint32_t rest = value - high * 10000;
    const uint32_t middle = rest / 100;
    storeDigitPair(out, high);
    storeDigitPair(out + 2, middle);
    storeDigitPair(out + 4, rest - middle * 100);
}

// How many decimal digits a number has (1 for 0).
inline int decimalLength(uint64_t value) {
    int length = 1;
    for (; value >= 10000; value /= 10000) {
        length += 4;
    }
    return length + (value >= 10) + (value >= 100) + (value >= 1000);
}

// A number below 10^4 in decimal without leading zeros: one or two pairs.
inline char* writeBelowTenThousand(char* out, uint32_t value) {
    if (value < 100) {
        if (value < 10) {
            *out = static_cast<char>('0' + value);
            return out + 1;
        }
        storeDigitPair(out, value);
        return out + 2;
    }
    const uint32_t high = value / 100;
    const uint32_t low = value - high * 100;
    if (high < 10) {
        *out = static_cast<char>('0' + high);
        storeDigitPair(out + 1, low);
        return out + 3;
    }
    storeDigitPair(out, high);
    storeDigitPair(out + 2, low);
    return out + 4;
}

// A number in decimal without leading zeros, as "%d" writes a non-negative one. Numbers
// below 10^8, which nearly all are, take up to four pairs; larger ones go from the last
// digit back, two at a time.
inline char* writeUnsigned(char* out, uint64_t value) {
    if (value < 10000) {
        return writeBelowTenThousand(out, static_cast<uint32_t>(value));
    }
    if (value < 100000000) {
        const auto high = static_cast<uint32_t>(value / 10000);
        const auto low = static_cast<uint32_t>(value - uint64_t{high} * 10000);
        out = writeBelowTenThousand(out, high);
        storeDigitPair(out, low / 100);
        storeDigitPair(out + 2, low % 100);
        return out + 4;
    }
    char* const end = out + decimalLength(value);
    char* at = end;
    while (value >= 100) {
        at -= 2;
        storeDigitPair(at, static_cast<uint32_t>(value % 100));
        value /= 100;
    }
    if (value >= 10) {
        storeDigitPair(at - 2, static_cast<uint32_t>(value));
    } else {
        at[-1] = static_cast<char>('0' + value);
    }
    return end;
}

}  // namespace arborist
