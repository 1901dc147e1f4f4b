// A stack buffer in which a writer assembles its text before handing it to the output
// stream in one write: no printf parsing per number and no library call per piece. A
// writer asks for room once per line or record and then writes it with plain pointers.
#pragma once

#include "output/decimal_digits.h"
#include "output/text_format.h"

#include <cstddef>
#include <cstdio>
#include <cstring>
#include <string_view>

namespace arborist {

constexpr std::size_t kTextSinkBytes = 8192;
constexpr std::size_t kNumberRoom = 512;  // enough for any single formatted number

// Room that one number of each kind takes, with the bytes its writer may store past its end.
constexpr std::size_t kFloatGRoom = 32;  // "%g" of a float: at most 13 characters
constexpr std::size_t kFloatFRoom = 64;  // "%f" of a float: at most 47 characters
constexpr std::size_t kIntRoom = 24;

struct TextSink {
    std::FILE* stream = nullptr;
    std::size_t used = 0;
    char buffer[kTextSinkBytes];
};

// Hands the assembled text to the stream; a short write ends the run.
void flushTextSink(TextSink& sink);

inline void makeRoom(TextSink& sink, std::size_t length) {
    if (sink.used + length > kTextSinkBytes) {
        flushTextSink(sink);
    }
}

// Where to write up to length more bytes (at most kTextSinkBytes), after what is assembled.
inline char* textRoom(TextSink& sink, std::size_t length) {
    makeRoom(sink, length);
    return sink.buffer + sink.used;
}

// Takes everything written from textRoom up to end into the assembled text.
inline void textWritten(TextSink& sink, const char* end) {
    sink.used = static_cast<std::size_t>(end - sink.buffer);
}

// Writes text longer than the buffer straight to the stream (after what is assembled).
void putLongText(TextSink& sink, std::string_view text);

inline void putText(TextSink& sink, std::string_view text) {
    if (text.size() > kTextSinkBytes) {
        putLongText(sink, text);
        return;
    }
    makeRoom(sink, text.size());
    std::memcpy(sink.buffer + sink.used, text.data(), text.size());
    sink.used += text.size();
}

// Pieces written at a position in the room asked for; each returns the position after it.

// A constant piece: its length is known when the program is compiled.
template <std::size_t N>
inline char* putLiteral(char* out, const char (&text)[N]) {
    std::memcpy(out, text, N - 1);
    return out + (N - 1);
}

inline char* putText(char* out, std::string_view text) {
    std::memcpy(out, text.data(), text.size());
    return out + text.size();
}

inline char* putInt(char* out, long value) {
    if (value >= 0) {
        return writeUnsigned(out, static_cast<unsigned long>(value));
    }
    return formatInt(out, value);
}

// A point as the POV, blob and VRML formats write it: "x, y, z", where callers pass the
// vertical axis second.
inline char* putPovTriple(char* out, float x, float y, float z) {
    out = formatFloatG(out, x);
    out = putLiteral(out, ", ");
    out = formatFloatG(out, y);
    out = putLiteral(out, ", ");
    return formatFloatG(out, z);
}

// A piece of text that stays the same through a whole call (it holds the colour, say),
// assembled once and then copied as it stands.
struct TextPiece {
    char text[112];
    std::size_t length = 0;
};

// before, the number in decimal, after; the three together at most 100 characters.
TextPiece numberedPiece(std::string_view before, long number, std::string_view after);

inline char* putPiece(char* out, const TextPiece& piece) {
    std::memcpy(out, piece.text, piece.length);
    return out + piece.length;
}

}  // namespace arborist
