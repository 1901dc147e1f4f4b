/*
 * Starts helper threads with signals blocked: a new thread takes its creator's signal mask, so the
 * caller blocks the signals, starts the thread, then restores its own mask.
 */
#include "output/background_thread.h"

#include <csignal>
#include <pthread.h>
#include <system_error>

namespace arborist {

std::thread startBackgroundThread(void (*body)()) {
    sigset_t blocked;
    sigfillset(&blocked);
    for (const int own : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGTRAP, SIGSYS, SIGABRT, SIGXFSZ, SIGPIPE}) {
        sigdelset(&blocked, own);
    }
    sigset_t previous;
    pthread_sigmask(SIG_BLOCK, &blocked, &previous);
    std::thread started;
    try {
        started = std::thread(body);
    } catch (const std::system_error&) {
    }
    // Runs even when starting threw, so the caller's mask always comes back as it was.
    pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    return started;
}

}  // namespace arborist
