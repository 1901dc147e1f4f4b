#include "output/text_format.h"

#include <charconv>

namespace arborist {

namespace {

// A generous end for to_chars: "%f" of the largest double needs 317 characters.
constexpr int kNumberRoom = 512;

}  // namespace

// std::to_chars with an explicit precision is defined to give exactly the text of the
// matching printf conversion ("%.6g", "%.6f"), including "inf", "-inf", "nan", "-nan"
// and "-0", while skipping printf's format parsing and locale lookups.
char* formatG(char* out, double value) {
    return std::to_chars(out, out + kNumberRoom, value, std::chars_format::general, 6).ptr;
}

char* formatF(char* out, double value) {
    return std::to_chars(out, out + kNumberRoom, value, std::chars_format::fixed, 6).ptr;
}

char* formatInt(char* out, long value) {
    return std::to_chars(out, out + kNumberRoom, value).ptr;
}

}  // namespace arborist
