// The population's one line of progress on standard output: cells done of N, cells grown
// per second, failures. On a terminal it is drawn again in place a few times a second;
// elsewhere (a log, a batch job's output) a line is written now and then, and at the end.
#pragma once

#include <chrono>
#include <cstdint>

namespace arborist {

struct ProgressLine {
    bool shown = true;  // false with -q
    bool terminal = false;
    std::chrono::steady_clock::time_point start;
    std::chrono::steady_clock::time_point lastDrawn;
    int64_t cells = 0;  // N
    int64_t kept = 0;   // done by an earlier run
    int64_t grown = 0;
    int64_t failed = 0;
    int writeError = 0;  // why writing the line to standard output failed first; 0 while it has not
};

ProgressLine startProgressLine(bool shown, int64_t cells, int64_t kept);
void drawProgressLine(ProgressLine& line);     // when it is time to
void finishProgressLine(ProgressLine& line);   // the last state, and a line feed

}  // namespace arborist
