#include "output/binary_io.h"

#include "driver/console.h"
#include "output/atomic_output.h"

#include <bit>
#include <cerrno>
#include <cstring>
#include <unistd.h>

namespace arborist {

BinaryReadState binaryReadState;

void setReadByteOrder(bool littleEndian) {
    binaryReadState.littleEndian = littleEndian;
}

void resetBinaryReadState() {
    binaryReadState = BinaryReadState{};
}

namespace {

uint32_t readByte(std::FILE* stream) {
    const int value = std::getc(stream);
    return value == EOF ? 0u : static_cast<uint32_t>(value);
}

}  // namespace

uint32_t readU32(std::FILE* stream) {
    const uint32_t b0 = readByte(stream);
    const uint32_t b1 = readByte(stream);
    const uint32_t b2 = readByte(stream);
    const uint32_t b3 = readByte(stream);
    if (binaryReadState.littleEndian) {
        return b0 | (b1 << 8) | (b2 << 16) | (b3 << 24);
    }
    return b3 | (b2 << 8) | (b1 << 16) | (b0 << 24);
}

uint16_t readU16(std::FILE* stream) {
    const uint32_t b0 = readByte(stream);
    const uint32_t b1 = readByte(stream);
    return static_cast<uint16_t>(binaryReadState.littleEndian ? b0 | (b1 << 8) : b1 | (b0 << 8));
}

namespace {

// A stream is only ever used by one thread at a time (the run's, or the blob formats' line
// thread while it holds the stream's lines; a writer thread behind it sees whole blocks,
// never the stream), so its lock is never contended: where the C library
// offers writing without taking it, that saves most of the cost of a short write.
// With the GNU C library, bytes that fit in the room left in the stream's buffer go
// straight in, as its putc_unlocked puts a byte: the test and the pointers are those of
// that macro, so buffering, line buffering and errors stay the library's own.
std::size_t writeOneItem(const void* bytes, std::size_t length, std::FILE* stream) {
#if defined(__GLIBC__)
    if (stream->_IO_write_ptr != nullptr &&
        static_cast<std::size_t>(stream->_IO_write_end - stream->_IO_write_ptr) >= length) {
        std::memcpy(stream->_IO_write_ptr, bytes, length);
        stream->_IO_write_ptr += length;
        return 1;
    }
    return fwrite_unlocked(bytes, length, 1, stream);
#else
    return std::fwrite(bytes, length, 1, stream);
#endif
}

}  // namespace

void writeChecked(std::FILE* stream, const void* bytes, std::size_t length) {
    if (const int error = writeReturningError(stream, bytes, length); error != 0) {
        failOutputWrite(stream, error);
    }
}

int writeReturningError(std::FILE* stream, const void* bytes, std::size_t length) {
    if (length == 0) {
        return 0;  // fwrite reports no item written for an empty one
    }
    if (writeOneItem(bytes, length, stream) != 1) {
        return errno != 0 ? errno : EIO;  // never a failed write reported as "Success"
    }
    return 0;
}

void writeByte(std::FILE* stream, int value) {
    const auto byte = static_cast<unsigned char>(value & 0xFF);
    writeChecked(stream, &byte, 1);
}

void writeU16(std::FILE* stream, int16_t value) {
    unsigned char bytes[2];
    storeU16(bytes, static_cast<uint16_t>(value));
    writeChecked(stream, bytes, sizeof bytes);
}

void writeU32(std::FILE* stream, uint32_t value) {
    unsigned char bytes[4];
    storeU32(bytes, value);
    writeChecked(stream, bytes, sizeof bytes);
}

void writeU32(std::FILE* stream, float value) {
    writeU32(stream, std::bit_cast<uint32_t>(value));
}

void attachFileBuffer(std::FILE* stream, int slot) {
    allocateFileBuffer(slot);
    std::setvbuf(stream, fileBufferSlots[slot], _IOFBF, kFileBufferSize);
}

int writeAll(int descriptor, const void* bytes, std::size_t size) {
    const char* next = static_cast<const char*>(bytes);
    while (size > 0) {
        const ssize_t count = ::write(descriptor, next, size);
        if (count < 0 && errno == EINTR) {
            continue;
        }
        if (count <= 0) {
            return count < 0 ? errno : EIO;
        }
        next += count;
        size -= static_cast<std::size_t>(count);
    }
    return 0;
}

}  // namespace arborist
