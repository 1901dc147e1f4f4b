#include "driver/console_capture.h"

#include <cstdlib>
#include <new>

namespace arborist {

// The C library lets a program give stdout and stderr other streams; the console services
// print through them.
ConsoleCapture::ConsoleCapture() {
    std::fflush(stdout);
    std::fflush(stderr);
    buffer_ = ::open_memstream(&data_, &size_);
    if (buffer_ == nullptr) {
        throw std::bad_alloc();
    }
    savedOutput_ = stdout;
    savedError_ = stderr;
    stdout = buffer_;
    stderr = buffer_;
}

ConsoleCapture::~ConsoleCapture() {
    stdout = savedOutput_;
    stderr = savedError_;
    std::fclose(buffer_);
    std::free(data_);
}

std::string ConsoleCapture::text() {
    std::fflush(buffer_);
    return std::string(data_, size_);
}

}  // namespace arborist
