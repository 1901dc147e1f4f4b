/*
 * Implements the unbuffered paths of FileWriter. It writes in full, retrying after interruptions
 * and partial writes. Seeks, patches and copies first flush the buffer so that bytes land in the
 * order they were put. It also copies in a range of another file through the kernel, with a
 * buffered fallback. position follows every byte put, and every failure goes to failFileWrite.
 */
#include "mesh_formats/file_writer.h"

#include "driver/console.h"

#include <cerrno>
#include <unistd.h>

namespace arborist {

namespace {

void writeAll(const FileWriter& writer, const unsigned char* bytes, std::size_t length) {
    while (length > 0) {
        const ssize_t written = ::write(writer.descriptor, bytes, length);
        if (written < 0 && errno == EINTR) {
            continue;
        }
        // A write of zero bytes sets no errno, so it is reported as a full disk.
        if (written <= 0) {
            failFileWrite(writer.path, written < 0 ? errno : ENOSPC);
        }
        bytes += written;
        length -= static_cast<std::size_t>(written);
    }
}

}  // namespace

void startFileWriter(FileWriter& writer, int descriptor, const std::string& path) {
    writer.descriptor = descriptor;
    writer.path = path;
    // The buffer gets its full size once; used counts the bytes filled so far.
    writer.buffer.resize(kFileWriterBytes);
    writer.used = 0;
    writer.position = 0;
}

void flushFileWriter(FileWriter& writer) {
    writeAll(writer, writer.buffer.data(), writer.used);
    writer.used = 0;
}

void putLongBytes(FileWriter& writer, const void* bytes, std::size_t length) {
    flushFileWriter(writer);
    // After the flush the buffer is empty. Anything shorter than the buffer is buffered, and
    // anything longer is written straight from the caller's memory.
    if (length >= writer.buffer.size()) {
        writeAll(writer, static_cast<const unsigned char*>(bytes), length);
        writer.position += length;
        return;
    }
    putBytes(writer, bytes, length);
}

void seekFileWriter(FileWriter& writer, uint64_t offset) {
    // The buffered bytes must reach the file before the offset moves, or they would land at the
    // new offset.
    flushFileWriter(writer);
    if (::lseek(writer.descriptor, static_cast<off_t>(offset), SEEK_SET) < 0) {
        failFileWrite(writer.path, errno);
    }
    writer.position = offset;
}

void patchBytes(FileWriter& writer, uint64_t offset, const void* bytes, std::size_t length) {
    flushFileWriter(writer);
    const auto* at = static_cast<const unsigned char*>(bytes);
    while (length > 0) {
        // pwrite moves neither the descriptor's offset nor position, so writing goes on where it
        // was.
        const ssize_t written = ::pwrite(writer.descriptor, at, length, static_cast<off_t>(offset));
        if (written < 0 && errno == EINTR) {
            continue;
        }
        if (written <= 0) {
            failFileWrite(writer.path, written < 0 ? errno : ENOSPC);
        }
        at += written;
        offset += static_cast<uint64_t>(written);
        length -= static_cast<std::size_t>(written);
    }
}

void copyFileRange(FileWriter& writer, int source, uint64_t offset, uint64_t length) {
    flushFileWriter(writer);
    auto from = static_cast<off_t>(offset);
    uint64_t left = length;
    while (left > 0) {
        // With a null output offset the kernel writes at the descriptor's own offset and advances
        // it, and the flush has made that offset equal to position. from is advanced by the
        // kernel.
        const ssize_t copied = ::copy_file_range(source, &from, writer.descriptor, nullptr, left, 0);
        if (copied < 0 && errno == EINTR) {
            continue;
        }
        if (copied < 0 && (errno == EXDEV || errno == ENOSYS || errno == EOPNOTSUPP || errno == EINVAL)) {
            break;  // the kernel cannot copy between these two: through memory instead
        }
        if (copied <= 0) {
            failFileWrite(writer.path, copied < 0 ? errno : EIO);
        }
        left -= static_cast<uint64_t>(copied);
    }
    // The rest goes through the writer's buffer, one buffer-full at a time. It is all of the range
    // when the first loop broke off at once.
    while (left > 0) {
        const std::size_t piece = left < writer.buffer.size() ? static_cast<std::size_t>(left) : writer.buffer.size();
        readFileRange(source, static_cast<uint64_t>(from), writer.buffer.data(), piece, writer.path);
        writeAll(writer, writer.buffer.data(), piece);
        from += static_cast<off_t>(piece);
        left -= piece;
    }
    writer.position += length;
}

void readFileRange(int source, uint64_t offset, void* bytes, std::size_t length, const std::string& path) {
    auto* at = static_cast<unsigned char*>(bytes);
    while (length > 0) {
        const ssize_t got = ::pread(source, at, length, static_cast<off_t>(offset));
        if (got < 0 && errno == EINTR) {
            continue;
        }
        // Reaching the end of the file early is reported as an input/output error.
        if (got <= 0) {
            failFileWrite(path, got < 0 ? errno : EIO);
        }
        at += got;
        offset += static_cast<uint64_t>(got);
        length -= static_cast<std::size_t>(got);
    }
}

void failFileWrite(const std::string& path, int systemError) {
    fatalError("Can't continue writing outputfile [%s]: %s", path.c_str(), std::strerror(systemError));
}

}  // namespace arborist
