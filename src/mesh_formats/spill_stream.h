// Streams of bytes kept on disk until the end of the run, for the formats whose files
// list their data in another order than it arrives (all vertices first, one material after
// the other). Every stream gathers its bytes in a small buffer and appends it, once full,
// as one chunk to a scratch file that all streams of the run share; memory stays at one
// buffer per stream however large the structure grows.
#pragma once

#include "mesh_formats/file_writer.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace arborist {

struct ScratchFile {
    int descriptor = -1;
    uint64_t size = 0;
    std::string path;  // the output's path, for messages
};

struct SpillChunk {
    uint64_t offset = 0;
    std::size_t length = 0;
};

struct SpillStream {
    std::vector<unsigned char> pending;  // the bytes not yet in the scratch file
    std::size_t used = 0;
    std::vector<SpillChunk> chunks;
    uint64_t bytes = 0;  // all bytes of the stream
};

constexpr std::size_t kSpillChunkBytes = 256 * 1024;

// Opens the scratch file in the folder of the output path.
void openScratchFile(ScratchFile& scratch, const std::string& outputPath);
void closeScratchFile(ScratchFile& scratch);

// Appends the stream's buffer to the scratch file as a chunk.
void spillPending(ScratchFile& scratch, SpillStream& stream);

inline void spillBytes(ScratchFile& scratch, SpillStream& stream, const void* bytes, std::size_t length) {
    if (length == 0) {
        return;  // a mesh whose every face was left out; a stream not yet started has no buffer
    }
    if (stream.pending.size() - stream.used < length) {
        if (stream.pending.empty()) {
            stream.pending.resize(kSpillChunkBytes);
        } else {
            spillPending(scratch, stream);
        }
    }
    std::memcpy(stream.pending.data() + stream.used, bytes, length);
    stream.used += length;
    stream.bytes += length;
}

// Appends the whole stream to the writer, in order (the kernel copies the chunks).
void copySpillStream(const ScratchFile& scratch, const SpillStream& stream, FileWriter& writer);

// Hands the whole stream, in order, to the reader, piece by piece.
using SpillReader = std::function<void(const unsigned char* bytes, std::size_t length)>;
void readSpillStream(const ScratchFile& scratch, const SpillStream& stream, const SpillReader& reader);

}  // namespace arborist
