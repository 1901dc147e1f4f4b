#include "driver/console.h"

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace arborist {

ProgressMeter progressMeter;
char* fileBufferSlots[kFileBufferSlots] = {nullptr, nullptr, nullptr};

namespace {

// A formatted message. Most fit the fixed buffer; a longer one (a long rule's echo line,
// say) is formatted again at its full length, so that it is never cut, line feed and all.
class Message {
public:
    Message(const char* format, va_list arguments) {
        va_list again;
        va_copy(again, arguments);
        const int length = std::vsnprintf(buffer_, sizeof buffer_, format, arguments);
        if (length < 0) {
            buffer_[0] = '\0';
        } else if (length >= kMessageBufferSize) {
            long_.resize(static_cast<std::size_t>(length) + 1);
            std::vsnprintf(long_.data(), long_.size(), format, again);
            text_ = long_.data();
        }
        va_end(again);
    }
    Message(const Message&) = delete;
    Message& operator=(const Message&) = delete;
    const char* text() const { return text_; }

private:
    char buffer_[kMessageBufferSize];
    std::string long_;
    const char* text_ = buffer_;
};

}  // namespace

int printMessage(const char* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    const Message message(format, arguments);
    va_end(arguments);
    std::fputs(message.text(), stdout);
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
    const std::string message =
        std::string("Can't continue writing standard output: ") + std::strerror(errno != 0 ? errno : EIO);
    std::fprintf(stderr, "\n\nError: %s\n\n", message.c_str());
    std::fflush(stderr);
    endRunWithFailure(message.c_str());
}

void fatalError(const char* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    const Message message(format, arguments);
    va_end(arguments);
    std::printf("\n\nError: %s\n\n", message.text());
    std::fflush(stdout);
    endRunWithFailure(message.text());
}

void printWarning(const char* format, ...) {
    std::fflush(stdout);  // what the run printed so far stays before the warning
    va_list arguments;
    va_start(arguments, format);
    const Message message(format, arguments);
    va_end(arguments);
    std::fprintf(stderr, "Warning: %s\n", message.text());
    std::fflush(stderr);
}

std::string formatText(const char* format, va_list arguments) {
    va_list again;
    va_copy(again, arguments);
    const int length = std::vsnprintf(nullptr, 0, format, arguments);
    std::string text(length > 0 ? static_cast<std::size_t>(length) : 0, '\0');
    if (length > 0) {
        std::vsnprintf(text.data(), text.size() + 1, format, again);  // a "%c" of 0 stays in
    }
    va_end(again);
    return text;
}

void failOnStandardError(const std::string& text) {
    std::fflush(stdout);  // what the run printed so far stays before the message
    std::fwrite(text.data(), 1, text.size(), stderr);
    std::fflush(stderr);
    endRunWithFailure(text.c_str());
}

void endRunWithFailure(const char* message) {
    FatalError failure;
    failure.message = message;
    while (!failure.message.empty() && failure.message.back() == '\n') {
        failure.message.pop_back();
    }
    throw failure;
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
        if (!progressMeter.quiet) {
            printMessage("\r%3d%%\r", percentage);
        }
    }
}

void progressClear() {
    if (progressMeter.quiet) {
        return;
    }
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
