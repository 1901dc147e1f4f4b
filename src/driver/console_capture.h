// Captures what a run prints on standard output and standard error, in the order it
// prints it, while it lives: both streams write into one buffer in memory. A cell's
// console text reaches its log in one write, not in one write per message (the progress
// meter alone prints a hundred), and the check of the arguments keeps its text to itself.
#pragma once

#include <cstdio>
#include <string>

namespace arborist {

class ConsoleCapture {
public:
    ConsoleCapture();
    ~ConsoleCapture();
    ConsoleCapture(const ConsoleCapture&) = delete;
    ConsoleCapture& operator=(const ConsoleCapture&) = delete;

    // Everything printed so far.
    std::string text();

private:
    std::FILE* savedOutput_ = nullptr;
    std::FILE* savedError_ = nullptr;
    std::FILE* buffer_ = nullptr;
    char* data_ = nullptr;
    std::size_t size_ = 0;
};

}  // namespace arborist
