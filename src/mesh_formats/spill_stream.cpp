/*
 * Moves each stream's buffer into the shared scratch file and brings the whole stream back at the
 * end. spillPending appends a full buffer at the file's current end and records that range as a
 * chunk, so chunks of different streams interleave in the file while each stream keeps its own
 * ordered list. copySpillStream and readSpillStream replay a stream's chunks in order and then the
 * bytes still in its buffer. ScratchFile::size is the only append position, so every write to the
 * scratch file must go through spillPending.
 */
#include "mesh_formats/spill_stream.h"

#include "mesh_formats/complete_file.h"

#include <cerrno>
#include <unistd.h>

namespace arborist {

void openScratchFile(ScratchFile& scratch, const std::string& outputPath) {
    scratch.descriptor = createScratchFile(outputPath);
    scratch.size = 0;
    scratch.path = outputPath;
}

void closeScratchFile(ScratchFile& scratch) {
    if (scratch.descriptor >= 0) {
        ::close(scratch.descriptor);
    }
    // Resetting to the defaults puts the descriptor back to -1, so a second close does nothing.
    scratch = ScratchFile{};
}

void spillPending(ScratchFile& scratch, SpillStream& stream) {
    const unsigned char* bytes = stream.pending.data();
    std::size_t left = stream.used;
    uint64_t offset = scratch.size;
    // pwrite may write fewer bytes than asked, so the loop carries on from where it stopped; an
    // interrupted call is retried, and a call that writes nothing is reported as a full disk.
    while (left > 0) {
        const ssize_t written = ::pwrite(scratch.descriptor, bytes, left, static_cast<off_t>(offset));
        if (written < 0 && errno == EINTR) {
            continue;
        }
        if (written <= 0) {
            failFileWrite(scratch.path, written < 0 ? errno : ENOSPC);
        }
        bytes += written;
        offset += static_cast<uint64_t>(written);
        left -= static_cast<std::size_t>(written);
    }
    // The chunk starts at the file's size before this write and is as long as the buffer was full.
    stream.chunks.push_back({scratch.size, stream.used});
    scratch.size = offset;
    stream.used = 0;
}

void copySpillStream(const ScratchFile& scratch, const SpillStream& stream, FileWriter& writer) {
    // Neighbouring chunks of one stream are copied as one range.
    std::size_t i = 0;
    while (i < stream.chunks.size()) {
        const uint64_t start = stream.chunks[i].offset;
        uint64_t end = start + stream.chunks[i].length;
        // Chunks that follow each other in the file are merged: chunks at 0 and 262144, each
        // 262144 long, become one copy of 524288 bytes, while another stream's chunk between them
        // starts a new range.
        for (++i; i < stream.chunks.size() && stream.chunks[i].offset == end; ++i) {
            end += stream.chunks[i].length;
        }
        copyFileRange(writer, scratch.descriptor, start, end - start);
    }
    if (stream.used > 0) {
        putBytes(writer, stream.pending.data(), stream.used);
    }
}

void readSpillStream(const ScratchFile& scratch, const SpillStream& stream, const SpillReader& reader) {
    // One buffer of kSpillChunkBytes holds any chunk, since a chunk is never longer than the
    // stream's buffer.
    std::vector<unsigned char> piece(kSpillChunkBytes);
    for (const SpillChunk& chunk : stream.chunks) {
        readFileRange(scratch.descriptor, chunk.offset, piece.data(), chunk.length, scratch.path);
        reader(piece.data(), chunk.length);
    }
    if (stream.used > 0) {
        reader(stream.pending.data(), stream.used);
    }
}

}  // namespace arborist
