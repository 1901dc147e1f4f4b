/*
 * Catches SIGINT, SIGTERM and SIGHUP with a handler that stores the signal number and writes one
 * byte to a pipe, whose read end stopSignalFile returns for whoever waits on the workers.
 * catchStopSignals comes first: it saves the earlier actions, including SIGPIPE's, so that
 * releaseStopSignals can restore them and close the pipe. A worker process calls
 * ignoreStopSignalsInWorker, so only the population reacts to the signals and the worker's copies
 * of the pipe are closed.
 */
#include "population/stop_signals.h"

#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace arborist {

namespace {

constexpr int kStopSignals[] = {SIGINT, SIGTERM, SIGHUP};
constexpr int kStopSignalCount = sizeof kStopSignals / sizeof kStopSignals[0];

// volatile sig_atomic_t, so the handler's store is one the main flow can read.
volatile std::sig_atomic_t receivedSignal = 0;
int wakeUp[2] = {-1, -1};
struct sigaction previous[kStopSignalCount];
struct sigaction previousPipe;

void noteStopSignal(int signal) {
    receivedSignal = signal;
    const char byte = 1;
    // The pipe does not block, so a full pipe, or a descriptor of -1, only makes the write fail,
    // and the stored signal still tells.
    [[maybe_unused]] const ssize_t written = ::write(wakeUp[1], &byte, 1);
}

}  // namespace

void catchStopSignals() {
    receivedSignal = 0;
    // Without the pipe, signals are still noted, but stopSignalFile returns -1.
    if (::pipe2(wakeUp, O_CLOEXEC | O_NONBLOCK) != 0) {
        wakeUp[0] = wakeUp[1] = -1;
    }
    // With no SA_RESTART, a blocking call that one of these signals interrupts returns EINTR.
    struct sigaction action {};
    action.sa_handler = noteStopSignal;
    sigemptyset(&action.sa_mask);
    for (int i = 0; i < kStopSignalCount; ++i) {
        ::sigaction(kStopSignals[i], &action, &previous[i]);
    }
    // A worker that died must not kill this process when it is handed its next cell.
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    ::sigaction(SIGPIPE, &ignore, &previousPipe);
}

void releaseStopSignals() {
    for (int i = 0; i < kStopSignalCount; ++i) {
        ::sigaction(kStopSignals[i], &previous[i], nullptr);
    }
    ::sigaction(SIGPIPE, &previousPipe, nullptr);
    for (int& end : wakeUp) {
        if (end >= 0) {
            ::close(end);
        }
        end = -1;
    }
}

int stopSignalReceived() {
    return receivedSignal;
}

int stopSignalFile() {
    return wakeUp[0];
}

void ignoreStopSignalsInWorker() {
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    for (const int signal : kStopSignals) {
        ::sigaction(signal, &ignore, nullptr);
    }
    struct sigaction standard {};
    // SIG_IGN for SIGPIPE survives fork and exec, so the worker is given the default action back.
    standard.sa_handler = SIG_DFL;
    ::sigaction(SIGPIPE, &standard, nullptr);
    for (int& end : wakeUp) {
        if (end >= 0) {
            ::close(end);
        }
        end = -1;
    }
}

}  // namespace arborist
