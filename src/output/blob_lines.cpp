#include "output/blob_lines.h"

#include "output/atomic_output.h"
#include "output/background_thread.h"
#include "output/binary_io.h"
#include "output/output_files.h"
#include "output/text_sink.h"

#include <condition_variable>
#include <memory>
#include <mutex>
#include <new>
#include <thread>

namespace arborist {

char* putBlobLineText(char* out, OutputFormat format, const BlobLine& line, RepeatedFloatG& lastRadius) {
    if (format == OutputFormat::BlobSculptor) {
        out = putLiteral(out, "Sphere = ");
        out = formatFloatG(out, line.from.x);
        *out++ = ' ';
        out = formatFloatG(out, line.from.z);
        *out++ = ' ';
        out = formatFloatG(out, line.from.y);
        out = putLiteral(out, " 1.0 ");
        out = formatFloatG(out, line.radius, lastRadius);
        return putLiteral(out, "\n");
    }
    out = putLiteral(out, "component 1.0 ");
    out = formatFloatG(out, line.radius, lastRadius);
    out = putLiteral(out, " <");
    out = putPovTriple(out, line.from.x, line.from.z, line.from.y);
    return putLiteral(out, ">\n");
}

namespace {

// The walk fills one batch of lines while the thread writes the ones handed over before;
// batches go round in a fixed order, so the thread takes them in the order they were filled.
constexpr std::size_t kLinesPerBatch = 4096;
constexpr int kBatches = 8;

// The thread's side: the lines' text gathered per stream and written in one piece each time
// the stream changes or the buffer fills. A piece larger than the stream's own buffer mostly
// passes it by, so the text is copied once less.
constexpr std::size_t kGatheredBytes = std::size_t{64} << 10;

struct GatheredText {
    OutputFormat format = OutputFormat::PovBlob;
    RepeatedFloatG lastRadius;
    std::FILE* stream = nullptr;
    std::size_t used = 0;
    char buffer[kGatheredBytes];
};

// When the thread falls behind, the walk makes the text of the batch it has just filled
// instead of waiting for a free one. A line's text takes at most 70 characters, so a whole
// batch fits; lines past the room, or past a change of stream, are left to the thread.
constexpr std::size_t kMadeTextBytes = kLinesPerBatch * 72 + kBlobLineRoom;

struct MadeText {
    std::size_t lines = 0;  // the batch's first lines whose text is here, all for one stream
    std::size_t bytes = 0;
    char text[kMadeTextBytes];
};

struct BlobLineState {
    bool enabled = false;
    std::size_t linesFirst = kBlobLinesBeforeThread;
    std::size_t linesWritten = 0;  // at once, since the thread last stopped
    bool cannotStart = false;      // no thread or memory this run: every line at once
    RepeatedFloatG lastRadius;     // the walk's own memo; the thread keeps another

    std::unique_ptr<BlobLine[]> lines;       // kBatches batches of kLinesPerBatch
    std::size_t counts[kBatches] = {};
    int filling = -1;                        // the walk's batch; -1 while lines are written at once
    std::unique_ptr<GatheredText> gathered;  // the thread's
    std::unique_ptr<MadeText[]> made;        // per batch; none when the memory cannot be had
    std::thread maker;

    std::mutex lock;                        // guards what follows
    std::condition_variable batchQueued;    // wakes the thread: a batch, or time to stop
    std::condition_variable batchWritten;   // wakes the walk waiting for a batch to fill
    bool queued[kBatches] = {};
    bool stopping = false;
    bool dropping = false;                  // batches still queued are not written
    std::FILE* failedStream = nullptr;      // the stream of the first write that failed there
    int error = 0;
};
BlobLineState blobLineState;

BlobLine* linesOfBatch(int batch) {
    return blobLineState.lines.get() + kLinesPerBatch * static_cast<std::size_t>(batch);
}

// The walk's next batch, empty and with no text of its own yet; the thread is done with it.
void startFilling(int batch) {
    BlobLineState& state = blobLineState;
    state.filling = batch;
    state.counts[batch] = 0;
    if (state.made != nullptr) {
        state.made[batch].lines = 0;
    }
}

// 0, or the error number of the failed write.
int writeGathered(GatheredText& text) {
    const std::size_t used = text.used;
    text.used = 0;
    return writeReturningError(text.stream, text.buffer, used);
}

// 0, or the error number of the first write that failed (the stream in text.stream). The
// gathered text is empty between batches.
int writeBatch(GatheredText& text, const BlobLine* lines, std::size_t count, const MadeText* made) {
    std::size_t first = 0;
    if (made != nullptr && made->lines > 0) {
        text.stream = lines[0].stream;
        if (const int error = writeReturningError(text.stream, made->text, made->bytes); error != 0) {
            return error;
        }
        first = made->lines;
    }
    for (std::size_t i = first; i < count; ++i) {
        const BlobLine& line = lines[i];
        if (line.stream != text.stream || text.used + kBlobLineRoom > kGatheredBytes) {
            if (const int error = writeGathered(text); error != 0) {
                return error;
            }
            text.stream = line.stream;
        }
        const char* end = putBlobLineText(text.buffer + text.used, text.format, line, text.lastRadius);
        text.used = static_cast<std::size_t>(end - text.buffer);
    }
    return writeGathered(text);
}

void makeQueuedLines() {
    BlobLineState& state = blobLineState;
    GatheredText& text = *state.gathered;
    int next = 0;
    std::unique_lock<std::mutex> held(state.lock);
    for (;;) {
        state.batchQueued.wait(held, [&] { return state.queued[next] || state.stopping; });
        if (!state.queued[next]) {
            return;  // stopping, and every batch handed over is written
        }
        if (state.error == 0 && !state.dropping) {
            held.unlock();
            const BlobLine* lines = linesOfBatch(next);
            const MadeText* made = state.made != nullptr ? &state.made[next] : nullptr;
            const int error = writeBatch(text, lines, state.counts[next], made);
            held.lock();
            if (error != 0 && state.error == 0) {
                state.error = error;
                state.failedStream = text.stream;
            }
        }
        state.queued[next] = false;
        state.batchWritten.notify_all();
        next = (next + 1) % kBatches;
    }
}

// Only files replaced whole take lines from the thread: a stream written in place (standard
// output, a pipe) keeps its writes in order with whatever else the run writes there.
bool everyStreamReplacedWhole(std::FILE* lineStream) {
    if (!replacedWhole(lineStream)) {
        return false;
    }
    for (std::FILE* stream : outputState.blobStreams) {
        if (stream != nullptr && !replacedWhole(stream)) {
            return false;
        }
    }
    return outputState.outputStream == nullptr || replacedWhole(outputState.outputStream);
}

// False (and lines at once for the rest of the run) when the streams are not all files
// replaced whole, or the memory or the thread cannot be had.
bool startMaker(std::FILE* lineStream) {
    BlobLineState& state = blobLineState;
    if (!everyStreamReplacedWhole(lineStream)) {
        state.cannotStart = true;
        return false;
    }
    if (state.lines == nullptr) {
        state.lines.reset(new (std::nothrow) BlobLine[kLinesPerBatch * kBatches]);
        state.gathered.reset(new (std::nothrow) GatheredText);
        state.made.reset(new (std::nothrow) MadeText[kBatches]);
    }
    if (state.lines != nullptr && state.gathered != nullptr) {
        GatheredText& text = *state.gathered;
        text.format = outputState.format;
        text.lastRadius = RepeatedFloatG{};
        text.stream = nullptr;
        text.used = 0;
        state.maker = startBackgroundThread(makeQueuedLines);
    }
    if (!state.maker.joinable()) {
        state.cannotStart = true;
        return false;
    }
    startFilling(0);
    return true;
}

// Stops the thread once it has written (or, dropping, skipped) every batch handed over;
// the stream and error number of a write that failed there.
void stopMaker(bool dropping, std::FILE*& failedStream, int& error) {
    BlobLineState& state = blobLineState;
    {
        const std::lock_guard<std::mutex> held(state.lock);
        state.stopping = true;
        state.dropping = dropping;
    }
    state.batchQueued.notify_one();
    state.maker.join();
    failedStream = state.failedStream;
    error = state.error;
    state.stopping = false;
    state.dropping = false;
    state.failedStream = nullptr;
    state.error = 0;
    state.filling = -1;
}

// Stops the thread; a write that failed there ends the run as it would have on this thread.
void failOnTheThreadsError(bool dropping) {
    std::FILE* failedStream = nullptr;
    int error = 0;
    stopMaker(dropping, failedStream, error);
    if (error != 0) {
        failOutputWrite(failedStream, error);
    }
}

// The text of the batch's first lines, made on the walk's thread.
void makeTextOnTheWalk(int batch) {
    BlobLineState& state = blobLineState;
    MadeText& made = state.made[batch];
    const BlobLine* lines = linesOfBatch(batch);
    const std::size_t count = state.counts[batch];
    std::FILE* stream = lines[0].stream;
    char* out = made.text;
    char* room = made.text + kMadeTextBytes - kBlobLineRoom;
    std::size_t i = 0;
    for (; i < count && lines[i].stream == stream && out <= room; ++i) {
        out = putBlobLineText(out, outputState.format, lines[i], state.lastRadius);
    }
    made.lines = i;
    made.bytes = static_cast<std::size_t>(out - made.text);
}

// Queues the walk's full batch for the thread and waits until the next one is free; a write
// that failed there ends the run. While the thread is behind, the walk makes the batch's
// text itself rather than wait.
[[gnu::noinline]] void handOverFullBatch() {
    BlobLineState& state = blobLineState;
    const int full = state.filling;
    const int next = (full + 1) % kBatches;
    if (state.made != nullptr) {
        bool threadBehind = false;
        {
            const std::lock_guard<std::mutex> held(state.lock);
            threadBehind = state.queued[next];
        }
        if (threadBehind) {
            makeTextOnTheWalk(full);
        }
    }
    int error = 0;
    {
        std::unique_lock<std::mutex> held(state.lock);
        state.queued[full] = true;
        state.batchQueued.notify_one();
        state.batchWritten.wait(held, [&] { return !state.queued[next] || state.error != 0; });
        startFilling(next);
        error = state.error;
    }
    if (error != 0) {
        failOnTheThreadsError(true);
    }
}

// Until the thread runs: the line written at once, or the thread started (true) once the run
// has written its first lines.
[[gnu::noinline]] bool writtenBeforeTheThread(std::FILE* stream, const Vec3& from, float radius) {
    BlobLineState& state = blobLineState;
    if (state.enabled && state.linesWritten >= state.linesFirst && !state.cannotStart && startMaker(stream)) {
        return false;
    }
    const BlobLine line{stream, from, radius};
    char text[kBlobLineRoom];
    const char* end = putBlobLineText(text, outputState.format, line, state.lastRadius);
    writeChecked(line.stream, text, static_cast<std::size_t>(end - text));
    ++state.linesWritten;
    return true;
}

// The next run starts again with lines at once; true when the thread has lines of this one.
bool endTheRunsLines() {
    BlobLineState& state = blobLineState;
    state.linesWritten = 0;
    state.cannotStart = false;
    return state.filling >= 0;
}

}  // namespace

void useBlobLineThread(bool enabled, std::size_t linesFirst) {
    blobLineState.enabled = enabled;
    blobLineState.linesFirst = linesFirst;
    blobLineState.linesWritten = 0;
}

void writeBlobLine(std::FILE* stream, const Vec3& from, float radius) {
    BlobLineState& state = blobLineState;
    if (state.filling < 0 && writtenBeforeTheThread(stream, from, radius)) {
        return;
    }
    // Field by field: a record assembled elsewhere and copied whole would wait for its parts.
    std::size_t& count = state.counts[state.filling];
    BlobLine& slot = linesOfBatch(state.filling)[count];
    slot.stream = stream;
    slot.from = from;
    slot.radius = radius;
    if (++count == kLinesPerBatch) {
        handOverFullBatch();
    }
}

void finishBlobLines() {
    if (!endTheRunsLines()) {
        return;
    }
    BlobLineState& state = blobLineState;
    {
        const std::lock_guard<std::mutex> held(state.lock);
        state.queued[state.filling] = state.counts[state.filling] > 0;
    }
    failOnTheThreadsError(false);
}

void abandonBlobLines() {
    if (endTheRunsLines()) {
        std::FILE* failedStream = nullptr;
        int error = 0;
        stopMaker(true, failedStream, error);
    }
}

void resetBlobLines() {
    abandonBlobLines();
    useBlobLineThread(false);
    blobLineState.lines.reset();
    blobLineState.gathered.reset();
    blobLineState.made.reset();
}

}  // namespace arborist
