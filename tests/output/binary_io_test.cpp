/*
 * Checks the little-endian binary writers, the readers whose byte order is switched at run time,
 * the fatal error on a failed write, and file buffers attached to a stream slot. writtenBytes
 * opens a stream on a scratch file, lets the caller write, then closes the stream and returns what
 * reached the disk. The read test resets process state first and resets the byte-order state at
 * its end, because the order lives in the shared binaryReadState.
 */
#include "output/binary_io.h"

#include "driver/console.h"
#include "driver/run.h"
#include "output_session.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>

namespace arborist {
namespace {

using testing::bytesOf;
using testing::framedError;
using testing::readFile;
using testing::runCatchingFatal;
using testing::ScratchDirectory;
using testing::writeFile;

// The relative name lands in the scratch directory, where the file is read back from; closing
// first flushes the bytes.
std::string writtenBytes(const std::function<void(std::FILE*)>& write) {
    ScratchDirectory scratch;
    std::FILE* stream = std::fopen("values.bin", "wb");
    write(stream);
    std::fclose(stream);
    return readFile(scratch.file("values.bin"));
}

TEST(BinaryWriters, WriteLittleEndianBytes) {
    EXPECT_EQ(writtenBytes([](std::FILE* s) { writeU16(s, 3000); }), bytesOf("B8 0B"));
    // A float passed to writeU32 is written as its bit pattern: 45.0f gives 00 00 34 42.
    EXPECT_EQ(writtenBytes([](std::FILE* s) { writeU32(s, 45.0f); }), bytesOf("00 00 34 42"));
    EXPECT_EQ(writtenBytes([](std::FILE* s) { writeByte(s, 11); }), bytesOf("0B"));
    // Only the low byte is kept, so 0x1FF gives FF.
    EXPECT_EQ(writtenBytes([](std::FILE* s) { writeByte(s, 0x1FF); }), bytesOf("FF"));
    // A negative value comes out in two's complement: -2 gives FE FF.
    EXPECT_EQ(writtenBytes([](std::FILE* s) { writeU16(s, -2); }), bytesOf("FE FF"));
    EXPECT_EQ(writtenBytes([](std::FILE* s) { writeU32(s, 0x01020304u); }), bytesOf("04 03 02 01"));
}

TEST(BinaryReaders, HonourTheAnnouncedByteOrder) {
    resetProcessState();
    ScratchDirectory scratch;
    writeFile(scratch.file("values.bin"), bytesOf("00 14 00 14 00 00 34 42 42 34 00 00 07"));
    std::FILE* stream = std::fopen("values.bin", "rb");
    // false selects big-endian order, so 00 14 reads as 20 here and as 5120 once true selects
    // little-endian.
    setReadByteOrder(false);
    EXPECT_EQ(readU16(stream), 20);
    setReadByteOrder(true);
    EXPECT_EQ(readU16(stream), 5120);
    EXPECT_EQ(readU32(stream), 0x42340000u);
    setReadByteOrder(false);
    EXPECT_EQ(readU32(stream), 0x42340000u);
    // Past the end the missing bytes read as 0 and the stream reports its end.
    EXPECT_EQ(readU16(stream), 0x0700);
    EXPECT_NE(std::feof(stream), 0);
    std::fclose(stream);
    // The reset restores little-endian reading for the tests that follow.
    resetBinaryReadState();
    EXPECT_TRUE(binaryReadState.littleEndian);
}

TEST(BinaryWriters, RejectAFailedWriteWithTheWriteMessage) {
    const std::function<void(std::FILE*)> writes[] = {
        [](std::FILE* s) { writeByte(s, 11); },
        [](std::FILE* s) { writeU16(s, 3000); },
        [](std::FILE* s) { writeU32(s, 45.0f); },
    };
    for (const auto& write : writes) {
        std::FILE* full = std::fopen("/dev/full", "wb");
        ASSERT_NE(full, nullptr);
        std::setvbuf(full, nullptr, _IONBF, 0);  // the write reaches the device at once
        // Every write to the full device fails, and each of the three writers must end the run
        // with the same message.
        const auto outcome = runCatchingFatal([&] { write(full); });
        std::fclose(full);
        EXPECT_TRUE(outcome.fatal);
        EXPECT_EQ(outcome.output, framedError("Can't continue writing outputfile: No space left on device"));
    }
}

TEST(BinaryWriters, AttachedStreamsBufferInTheSlot) {
    ScratchDirectory scratch;
    std::FILE* stream = std::fopen("values.bin", "wb");
    // Slot 0 receives a buffer for the stream, and writes collect there until the stream is
    // closed.
    attachFileBuffer(stream, 0);
    ASSERT_NE(fileBufferSlots[0], nullptr);
    writeU16(stream, 3000);
    // Fully buffered: the bytes wait in the slot until the stream is flushed.
    EXPECT_EQ(readFile(scratch.file("values.bin")), "");
    EXPECT_EQ(std::string(fileBufferSlots[0], 2), bytesOf("B8 0B"));
    std::fclose(stream);
    // Closing flushes the slot's bytes into the file.
    EXPECT_EQ(readFile(scratch.file("values.bin")), bytesOf("B8 0B"));
}

}  // namespace
}  // namespace arborist
