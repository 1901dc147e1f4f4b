#include "driver/console.h"

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace arborist {

ProgressMeter progressMeter;
char* fileBufferSlots[kFileBufferSlots] = {nullptr, nullptr, nullptr};

namespace {

void formatMessage(char (&buffer)[kMessageBufferSize], const char* format, va_list arguments) {
    // vsnprintf cuts a longer message to the 511 characters that fit.
    if (std::vsnprintf(buffer, sizeof buffer, format, arguments) < 0) {
        buffer[0] = '\0';
    }
}

}  // namespace

int printMessage(const char* format, ...) {
    char buffer[kMessageBufferSize];
    va_list arguments;
    va_start(arguments, format);
    formatMessage(buffer, format, arguments);
    va_end(arguments);
    std::fputs(buffer, stdout);
    flushStandardOutput();
    return 0;
}

void flushStandardOutput() {
    // A write that failed before this flush left the error flag set and its reason in errno;
    // a flush that succeeds leaves errno as it found it, for whoever reports a failure next.
    const int earlierError = errno;
    if (std::ferror(stdout) == 0) {
        errno = 0;
    }
    if (std::fflush(stdout) == 0 && std::ferror(stdout) == 0) {
        errno = earlierError;
        return;
    }
    const int error = errno != 0 ? errno : EIO;
    std::fprintf(stderr, "\n\nError: Can't continue writing standard output: %s\n\n",
                 std::strerror(error));
    std::fflush(stderr);
    endRunWithFailure();
}

void fatalError(const char* format, ...) {
    char buffer[kMessageBufferSize];
    va_list arguments;
    va_start(arguments, format);
    formatMessage(buffer, format, arguments);
    va_end(arguments);
    std::printf("\n\nError: %s\n\n", buffer);
    std::fflush(stdout);
    endRunWithFailure();
}

void endRunWithFailure() {
    throw FatalError{};
}

void progressStart(uint32_t total) {
    // A total of 0 makes every percentage of the run 0.
    progressMeter.scale = total == 0 ? 0.0f : 100.0f / static_cast<float>(total);
}

void progressStep(uint32_t step) {
    const float product = static_cast<float>(step) * progressMeter.scale;
    const auto percentage = static_cast<int16_t>(product < 32767.0f ? product : 32767.0f);
    if (percentage != progressMeter.lastPercentage) {
        progressMeter.lastPercentage = percentage;
        printMessage("\r%3d%%\r", percentage);
    }
}

void progressClear() {
    printMessage("\r    \r");
}

void allocateFileBuffer(int slot) {
    if (fileBufferSlots[slot] != nullptr) {
        return;
    }
    fileBufferSlots[slot] = static_cast<char*>(std::malloc(kFileBufferSize));
    if (fileBufferSlots[slot] == nullptr) {
        fatalError("Not enough memory to allocate file buffer");
    }
}

void resetConsole() {
    progressMeter = ProgressMeter{};
}

}  // namespace arborist
