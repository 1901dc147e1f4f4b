// The command symbols of the L-string and what each does to the turtle and the output.
#pragma once

#include "output/vec3.h"

#include <array>
#include <cstdint>
#include <string_view>

namespace arborist {

// Every symbol that performCommand acts on, and the terminator; it ignores all others.
inline constexpr auto kActingSymbols = [] {
    std::array<bool, 256> acting{};
    for (const char c : std::string_view("+-&^<>%|~txyws$!?:;'\"FZfgz.{}[]c@")) {
        acting[static_cast<unsigned char>(c)] = true;
    }
    acting[0] = true;
    return acting;
}();

inline bool actsOnSymbol(char symbol) {
    return kActingSymbols[static_cast<unsigned char>(symbol)];
}

// Performs the command at index (a no-op for symbols that are not commands). A command
// that reads a parameter leaves index on its ")" (or on the terminator of an unclosed one).
void performCommand(const char* lString, int64_t& index);

// Hands one drawn segment to exactly one writer: a placed base element, a linked tube,
// a compartment line or a block.
void emitSegment(const Vec3& from, const Vec3& to, float compartmentRadius);

}  // namespace arborist
