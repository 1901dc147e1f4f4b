#include "output/write_behind.h"

#include "output/background_thread.h"
#include "output/binary_io.h"

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <cstddef>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <mutex>
#include <new>
#include <sys/types.h>
#include <thread>
#include <unistd.h>

namespace arborist {

namespace {

constexpr std::size_t kBlockBytes = std::size_t{1} << 20;
constexpr int kBlocksPerFile = 4;

}  // namespace

// A block belongs to one file. The stream fills its file's blocks in turn; a full one joins
// the queue and is the writer's until written.
struct WriteBehindBlock {
    char* bytes = nullptr;
    std::size_t used = 0;  // the stream's while the block is not queued
    WriteBehindFile* file = nullptr;
    bool queued = false;  // under the state's lock, like the queue links
    WriteBehindBlock* next = nullptr;
};

struct WriteBehindFile {
    int descriptor = -1;
    std::unique_ptr<char[]> memory;
    WriteBehindBlock blocks[kBlocksPerFile];
    int filling = 0;                 // the block the stream writes into
    bool attached = false;           // writes go to the blocks; before and after, straight to the file
    bool mayAttach = true;           // false once drained or abandoned (or when no blocks could be had)
    bool startsDiskWriting = false;  // after each block written: the file replaces another
    int error = 0;                   // the first failed write's error number (under the lock)
    bool abandoned = false;          // its queued blocks are dropped (under the lock)
};

namespace {

// The one writer thread and the queue of full blocks, in the order they were handed over.
struct WriteBehindState {
    bool enabled = false;
    std::size_t directBytesFirst = kWriteBehindDirectBytes;
    std::size_t directBytes = 0;  // written straight to the files so far
    std::mutex lock;
    std::condition_variable blockQueued;    // wakes the writer: a block, or time to stop
    std::condition_variable blockWritten;   // wakes the stream waiting for a block of its own
    WriteBehindBlock* queueHead = nullptr;
    WriteBehindBlock* queueTail = nullptr;
    int attachedFiles = 0;
    bool stopping = false;
    std::thread writer;
};
WriteBehindState writeBehindState;

WriteBehindBlock* takeQueued() {
    WriteBehindState& state = writeBehindState;
    WriteBehindBlock* block = state.queueHead;
    state.queueHead = block->next;
    if (state.queueHead == nullptr) {
        state.queueTail = nullptr;
    }
    block->next = nullptr;
    return block;
}

// Starts the disk writing what the file has in memory, without waiting for it to end (see
// openWriteBehindStream). Only advice: where the file system has no such call, nothing
// changes.
void startWritingToDisk(int descriptor) {
    ::sync_file_range(descriptor, 0, 0, SYNC_FILE_RANGE_WRITE);
}

void writeQueuedBlocks() {
    WriteBehindState& state = writeBehindState;
    std::unique_lock<std::mutex> held(state.lock);
    for (;;) {
        state.blockQueued.wait(held, [&] { return state.queueHead != nullptr || state.stopping; });
        if (state.queueHead == nullptr) {
            return;
        }
        WriteBehindBlock* block = takeQueued();
        WriteBehindFile& file = *block->file;
        if (file.error == 0 && !file.abandoned) {
            held.unlock();
            const int error = writeAll(file.descriptor, block->bytes, block->used);
            if (error == 0 && file.startsDiskWriting) {
                startWritingToDisk(file.descriptor);
            }
            held.lock();
            if (file.error == 0) {
                file.error = error;
            }
        }
        block->queued = false;
        state.blockWritten.notify_all();
    }
}

void startWriter() {
    writeBehindState.writer = startBackgroundThread(writeQueuedBlocks);
}

void stopWriter() {
    WriteBehindState& state = writeBehindState;
    {
        const std::lock_guard<std::mutex> held(state.lock);
        state.stopping = true;
    }
    state.blockQueued.notify_one();
    state.writer.join();
    state.stopping = false;
}

// The file's writes go to its blocks and the writer from now on: false (and straight to the
// descriptor still) when the blocks or the thread cannot be had.
bool attach(WriteBehindFile& file) {
    file.mayAttach = false;
    file.memory.reset(new (std::nothrow) char[kBlockBytes * kBlocksPerFile]);
    if (file.memory == nullptr) {
        return false;
    }
    for (int index = 0; index < kBlocksPerFile; ++index) {
        file.blocks[index].bytes = file.memory.get() + kBlockBytes * static_cast<std::size_t>(index);
        file.blocks[index].file = &file;
    }
    if (writeBehindState.attachedFiles == 0) {
        startWriter();
        if (!writeBehindState.writer.joinable()) {
            file.memory.reset();
            return false;
        }
    }
    ++writeBehindState.attachedFiles;
    file.attached = true;
    return true;
}

// The file's writes go straight to its descriptor from now on; the last file to leave
// stops the writer.
void detach(WriteBehindFile& file) {
    file.mayAttach = false;
    if (!file.attached) {
        return;
    }
    file.attached = false;
    if (--writeBehindState.attachedFiles == 0) {
        stopWriter();
    }
}

// Queues the full block for the writer and moves on to the next; 0, or the file's failed
// write.
int handOver(WriteBehindFile& file, WriteBehindBlock& block) {
    WriteBehindState& state = writeBehindState;
    int error = 0;
    {
        const std::lock_guard<std::mutex> held(state.lock);
        block.queued = true;
        if (state.queueTail != nullptr) {
            state.queueTail->next = &block;
        } else {
            state.queueHead = &block;
        }
        state.queueTail = &block;
        error = file.error;
    }
    state.blockQueued.notify_one();
    file.filling = (file.filling + 1) % kBlocksPerFile;
    return error;
}

// Waits until the block is back from the writer; 0, or the file's failed write.
int waitUntilWritten(WriteBehindFile& file, const WriteBehindBlock& block) {
    WriteBehindState& state = writeBehindState;
    std::unique_lock<std::mutex> held(state.lock);
    state.blockWritten.wait(held, [&] { return !block.queued; });
    return file.error;
}

int waitUntilAllWritten(WriteBehindFile& file) {
    for (const WriteBehindBlock& block : file.blocks) {
        waitUntilWritten(file, block);
    }
    const std::lock_guard<std::mutex> held(writeBehindState.lock);
    return file.error;
}

// The stream's write function: straight to the file while the run has written less than its
// first megabytes, then into the file's blocks, handing over each full one. A failed write
// of the writer's is the stream's failed write (0 bytes taken, errno set).
ssize_t writeToBlocks(void* cookie, const char* bytes, std::size_t length) {
    WriteBehindFile& file = *static_cast<WriteBehindFile*>(cookie);
    WriteBehindState& state = writeBehindState;
    if (file.mayAttach && state.directBytes >= state.directBytesFirst) {
        attach(file);
    }
    int error = 0;
    if (!file.attached) {
        error = writeAll(file.descriptor, bytes, length);
        state.directBytes += length;
    }
    for (std::size_t left = file.attached ? length : 0; left > 0;) {
        WriteBehindBlock& block = file.blocks[file.filling];
        if (block.used == kBlockBytes) {  // handed over on its last turn
            if ((error = waitUntilWritten(file, block)) != 0) {
                break;
            }
            block.used = 0;
        }
        const std::size_t piece = std::min(left, kBlockBytes - block.used);
        std::memcpy(block.bytes + block.used, bytes, piece);
        block.used += piece;
        bytes += piece;
        left -= piece;
        if (block.used == kBlockBytes && (error = handOver(file, block)) != 0) {
            break;
        }
    }
    if (error != 0) {
        errno = error;
        return 0;
    }
    return static_cast<ssize_t>(length);
}

int closeFile(void* cookie) {
    auto* file = static_cast<WriteBehindFile*>(cookie);
    int error = drainWriteBehind(*file);
    if (::close(file->descriptor) != 0 && error == 0) {
        error = errno;
    }
    delete file;
    if (error != 0) {
        errno = error;
        return -1;
    }
    return 0;
}

}  // namespace

void useWriteBehind(bool enabled, std::size_t directBytesFirst) {
    writeBehindState.enabled = enabled;
    writeBehindState.directBytesFirst = directBytesFirst;
    writeBehindState.directBytes = 0;
}

bool writeBehindInUse() {
    return writeBehindState.enabled;
}

std::FILE* openWriteBehindStream(int descriptor, WriteBehindFile*& file, bool replacesFile) {
    std::unique_ptr<WriteBehindFile> made(new (std::nothrow) WriteBehindFile);
    if (made == nullptr) {
        errno = ENOMEM;
        return nullptr;
    }
    made->descriptor = descriptor;
    made->startsDiskWriting = replacesFile;
    const cookie_io_functions_t functions{nullptr, writeToBlocks, nullptr, closeFile};
    std::FILE* stream = ::fopencookie(made.get(), "w", functions);
    if (stream == nullptr) {
        return nullptr;
    }
    file = made.release();
    return stream;
}

int drainWriteBehind(WriteBehindFile& file) {
    if (!file.attached) {
        file.mayAttach = false;
        const std::lock_guard<std::mutex> held(writeBehindState.lock);
        return file.error;
    }
    WriteBehindBlock& block = file.blocks[file.filling];
    if (block.used > 0 && block.used < kBlockBytes) {
        handOver(file, block);
    }
    const int error = waitUntilAllWritten(file);
    detach(file);
    return error;
}

void abandonWriteBehind(WriteBehindFile& file) {
    if (!file.attached) {
        file.mayAttach = false;
        return;
    }
    {
        const std::lock_guard<std::mutex> held(writeBehindState.lock);
        file.abandoned = true;
    }
    waitUntilAllWritten(file);
    detach(file);
}

void resetWriteBehind() {
    useWriteBehind(false);
}

}  // namespace arborist
