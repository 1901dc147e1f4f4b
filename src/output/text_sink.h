// A stack buffer in which a writer assembles its text before handing it to the output
// stream in one write: no printf parsing per number and no library call per piece.
#pragma once

#include "output/text_format.h"

#include <cstddef>
#include <cstdio>
#include <cstring>
#include <string_view>

namespace arborist {

constexpr std::size_t kTextSinkBytes = 8192;
constexpr std::size_t kNumberRoom = 512;  // enough for any single formatted number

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

inline void putG(TextSink& sink, double value) {
    makeRoom(sink, kNumberRoom);
    sink.used = static_cast<std::size_t>(formatG(sink.buffer + sink.used, value) - sink.buffer);
}

inline void putF(TextSink& sink, double value) {
    makeRoom(sink, kNumberRoom);
    sink.used = static_cast<std::size_t>(formatF(sink.buffer + sink.used, value) - sink.buffer);
}

inline void putInt(TextSink& sink, long value) {
    makeRoom(sink, kNumberRoom);
    sink.used = static_cast<std::size_t>(formatInt(sink.buffer + sink.used, value) - sink.buffer);
}

}  // namespace arborist
