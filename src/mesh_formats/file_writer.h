// Buffered writing to a file descriptor: large writes, a position that the formats use
// for their offsets, bytes patched in place once a count is known, and ranges of another
// file copied in by the kernel. A write that fails stops the run with the system's reason.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace arborist {

struct FileWriter {
    int descriptor = -1;
    std::string path;  // for messages
    std::vector<unsigned char> buffer;
    std::size_t used = 0;
    uint64_t position = 0;  // bytes put so far: the offset of the next byte in the file
};

constexpr std::size_t kFileWriterBytes = 1 << 20;

void startFileWriter(FileWriter& writer, int descriptor, const std::string& path);

// Hands the buffered bytes to the file.
void flushFileWriter(FileWriter& writer);

void putLongBytes(FileWriter& writer, const void* bytes, std::size_t length);

inline void putBytes(FileWriter& writer, const void* bytes, std::size_t length) {
    if (writer.buffer.size() - writer.used < length) {
        putLongBytes(writer, bytes, length);
        return;
    }
    std::memcpy(writer.buffer.data() + writer.used, bytes, length);
    writer.used += length;
    writer.position += length;
}

inline void putText(FileWriter& writer, const std::string& text) {
    putBytes(writer, text.data(), text.size());
}

// Room for length bytes at the end of the buffer, to be filled and then committed with
// commitRoom (length at most kFileWriterBytes).
inline unsigned char* roomFor(FileWriter& writer, std::size_t length) {
    if (writer.buffer.size() - writer.used < length) {
        flushFileWriter(writer);
    }
    return writer.buffer.data() + writer.used;
}

inline void commitRoom(FileWriter& writer, const unsigned char* end) {
    const auto length = static_cast<std::size_t>(end - (writer.buffer.data() + writer.used));
    writer.used += length;
    writer.position += length;
}

// The same for text.
inline char* textRoomFor(FileWriter& writer, std::size_t length) {
    return reinterpret_cast<char*>(roomFor(writer, length));
}

inline void commitText(FileWriter& writer, const char* end) {
    commitRoom(writer, reinterpret_cast<const unsigned char*>(end));
}

// Goes on writing at the offset given (beyond the end leaves a gap to be patched).
void seekFileWriter(FileWriter& writer, uint64_t offset);

// Overwrites bytes already put, at the offset given.
void patchBytes(FileWriter& writer, uint64_t offset, const void* bytes, std::size_t length);

// Appends length bytes of the file source from offset, without passing them through memory.
void copyFileRange(FileWriter& writer, int source, uint64_t offset, uint64_t length);

// Reads exactly length bytes of a file at offset; stops the run when it cannot.
void readFileRange(int source, uint64_t offset, void* bytes, std::size_t length, const std::string& path);

// Stops the run: "Can't continue writing outputfile [PATH]: <the system's reason>".
[[noreturn]] void failFileWrite(const std::string& path, int systemError);

}  // namespace arborist
