/*
 * Swaps standard output and error for two given files while the object lives, keeping duplicates
 * of the originals to restore.
 */
#include "population/console_redirection.h"

#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace arborist {

ConsoleRedirection::ConsoleRedirection(int outputFile, int errorFile) {
    // Flushing first sends text still buffered to the files it was written for.
    std::fflush(stdout);
    std::fflush(stderr);
    savedOutput_ = ::fcntl(STDOUT_FILENO, F_DUPFD_CLOEXEC, 3);
    savedError_ = ::fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 3);
    ::dup2(outputFile, STDOUT_FILENO);
    ::dup2(errorFile, STDERR_FILENO);
}

ConsoleRedirection::~ConsoleRedirection() {
    std::fflush(stdout);
    std::fflush(stderr);
    ::dup2(savedOutput_, STDOUT_FILENO);
    ::dup2(savedError_, STDERR_FILENO);
    ::close(savedOutput_);
    ::close(savedError_);
}

}  // namespace arborist
