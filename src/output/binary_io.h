// Value-by-value reading and writing of binary files: readers that honour the byte
// order a file announces, little-endian writers that end the run when a write fails,
// and the large fixed buffers that make these small transfers cheap.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>

namespace arborist {

// The byte order of the two readers; a VOL file announces it in its first byte.
struct BinaryReadState {
    bool littleEndian = true;
};
extern BinaryReadState binaryReadState;

void setReadByteOrder(bool littleEndian);
void resetBinaryReadState();

// A read past the end delivers 0 for each missing byte and leaves the stream at its end.
uint32_t readU32(std::FILE* stream);
uint16_t readU16(std::FILE* stream);

void writeByte(std::FILE* stream, int value);
void writeU16(std::FILE* stream, int16_t value);
void writeU32(std::FILE* stream, uint32_t value);
void writeU32(std::FILE* stream, float value);

// Writes the bytes as one item; a short write ends the run with
// "Can't continue writing outputfile [name]: <reason>" (failOutputWrite).
void writeChecked(std::FILE* stream, const void* bytes, std::size_t length);

// The same write for a thread that reports a failure later: 0, or the error number.
int writeReturningError(std::FILE* stream, const void* bytes, std::size_t length);

// Writes every byte to the descriptor, again after interruptions and short writes. Returns
// 0, or the error number of the write that failed (EIO for a write that took nothing).
int writeAll(int descriptor, const void* bytes, std::size_t size);

// Full buffering in the slot's 30720-byte buffer (allocated here if start-up has not).
void attachFileBuffer(std::FILE* stream, int slot);

// Little-endian stores into memory, for writers that assemble a record before writing it.
// On a little-endian machine the value's own bytes are the ones to store: one copy.
inline unsigned char* storeU16(unsigned char* out, uint16_t value) {
    if constexpr (std::endian::native == std::endian::little) {
        std::memcpy(out, &value, 2);
    } else {
        out[0] = static_cast<unsigned char>(value & 0xFFu);
        out[1] = static_cast<unsigned char>(value >> 8);
    }
    return out + 2;
}

inline unsigned char* storeU32(unsigned char* out, uint32_t value) {
    if constexpr (std::endian::native == std::endian::little) {
        std::memcpy(out, &value, 4);
    } else {
        out[0] = static_cast<unsigned char>(value & 0xFFu);
        out[1] = static_cast<unsigned char>((value >> 8) & 0xFFu);
        out[2] = static_cast<unsigned char>((value >> 16) & 0xFFu);
        out[3] = static_cast<unsigned char>(value >> 24);
    }
    return out + 4;
}

}  // namespace arborist
