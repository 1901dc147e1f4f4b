// The text of a neuron being built: an appender over the L-string buffer that never
// writes past its capacity, and the second daughters that wait while their sister's
// branch is grown.
#pragma once

#include "output/text_format.h"

#include <charconv>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

namespace arborist {

// A bifurcation's second daughter: it continues the parent's branch, turned by angle,
// once the first daughter's branch has ended.
struct PendingBranch {
    double angle = 0.0;
    double diameter = 0.0;
};

struct NeuronBuild {
    char* begin = nullptr;
    char* cursor = nullptr;
    char* limit = nullptr;  // one byte before the end of the buffer: room for the terminator
    int64_t capacity = 0;
    int type = -1;  // the neurite type being grown, for messages; -1 for the soma
    std::vector<PendingBranch> pendingBranches;
};

// Starts an empty text in buffer, which holds capacity bytes.
void startNeuronBuild(NeuronBuild& build, char* buffer, int64_t capacity);

// Terminates the text; returns its length.
int64_t finishNeuronBuild(NeuronBuild& build);

// Ends the run: the neuron does not fit in the string (option -S).
[[noreturn]] void neuronDoesNotFit(const NeuronBuild& build);

// Ends the run: a drawn value led to a number that is infinite or not a number.
[[noreturn]] void numberNotFinite(const NeuronBuild& build, double value);

inline void appendText(NeuronBuild& build, const char* text, std::size_t length) {
    if (static_cast<std::size_t>(build.limit - build.cursor) < length) {
        neuronDoesNotFit(build);
    }
    std::memcpy(build.cursor, text, length);
    build.cursor += length;
}

template <std::size_t N>
inline void appendText(NeuronBuild& build, const char (&text)[N]) {
    appendText(build, text, N - 1);
}

// The number with the given digits after the point, exactly as printf's "%3.<digits>lf"
// writes it (never narrower than three characters, so the width adds nothing).
inline void appendFixed(NeuronBuild& build, double value, int digits) {
    if (!std::isfinite(value)) {
        numberNotFinite(build, value);
    }
    constexpr std::ptrdiff_t kNumberRoom = 512;  // holds any number formatFixed writes
    if (build.limit - build.cursor >= kNumberRoom) {
        build.cursor = formatFixed(build.cursor, value, digits);
        return;
    }
    char text[kNumberRoom];
    appendText(build, text, static_cast<std::size_t>(formatFixed(text, value, digits) - text));
}

// A command with its number: opening (such as "+(") then the number then ")". Where the
// buffer has room for the longest such text, it is written without further checks.
template <std::size_t N>
inline void appendCommand(NeuronBuild& build, const char (&opening)[N], double value, int digits) {
    constexpr std::ptrdiff_t kCommandRoom = N + 512 + 1;
    if (build.limit - build.cursor < kCommandRoom || !std::isfinite(value)) {
        appendText(build, opening);
        appendFixed(build, value, digits);
        appendText(build, ")");
        return;
    }
    std::memcpy(build.cursor, opening, N - 1);
    char* end = formatFixed(build.cursor + (N - 1), value, digits);
    *end = ')';
    build.cursor = end + 1;
}

// A branch has ended with its "]". When a second daughter waits that belongs to this tree,
// it continues its parent's branch: its turn is written and its diameter is given back.
// False when no daughter of this tree waits (outerPending is the count at the tree's start).
inline bool continueWithSister(NeuronBuild& build, std::size_t outerPending, double& diameter) {
    if (build.pendingBranches.size() == outerPending) {
        return false;
    }
    const PendingBranch sister = build.pendingBranches.back();
    build.pendingBranches.pop_back();
    appendCommand(build, "+(", sister.angle, 2);
    diameter = sister.diameter;
    return true;
}

inline void appendInteger(NeuronBuild& build, int value) {
    const auto result = std::to_chars(build.cursor, build.limit, value);
    if (result.ec != std::errc{}) {
        neuronDoesNotFit(build);
    }
    build.cursor = result.ptr;
}

}  // namespace arborist
