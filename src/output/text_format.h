// Number formatting for the text outputs, byte-identical to printf's conversions but
// without its cost. Each writes at out and returns the end of the written text
// (no terminator). A buffer of 512 bytes holds any single number; the writers may store a
// few bytes past the end they return, but never past those 512.
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>

namespace arborist {

char* formatG(char* out, double value);   // "%g"
char* formatF(char* out, double value);   // "%f"
char* formatFixed(char* out, double value, int digits);  // "%.<digits>f"
char* formatInt(char* out, long value);   // "%d", "%ld", "%i"

// The same texts for single-precision values, which every coordinate is: "%g" and "%f" of
// the value widened to double, by a faster route where the float's few bits allow it.
char* formatFloatG(char* out, float value);
char* formatFloatF(char* out, float value);

// The last value a writer formatted with "%g" in one place, and its text. Neighbouring
// segments often share a length, a width or an angle: their text is then copied.
struct RepeatedFloatG {
    uint32_t bits = 0;
    uint32_t length = 0;  // 0 until a value is formatted
    char text[16] = {};   // at most 13 characters
};

// formatFloatG through the memo: the same text, and up to 16 bytes stored past its end.
inline char* formatFloatG(char* out, float value, RepeatedFloatG& last) {
    const auto bits = std::bit_cast<uint32_t>(value);
    if (last.length == 0 || last.bits != bits) {
        char* const end = formatFloatG(out, value);
        last.bits = bits;
        last.length = static_cast<uint32_t>(end - out);
        std::memcpy(last.text, out, sizeof last.text);
        return end;
    }
    std::memcpy(out, last.text, sizeof last.text);
    return out + last.length;
}

}  // namespace arborist
