/*
 * Keeps the counts of one population run and prints them as a single status line on standard
 * output, limited by time. startProgressLine records whether standard output is a terminal and
 * when the run started. The caller updates grown and failed in the returned struct and may call
 * drawProgressLine as often as it likes: it prints at most every 200 ms on a terminal and every 10
 * s elsewhere. finishProgressLine prints the last state whatever the time. The first failure to
 * flush is kept in writeError.
 */
#include "population/progress_line.h"

#include <cerrno>
#include <cstdio>
#include <unistd.h>

namespace arborist {

namespace {

using Clock = std::chrono::steady_clock;

constexpr auto kTerminalInterval = std::chrono::milliseconds(200);
constexpr auto kLogInterval = std::chrono::seconds(10);

void print(ProgressLine& line, const char* start, const char* end) {
    const double seconds = std::chrono::duration<double>(Clock::now() - line.start).count();
    // Counts only the cells grown or failed in this run, not the kept ones: 30 cells in 12 s gives
    // 2.5 cells/s.
    const double rate = seconds > 0 ? static_cast<double>(line.grown + line.failed) / seconds : 0.0;
    std::printf("%scells %lld of %lld done", start, static_cast<long long>(line.kept + line.grown + line.failed),
                static_cast<long long>(line.cells));
    if (line.kept > 0) {
        std::printf(" (%lld kept from an earlier run)", static_cast<long long>(line.kept));
    }
    std::printf(", %.1f cells/s, %lld failed%s", rate, static_cast<long long>(line.failed), end);
    errno = 0;
    // Only the first failure is kept. errno is cleared beforehand so an old value is not blamed,
    // and the reason is EIO when the flush sets none.
    if (std::fflush(stdout) != 0 && line.writeError == 0) {
        line.writeError = errno != 0 ? errno : EIO;
    }
}

}  // namespace

ProgressLine startProgressLine(bool shown, int64_t cells, int64_t kept) {
    ProgressLine line;
    line.shown = shown;
    line.terminal = ::isatty(STDOUT_FILENO) != 0;
    line.start = line.lastDrawn = Clock::now();
    line.cells = cells;
    line.kept = kept;
    return line;
}

void drawProgressLine(ProgressLine& line) {
    if (!line.shown) {
        return;
    }
    const auto now = Clock::now();
    if (now - line.lastDrawn < (line.terminal ? kTerminalInterval : kLogInterval)) {
        return;
    }
    line.lastDrawn = now;
    // "\033[K" clears what a longer line left on the terminal.
    print(line, line.terminal ? "\r" : "", line.terminal ? "\033[K" : "\n");
}

void finishProgressLine(ProgressLine& line) {
    if (line.shown) {
        print(line, line.terminal ? "\r" : "", line.terminal ? "\033[K\n" : "\n");
    }
}

}  // namespace arborist
