/*
 * Redirects the process's standard output descriptor into an anonymous temporary file from
 * construction until restore runs, keeping a duplicate of the original descriptor to put back.
 * Both error() and the destructor call restore first, which flushes stdio and puts the saved
 * descriptor back only once. error() then reads the whole capture and returns the text after the
 * last "Error: " up to its newline.
 */
#include "fitting/captured_standard_output.h"

#include <unistd.h>

namespace arborist {

CapturedStandardOutput::CapturedStandardOutput() : file_(std::tmpfile()) {
    // Flushing first lets output buffered before the capture still reach the real standard output.
    std::fflush(stdout);
    saved_ = ::dup(STDOUT_FILENO);
    if (saved_ >= 0 && file_ != nullptr) {
        ::dup2(::fileno(file_), STDOUT_FILENO);
    }
}

CapturedStandardOutput::~CapturedStandardOutput() {
    restore();
    if (file_ != nullptr) {
        std::fclose(file_);
    }
}

std::string CapturedStandardOutput::error() {
    restore();
    std::string text;
    if (file_ != nullptr) {
        std::rewind(file_);
        char chunk[4096];
        for (std::size_t read; (read = std::fread(chunk, 1, sizeof chunk, file_)) > 0;) {
            text.append(chunk, read);
        }
    }
    constexpr std::string_view kFrame = "Error: ";
    const std::size_t at = text.rfind(kFrame);
    if (at == std::string::npos) {
        return "";
    }
    const std::size_t start = at + kFrame.size();
    const std::size_t end = text.find('\n', start);
    return text.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

void CapturedStandardOutput::restore() {
    std::fflush(stdout);
    if (saved_ >= 0) {
        ::dup2(saved_, STDOUT_FILENO);
        ::close(saved_);
        saved_ = -1;
    }
}

}  // namespace arborist
