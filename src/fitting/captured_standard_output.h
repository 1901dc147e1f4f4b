// What the program's own stages print on standard output (a run's banner, the files it
// writes, the "Error: " frame of a fatal error) goes to a scratch file while one of these
// lives: arborist-fit's standard output may be carrying the fitted file, and it tells its
// errors in its own words.
#pragma once

#include <cstdio>
#include <string>

namespace arborist {

class CapturedStandardOutput {
public:
    CapturedStandardOutput();
    ~CapturedStandardOutput();
    CapturedStandardOutput(const CapturedStandardOutput&) = delete;
    CapturedStandardOutput& operator=(const CapturedStandardOutput&) = delete;

    // Ends the capture; what was printed after the last "Error: " up to its line's end, or
    // nothing.
    std::string error();

private:
    void restore();

    std::FILE* file_ = nullptr;
    int saved_ = -1;
};

}  // namespace arborist
