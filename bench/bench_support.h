// Small helpers shared by the benchmarks.
#pragma once

#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace arborist::bench {

// Sends standard output to /dev/null while it lives: the stages print their echo and
// progress, which would mix with the benchmark's table.
class QuietStandardOutput {
public:
    QuietStandardOutput() {
        std::fflush(stdout);
        saved_ = ::dup(1);
        const int devNull = ::open("/dev/null", O_WRONLY);
        ::dup2(devNull, 1);
        ::close(devNull);
    }
    ~QuietStandardOutput() {
        std::fflush(stdout);
        ::dup2(saved_, 1);
        ::close(saved_);
    }
    QuietStandardOutput(const QuietStandardOutput&) = delete;
    QuietStandardOutput& operator=(const QuietStandardOutput&) = delete;

private:
    int saved_ = -1;
};

}  // namespace arborist::bench
