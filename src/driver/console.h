// Console services: messages, the fatal exit and the progress meter, plus the
// three stream buffers that the binary file helpers hand to the files they open.
#pragma once

#include <cstdarg>
#include <cstdint>
#include <exception>
#include <string>

namespace arborist {

// Thrown by fatalError (and by the parameter-file readers) once the message has
// been printed. The program's main turns it into the exit status; tests and
// fuzz targets catch it to observe a clean fatal ending.
struct FatalError : std::exception {
    int exitStatus = 1;
    std::string message;  // the error's own text, without the frame or a final line feed
    const char* what() const noexcept override { return "fatal error"; }
};

constexpr int kMessageBufferSize = 512;  // most messages fit; longer ones are printed whole too
constexpr int kFileBufferSize = 30720;
constexpr int kFileBufferSlots = 3;

// Formats like printf, writes to standard output and flushes (flushStandardOutput);
// returns the flush result.
int printMessage(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Flushes standard output. A write to it that failed ends the run with
// "\n\nError: Can't continue writing standard output: <reason>\n\n" on standard error.
void flushStandardOutput();

// Prints "\n\nError: <message>\n\n" on standard output and ends the run with status 1.
[[noreturn]] void fatalError(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Prints "Warning: <message>\n" on standard error, after flushing standard output; the run
// goes on. For mistakes that change nothing else.
void printWarning(const char* format, ...) __attribute__((format(printf, 1, 2)));

// What printf makes of the format and its values, whole.
std::string formatText(const char* format, va_list arguments);

// Writes the text to standard error as it stands, after flushing standard output, and ends
// the run with status 1 (the parameter-file readers' failures).
[[noreturn]] void failOnStandardError(const std::string& text);

// Ends the run with status 1 after a message that has been written; the message travels
// with the FatalError for whoever runs the stages in process.
[[noreturn]] void endRunWithFailure(const char* message);

struct ProgressMeter {
    float scale = 0.0f;
    int16_t lastPercentage = 0;
    bool quiet = false;  // -q: the meter prints nothing
};
extern ProgressMeter progressMeter;

void progressStart(uint32_t total);
void progressStep(uint32_t step);
void progressClear();

extern char* fileBufferSlots[kFileBufferSlots];
void allocateFileBuffer(int slot);

// Back to the state at program start (the stream buffers are kept: they are never released).
void resetConsole();

}  // namespace arborist
