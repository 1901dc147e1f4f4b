#include "output/text_format.h"

#include "output/decimal_digits.h"

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace arborist {

namespace {

// A generous end for to_chars: "%f" of the largest double needs 317 characters.
constexpr int kNumberRoom = 512;

__extension__ typedef unsigned __int128 Wide;  // m 10^k needs up to 87 bits

constexpr uint64_t kPowersOfTen[] = {1ull,          10ull,          100ull,          1000ull,
                                     10000ull,      100000ull,      1000000ull,      10000000ull,
                                     100000000ull,  1000000000ull,  10000000000ull};

// The six significant digits of a positive double in [1e-5, 1e6), rounded to nearest with
// ties to even as printf rounds, computed exactly in integers: v = m 2^e, so v 10^k is the
// 128-bit m 10^k shifted right by -e, with the shifted-out bits deciding the rounding.
// Gives digits in [100000, 999999] and the decimal exponent of the first one; false
// outside the range, where the general conversion takes over.
bool sixSignificantDigits(double value, uint32_t& digits, int& exponent) {
    const uint64_t bits = std::bit_cast<uint64_t>(value);
    const int biased = static_cast<int>(bits >> 52);
    if (value < 1.0e-5 || value >= 1.0e6) {
        return false;
    }
    const uint64_t mantissa = (bits & ((uint64_t{1} << 52) - 1)) | (uint64_t{1} << 52);
    const int shift = 1075 - biased;  // v = mantissa / 2^shift; shift lies in [33, 70] here
    // First guess of the decimal exponent from the binary one (log10 2 ~ 77/256), then corrected.
    int decimalExponent = ((52 - shift) * 77) >> 8;
    for (;;) {
        const int k = 5 - decimalExponent;
        if (k < 0 || k > 10) {
            return false;
        }
        const Wide scaled = static_cast<Wide>(mantissa) * kPowersOfTen[k];
        uint64_t whole = static_cast<uint64_t>(scaled >> shift);
        if (whole >= 1000000) {
            ++decimalExponent;
            continue;
        }
        if (whole < 100000) {
            --decimalExponent;
            continue;
        }
        const Wide half = static_cast<Wide>(1) << (shift - 1);
        const Wide rest = scaled & ((half << 1) - 1);
        if (rest > half || (rest == half && (whole & 1) != 0)) {
            ++whole;
        }
        if (whole == 1000000) {
            whole = 100000;
            ++decimalExponent;
        }
        digits = static_cast<uint32_t>(whole);
        exponent = decimalExponent;
        return true;
    }
}

// "%g" of six significant digits: trailing zeros and a bare point are dropped.
char* writeGeneral(char* out, uint32_t digits, int exponent) {
    char text[6];
    for (int i = 5; i >= 0; --i) {
        text[i] = static_cast<char>('0' + digits % 10);
        digits /= 10;
    }
    int used = 6;
    while (used > 1 && text[used - 1] == '0') {
        --used;
    }
    if (exponent < -4 || exponent >= 6) {
        *out++ = text[0];
        if (used > 1) {
            *out++ = '.';
            std::memcpy(out, text + 1, static_cast<std::size_t>(used - 1));
            out += used - 1;
        }
        *out++ = 'e';
        *out++ = exponent < 0 ? '-' : '+';
        const int magnitude = exponent < 0 ? -exponent : exponent;
        *out++ = static_cast<char>('0' + magnitude / 10);
        *out++ = static_cast<char>('0' + magnitude % 10);
        return out;
    }
    if (exponent < 0) {
        *out++ = '0';
        *out++ = '.';
        for (int i = -1; i > exponent; --i) {
            *out++ = '0';
        }
        std::memcpy(out, text, static_cast<std::size_t>(used));
        return out + used;
    }
    const int integerDigits = exponent + 1;
    std::memcpy(out, text, static_cast<std::size_t>(integerDigits));
    out += integerDigits;
    if (used > integerDigits) {
        *out++ = '.';
        std::memcpy(out, text + integerDigits, static_cast<std::size_t>(used - integerDigits));
        out += used - integerDigits;
    }
    return out;
}

// n divided by 10^digits and its remainder: a division by a constant for each count of
// digits, which the compiler turns into a multiplication, rather than a 128-bit division.
void splitAtPowerOfTen(uint64_t n, int digits, uint64_t& whole, uint64_t& fraction) {
    switch (digits) {
        case 1: whole = n / 10; break;
        case 2: whole = n / 100; break;
        case 3: whole = n / 1000; break;
        case 4: whole = n / 10000; break;
        case 5: whole = n / 100000; break;
        case 6: whole = n / 1000000; break;
        case 7: whole = n / 10000000; break;
        case 8: whole = n / 100000000; break;
        case 9: whole = n / 1000000000; break;
        default: whole = n / 10000000000; break;
    }
    fraction = n - whole * kPowersOfTen[digits];
}

// The digits of |value| rounded to `digits` places after the point, as one integer
// (whole part times 10^digits plus the fraction), computed exactly like sixSignificantDigits.
// False where the whole part could pass 2^63, which the general conversion then handles.
bool fixedDigits(double value, int digits, uint64_t& whole, uint64_t& fraction) {
    const uint64_t bits = std::bit_cast<uint64_t>(value) & ~(uint64_t{1} << 63);
    const int biased = static_cast<int>(bits >> 52);
    if (biased >= 1075 + 10) {
        return false;  // 2^62 and above, infinities and NaN
    }
    const uint64_t mask = (uint64_t{1} << 52) - 1;
    const uint64_t mantissa = biased == 0 ? (bits & mask) : ((bits & mask) | (uint64_t{1} << 52));
    const int shift = (biased == 0 ? 1074 : 1075) - biased;  // |value| = mantissa / 2^shift
    const Wide scale = kPowersOfTen[digits];
    Wide scaled = static_cast<Wide>(mantissa) * scale;
    if (shift <= 0) {
        scaled <<= -shift;
    } else if (shift >= 100) {
        scaled = 0;  // below 2^-47: every digit shown is 0, and the rest is under half a unit
    } else {
        const Wide half = static_cast<Wide>(1) << (shift - 1);
        const Wide rest = scaled & ((half << 1) - 1);
        scaled >>= shift;
        if (rest > half || (rest == half && (scaled & 1) != 0)) {
            ++scaled;
        }
    }
    if ((scaled >> 64) != 0) {
        whole = static_cast<uint64_t>(scaled / scale);
        fraction = static_cast<uint64_t>(scaled % scale);
        return true;
    }
    splitAtPowerOfTen(static_cast<uint64_t>(scaled), digits, whole, fraction);
    return true;
}

// "%.<Digits>f" when one rounding of value 10^Digits in double precision already decides
// the digits: below 2^40 the product is within 2^-14 of the exact one, so unless its
// fraction lies that close to one half, both round to the same integer. The few
// near-halfway products (ties among them) return nullptr and take the exact route. The
// count of digits is a constant here, so every division is a multiplication.
template <int Digits>
char* quickFixed(char* out, double value) {
    constexpr uint64_t kScale = kPowersOfTen[Digits];
    const double scaled = std::fabs(value) * static_cast<double>(kScale);
    if (!(scaled < 0x1p40)) {
        return nullptr;  // also not a number
    }
    const auto truncated = static_cast<uint64_t>(scaled);
    const double fraction = scaled - static_cast<double>(truncated);  // exact
    constexpr double kMargin = 0x1p-12;
    if (fraction > 0.5 - kMargin && fraction < 0.5 + kMargin) {
        return nullptr;
    }
    const uint64_t rounded = truncated + (fraction > 0.5 ? 1 : 0);
    const uint64_t whole = rounded / kScale;
    uint64_t rest = rounded - whole * kScale;
    *out = '-';  // printf keeps the sign of a negative value that rounds to zero
    out += std::signbit(value) ? 1 : 0;
    out = writeUnsigned(out, whole);
    *out = '.';
    char* at = out + 1 + Digits;
    for (int left = Digits; left >= 2; left -= 2) {
        at -= 2;
        storeDigitPair(at, static_cast<uint32_t>(rest % 100));
        rest /= 100;
    }
    if constexpr (Digits % 2 != 0) {
        out[1] = static_cast<char>('0' + rest);
    }
    return out + 1 + Digits;
}

// Every value and count of digits, exactly; out of line, since most values take the quick route.
[[gnu::noinline]] char* formatFixedExactly(char* out, double value, int digits) {
    uint64_t whole = 0;
    uint64_t fraction = 0;
    if (digits < 1 || digits > 10 || !fixedDigits(value, digits, whole, fraction)) {
        return std::to_chars(out, out + kNumberRoom, value, std::chars_format::fixed, digits).ptr;
    }
    if (std::signbit(value)) {
        *out++ = '-';  // printf keeps the sign of a negative value that rounds to zero
    }
    out = writeUnsigned(out, whole);
    *out++ = '.';
    for (int i = digits - 1; i >= 0; --i) {
        out[i] = static_cast<char>('0' + fraction % 10);
        fraction /= 10;
    }
    return out + digits;
}

}  // namespace

char* formatFixed(char* out, double value, int digits) {
    char* quick = nullptr;
    switch (digits) {  // the counts the outputs and the neuron text use
        case 2: quick = quickFixed<2>(out, value); break;
        case 3: quick = quickFixed<3>(out, value); break;
        case 4: quick = quickFixed<4>(out, value); break;
        case 6: quick = quickFixed<6>(out, value); break;
        default: break;
    }
    return quick != nullptr ? quick : formatFixedExactly(out, value, digits);
}

// std::to_chars with an explicit precision is defined to give exactly the text of the
// matching printf conversion ("%.6g", "%.6f"), including "inf", "-inf", "nan", "-nan"
// and "-0", while skipping printf's format parsing and locale lookups. The magnitudes that
// coordinates mostly have take a faster exact route.
char* formatG(char* out, double value) {
    const double magnitude = value < 0 ? -value : value;
    uint32_t digits = 0;
    int exponent = 0;
    if (sixSignificantDigits(magnitude, digits, exponent)) {
        if (value < 0) {
            *out++ = '-';
        }
        return writeGeneral(out, digits, exponent);
    }
    return std::to_chars(out, out + kNumberRoom, value, std::chars_format::general, 6).ptr;
}

char* formatF(char* out, double value) {
    return formatFixed(out, value, 6);
}

char* formatInt(char* out, long value) {
    if (value < 0) {
        *out++ = '-';
        return writeUnsigned(out, 0 - static_cast<unsigned long>(value));
    }
    return writeUnsigned(out, static_cast<unsigned long>(value));
}

}  // namespace arborist
