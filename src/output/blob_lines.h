// The blob formats' one line per segment: a component (POV blob, blob set) or a sphere
// (blob sculptor) at the segment's start, with its length as the radius.
//
// In a large run, making the text of these lines is as much work as the walk itself. Once a
// run has written its first lines, the arborist program hands the rest, as numbers, to a
// second thread that makes their text and writes it, in the same order, while the walk goes
// on. While the thread is behind, the walk makes the text of the lines it has just
// gathered itself instead of waiting, so that both threads stay busy. The files get the very
// same bytes. A write that fails there is reported when the walk
// next hands over lines or when the lines are finished, in the same words as a failed write
// on the walk's thread.
//
// By default lines are written at once, so that a library caller sees every line in its
// stream when the call returns, and a process that forks without exec never has a second
// thread.
#pragma once

#include "output/output_format.h"
#include "output/text_format.h"
#include "output/vec3.h"

#include <cstddef>
#include <cstdio>

namespace arborist {

struct BlobLine {
    std::FILE* stream = nullptr;
    Vec3 from;            // the segment's start
    float radius = 0.0f;  // the segment's length
};

// Room the text of one line takes, with what its number writers may store past its end.
constexpr std::size_t kBlobLineRoom = 128;

// The text of the line in the format (one of the blob formats), at out; returns its end.
// lastRadius is the memo of the radius text: neighbouring segments often share a length.
char* putBlobLineText(char* out, OutputFormat format, const BlobLine& line, RepeatedFloatG& lastRadius);

// How many lines a run writes at once before their text moves to the second thread: a
// thread pays for itself only over many lines.
constexpr std::size_t kBlobLinesBeforeThread = std::size_t{1} << 14;

// Whether writeBlobLine may hand lines to the second thread (off by default), once the run
// has written linesFirst lines at once.
void useBlobLineThread(bool enabled, std::size_t linesFirst = kBlobLinesBeforeThread);

// Writes the line of outputState.format into the stream, at once or through the thread. The
// walk calls it for every segment, with the numbers where they are.
void writeBlobLine(std::FILE* stream, const Vec3& from, float radius);

// Waits until every line handed over is in its stream and stops the thread. A write that
// failed there ends the run as it would have on this thread ("Can't continue writing
// outputfile [name]: <reason>"), after the thread has stopped.
void finishBlobLines();

// Drops the lines not yet written and stops the thread, so that the streams can be closed
// (a run that ends in an error, a process reset).
void abandonBlobLines();

// Abandons any lines, turns the thread off and frees its batches, as at start-up.
void resetBlobLines();

}  // namespace arborist
