// Write-behind for output files: the bytes written to the stream are gathered into large
// blocks, and one background thread writes the full blocks to their files while the run goes
// on computing. A run then takes about as long as the longer of computing and writing instead
// of both together. Each file has a few blocks of its own, so memory stays bounded: a writer
// that gets ahead of the disk waits for one of its blocks to come back.
//
// A write that fails in the background is remembered and reported at the stream's next block
// or when the file is drained before it gets its name, as the same failed write the stream
// would have reported at once.
//
// Only the arborist program turns it on. By default streams write synchronously, so that a
// pending file holds every byte after fflush, and a process that forks without exec never
// has a second thread.
#pragma once

#include <cstddef>
#include <cstdio>

namespace arborist {

struct WriteBehindFile;  // one file's blocks and the outcome of their writes

// What a run writes straight to its files before they take the writer thread: small runs
// (most neurons, most plants) stay as cheap as plain writes; a thread, its blocks and the
// extra copy pay for themselves only over megabytes.
constexpr std::size_t kWriteBehindDirectBytes = std::size_t{8} << 20;

// Whether createOutputFile gives regular files a write-behind stream (off by default). The
// streams write straight to their files until the run has written directBytesFirst bytes
// that way; from then on each takes blocks of its own and the writer.
void useWriteBehind(bool enabled, std::size_t directBytesFirst = kWriteBehindDirectBytes);
bool writeBehindInUse();

// A stream whose writes go through the background writer to the descriptor, which it owns
// (fclose drains the blocks and closes the descriptor), and the file's record in `file`.
// Null (errno set) when the stream cannot be made: the caller writes synchronously. Should the
// blocks or the thread not be had later, the stream goes on writing straight to the file.
//
// For a file that will replace another (replacesFile), the writer also starts the disk
// writing each block as soon as it is in the file. File systems write out a file that
// replaces another by rename within the rename itself (their safeguard against losing both
// versions), which would otherwise hold up the end of the run for tens of milliseconds per
// ten megabytes; this way that writing goes on beside the run. A new file is left to the
// system's own pace, so a slow disk does not slow a run that fits in memory.
std::FILE* openWriteBehindStream(int descriptor, WriteBehindFile*& file, bool replacesFile = false);

// Hands over what the stream has gathered (fflush it first) and waits until every byte is in
// the file: 0, or the error number of the first write that failed. From then on the stream
// writes synchronously.
int drainWriteBehind(WriteBehindFile& file);

// Drops the file's blocks that are not yet written and waits for one being written, so that
// its descriptor can be closed. From then on the stream writes synchronously.
void abandonWriteBehind(WriteBehindFile& file);

// Turns write-behind off, as at start-up. Every write-behind stream must be closed before.
void resetWriteBehind();

}  // namespace arborist
