// Numbers as the text formats write them: the shortest text that reads back as the same
// float, which keeps every bit of the geometry and no more digits than that needs.
#pragma once

#include <charconv>
#include <string>

namespace arborist {

constexpr int kNumberTextRoom = 32;

// Writes the shortest text of value at out and returns its end ("0.1", "-2.5e-07").
inline char* putShortestFloat(char* out, float value) {
    return std::to_chars(out, out + kNumberTextRoom, value).ptr;
}

// The exact value of a float, as the shortest text that reads back as the same double: a
// reader that takes JSON numbers as doubles finds exactly the float ("0.10000000149011612").
inline std::string exactFloatText(float value) {
    char text[kNumberTextRoom];
    return std::string(text, std::to_chars(text, text + sizeof text, static_cast<double>(value)).ptr);
}

inline std::string shortestFloatText(float value) {
    char text[kNumberTextRoom];
    return std::string(text, putShortestFloat(text, value));
}

}  // namespace arborist
